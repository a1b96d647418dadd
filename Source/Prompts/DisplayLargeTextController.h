// Large text: a result put across the screen in a borderless translucent heads-up panel, scaled
// so that it fills 90 % of the screen's width or 80 % of its height, whichever comes first. The
// panel never takes the keyboard, floats above other windows, and after its display period
// fades out and closes. Each text gets a panel of its own. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <QPointer>
#include <QString>

#include "HIFramework/QVWrappingTextField.h"
#include "Platform/QVResult.h"
#include "Themed/TimedHUDPanelController.h"

class DisplayLargeTextController : public TimedHUDPanelController
{
    Q_OBJECT
    Q_PROPERTY(QVWrappingTextField* i_text READ textField WRITE setTextField)
public:
    static constexpr double kFadeOutPeriod = 0.35;
    // The size the text is measured at before it is scaled to the screen.
    static constexpr double kMeasureSize = 60;

    // Nothing for empty text (a null controller); a failure where no panel can be shown.
    static QVResult<DisplayLargeTextController*> showLargeText(const QString& text, double displayPeriod);

    DisplayLargeTextController();
    ~DisplayLargeTextController() override;

    void SetupWithText(const QString& text, double displayPeriod);
    // Fits the text's font to the screen that best holds the panel.
    void ScaleText();
    // Fits the panel around the scaled text, keeping its margins, and centres it on its screen.
    void Resize();
    // The font size that fits a text measuring `natural` at kMeasureSize into `screen`.
    static float FittedSize(const QSizeF& natural, const QSizeF& screen);
    // The text's size in `font` with no bounds.
    static QSizeF NaturalSize(const QString& text, const QFont& font);
    // The frame (top-down) of the screen that best holds the panel; empty without screens.
    QRectF ScreenFrame() const;

    void Close();
    void Kill();
    void ActionDestroyed() { Kill(); }

    QVWrappingTextField* textField() const { return i_text; }
    void setTextField(QVWrappingTextField* field) { i_text = field; }

private:
    QPointer<QVWrappingTextField> i_text;
};
