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

#include "HIFramework/QVWindowController.h"
#include "HIFramework/QVWrappingTextField.h"
#include "Platform/QVResult.h"
#include "Themed/HUDContent.h"
#include "Themed/HUDPanel.h"
#include "Themed/HUDPanelController.h"

class HUDDrawing;

class DisplayLargeTextController : public QVWindowController, public HUDPanelController, public HUDDrawingController
{
    Q_OBJECT
    Q_PROPERTY(HUDContent* i_background READ background WRITE setBackground)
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

    std::optional<bool> ForceKey() const override { return false; }
    std::optional<bool> TransparentWindow() const override { return true; }
    std::shared_ptr<HUDDrawing> drawing() override { return i_drawing; }
    HUDPanel* hudPanel() const;

    void Close();
    bool IsComplete() const { return i_closed; }
    void Kill();
    void ActionDestroyed() { Kill(); }

    HUDContent* background() const { return i_background; }
    void setBackground(HUDContent* view) { i_background = view; }
    QVWrappingTextField* textField() const { return i_text; }
    void setTextField(QVWrappingTextField* field) { i_text = field; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void windowWillClose();

    QPointer<HUDContent> i_background;
    QPointer<QVWrappingTextField> i_text;
    std::shared_ptr<HUDDrawing> i_drawing;
    bool i_closed = false;
    uint64_t mCloseAfter = 0;
};
