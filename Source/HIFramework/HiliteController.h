// The highlight Hilite Location shows: a click-through overlay a little larger than the place,
// with the figure traced around it like a pen over 0.7 seconds (a step every 0.01 seconds),
// then left whole for its display time, then faded over 0.2 seconds and closed. Every step runs
// on Platform::Clock, so a test clock runs a whole highlight at once.
#pragma once

#include <memory>

#include <QRectF>

#include "Actions/Executor/HEngineWindows.h"

#include "Platform/Clock.h"

class FloatingOverlayWindow;
class HiliteView;


class HiliteController final : public HHiliteController
{
public:
    static constexpr double kTraceSeconds = 0.7;
    static constexpr double kFadeSeconds = 0.2;
    static constexpr double kStep = 0.01;

    // Null without a GUI application (nothing can be shown then). Sets the frame and starts.
    static std::unique_ptr<HHiliteController> StartHilite(HHiliteStyle style, const QRectF& frame, double displayTime,
                                                    bool animate);
    // A controller that has not started: style 2, display time 3, animated.
    static std::unique_ptr<HiliteController> newHiliteController();
    ~HiliteController() override;

    // The figure's number for each style of the action.
    static int StyleNumber(HHiliteStyle style);

    int style() const;
    void setStyle(int style);
    double displayTime() const { return i_displayTime; }
    void setDisplayTime(double seconds);
    bool animate() const { return i_animate; }
    void setAnimate(bool animate) { i_animate = animate; }
    // The place in global top-down coordinates; the window is larger by the view's padding.
    void setFrame(const QRectF& frame);
    void Start();

    bool Displaying() const override { return !i_done; }
    void Close() override;
    // Seconds from Start to the end of the fade.
    double completionTime() const;

    // While it shows (tests).
    FloatingOverlayWindow* Window() const;
    HiliteView* View() const;
    bool TimerRunning() const;

private:
    HiliteController();
    void StartTimer();
    void ClearTimer();
    void startFading();
    void updateRing();

    // Owned here; the view is the window's child.
    FloatingOverlayWindow* i_window = nullptr;
    HiliteView* i_view = nullptr;
    std::unique_ptr<Platform::ClockTimer> i_update;
    // Held weakly by the coalesced fade, so a controller that goes first takes it along.
    std::shared_ptr<HiliteController> i_self;
    double i_basetime = 0;
    bool i_fading = false;
    bool i_done = false;
    double i_displayTime = 3;
    bool i_animate = true;
};
