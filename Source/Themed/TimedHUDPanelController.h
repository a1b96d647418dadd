// The controller of a heads-up panel that shows for a while without taking the keyboard, then
// fades out and closes (large text, the macro group toggle): it lends the panel and its
// background view the drawing, keeps itself among the engine's window controllers while the
// panel is open and lets go once it has closed. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <QPointer>

#include "Defines/QVPreferences.h"
#include "HIFramework/QVWindowController.h"
#include "Themed/HUDContent.h"
#include "Themed/HUDPanel.h"
#include "Themed/HUDPanelController.h"
#include "Utility/Colors/QVColor.h"

class HUDDrawing;

class TimedHUDPanelController : public QVWindowController, public HUDPanelController, public HUDDrawingController
{
    Q_OBJECT
    Q_PROPERTY(HUDContent* i_background READ background WRITE setBackground)
public:
    ~TimedHUDPanelController() override;

    // A stored colour preference as a background colour (components above 255 clamp).
    static QVColor PreferenceColour(const QVPreferences::RGBAColor& colour);

    std::optional<bool> ForceKey() const override { return false; }
    std::optional<bool> TransparentWindow() const override { return true; }
    std::shared_ptr<HUDDrawing> drawing() override { return i_drawing; }
    HUDPanel* hudPanel() const;
    bool IsComplete() const { return i_closed; }

    HUDContent* background() const { return i_background; }
    void setBackground(HUDContent* view) { i_background = view; }

protected:
    // The panel and its background draw with `background` from now on.
    void AttachPanel(const QVColor& background);
    // Shows the panel at the heads-up level without the keyboard and starts its fade `period`
    // seconds later.
    void ShowFor(double period, double fadeOutPeriod);
    bool eventFilter(QObject* watched, QEvent* event) override;
    virtual void windowWillClose();

    std::shared_ptr<HUDDrawing> i_drawing;
    QPointer<HUDContent> i_background;
    bool i_closed = false;

private:
    uint64_t mCloseAfter = 0;
};
