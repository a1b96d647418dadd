// The highlight Hilite Location shows: a borderless, click-through, topmost window a little
// larger than the highlighted place, with a ring, rectangle or oval drawn in it. When animated it
// grows in over 0.7 seconds (a step every 0.01 seconds), then stays for its display time, then
// fades out over 0.2 seconds and closes. Every step runs on Platform::Clock, so a test clock
// runs a whole highlight at once.
#pragma once

#include <memory>

#include <QPointer>
#include <QRectF>

#include "Actions/Executor/HEngineWindows.h"
#include "Platform/Clock.h"

class QWidget;

class HiliteController final : public HHiliteController
{
public:
    static constexpr double kGrowSeconds = 0.7;
    static constexpr double kFadeSeconds = 0.2;
    static constexpr double kStep = 0.01;
    // Space around the highlighted place for the ring's width.
    static constexpr int kPadding = 8;

    // Null without a GUI application (nothing can be shown then).
    static std::unique_ptr<HHiliteController> Start(HHiliteStyle style, const QRectF& frame, double displayTime,
                                                    bool animate);
    ~HiliteController() override;

    bool Displaying() const override;
    void Close() override;
    // The window while it shows (tests).
    QWidget* Window() const;

private:
    HiliteController(HHiliteStyle style, const QRectF& frame, double displayTime, bool animate);
    void Step();

    HHiliteStyle mStyle;
    double mDisplayTime;
    bool mAnimate;
    double mStart = 0;
    QPointer<QWidget> mWindow;
    std::unique_ptr<Platform::ClockTimer> mTimer;
    bool mClosed = false;
};
