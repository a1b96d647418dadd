// Action recording: while someone asks for it ("QV_StartRecording" … "QV_StopRecording"), the
// engine watches the user's keys, clicks, wheel, window moves and menu selections, turns each
// into an action and posts it as a property list in "QV_RecordedAction".
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QVariantMap>

#include "MFramework/XAXObserver.h"
#include "MFramework/XAXObserverReceiver.h"
#include "MFramework/XAXWindowElement.h"
#include "XCAF/HandleAppLaunchQuitReceiver.h"
#include "XCAF/HandleFrontAppChangedReceiver.h"
#include "XCAF/QVRRunningApplication.h"
#include "XCAF/XEventLoopTimer.h"
#include "XCAF/XNotificationCenter.h"

class HBaseAction;
namespace Platform
{
struct GlobalInputEvent;
class ClockTimer;
}

class QVERecordingObserverObject final : public XNotificationCenter
{
public:
    QVERecordingObserverObject();
    ~QVERecordingObserverObject() override;
    void NotificationCallback(const QString& name, const std::optional<QVariantMap>& userInfo) override;
    int RecorderCount() const { return mCount; }

private:
    int mCount = 0;
};

namespace QVERecordingObserver
{
void Start();
// A running recording is stopped.
void Stop();
int RecorderCount();
} // namespace QVERecordingObserver

// The state behind the recording window: count-down, pause, add-pause (real time) and stop. A
// window on screen derives from it and shows what the hooks tell it; the timers run on the
// engine clock.
class QVERecordingWindowController
{
public:
    QVERecordingWindowController();
    virtual ~QVERecordingWindowController();

    void showRecordingWindow(bool countDown);
    void closeRecordingWindow();

    // The buttons.
    void pauseRecording(bool on);
    // `modifiers`: the Carbon modifiers held with the click.
    void addPauseToRecording(uint32_t modifiers);
    void stopStartRecording();

    bool isPaused() const { return mPaused; }
    bool isRealTime() const { return i_isRealTime; }
    bool IsCountingDown() const { return i_countDown > 0; }
    int64_t CountDown() const { return i_countDown; }
    int64_t HighlightCountdown() const { return i_highlightCountdown; }
    // True: the blinking recording colour; false: the paused colour.
    bool ShowsRecordingColor() const { return mShowsRecordingColor; }
    // Whether the window on screen covers this global point (top-down, in points): pressing its
    // own buttons is not something to record.
    virtual bool CoversScreenPoint(const QPointF&) const { return false; }

protected:
    // What a visible window does with each change.
    virtual void ShowCount(int64_t) {}
    virtual void ShowCountDownFinished() {}
    virtual void ShowColor(bool /*recording*/) {}
    virtual void ShowPauseButton(bool /*on*/) {}
    virtual void ShowRealTimeButton(bool /*on*/) {}
    virtual void Tick(bool final);
    // Once set up: the window comes to the front; on closing it goes.
    virtual void OrderFront() {}
    virtual void CloseWindow() {}

private:
    void updateCountDown();
    void finishCountDown(bool unpause);
    void setRecordingColor();
    void playTick(bool final);

    int64_t i_countDown = 0;
    int64_t i_highlightCountdown = 0;
    bool i_isRealTime = false;
    bool mPaused = false;
    bool mShowsRecordingColor = true;
    std::unique_ptr<Platform::ClockTimer> i_countDownTimer;
    std::unique_ptr<Platform::ClockTimer> i_recordingColorTimer;
};

// The front application's main window as seen at one moment.
struct FrontWindowDetails
{
    std::optional<QVRRunningApplication> application;
    XAXWindowElement window;
    QPointF position;
    QSizeF size;
    bool haveFrontWindowRect = false;
    QRectF frontWindowRect;

    static FrontWindowDetails Take();
    bool SameWindow(const FrontWindowDetails& other) const;
};

class QVERecordInputEvents final : public XEventLoopTimer
{
public:
    QVERecordInputEvents();
    ~QVERecordInputEvents() override;
    void HandleEvent(const Platform::GlobalInputEvent& event);
    void HandleTimerEvent() override;

private:
    void MouseDown(const Platform::GlobalInputEvent& event);
    void MouseUp(const Platform::GlobalInputEvent& event);
    int NextClickCount(const Platform::GlobalInputEvent& event);

    int mListener = 0;
    // A press on the recording window: it and its release are the window's, not the user's work.
    bool mPressOnRecordingWindow = false;
    bool mMouseDownSeen = false;
    QPointF mMouseDownLocation;
    int mMouseDownClickCount = 0;
    FrontWindowDetails mAtMouseDown;
    FrontWindowDetails mSavedSample;
    FrontWindowDetails mLatestSample;
    FrontWindowDetails mPreviousSample;
    double mLastGoodClickTime = 0;
    // X11 tells no click count: presses of one button close in time and place count up.
    uint32_t mLastPressButton = 0;
    double mLastPressTime = -1e9;
    QPointF mLastPressLocation;
    int mLastPressCount = 0;
};

class QVERecordAXEvents final : public XAXObserverReceiver
{
public:
    QVERecordAXEvents();
    ~QVERecordAXEvents() override;
    void AXObserverNotification(const XAXUIElement& element, const QString& notification) override;

private:
    XAXObserver mObserver;
};

class QVERecordApplicationEvents final : public HandleFrontAppChangedReceiver, public HandleAppLaunchQuitReceiver
{
public:
    QString ReceiverClassName() const override { return QStringLiteral("QVERecordApplicationEvents"); }
    void HandleFrontAppChanged(const QVRRunningApplication& current, const QVRRunningApplication& previous) override;
    void HandleAppLaunched(const QVRRunningApplication&) override {}
    void HandleAppQuit(const QVRRunningApplication& application) override;
};

class QVERecording
{
public:
    static void Start(bool countDown);
    static void Stop();
    static bool IsRecording();
    static void PostAction(const HBaseAction& action);
    static void PostPause(double seconds);
    static void RealTimeChanged(bool realTime);
    static void PauseChanged(bool paused);
    // Null unless recording.
    static QVERecordingWindowController* WindowController();

    // The window the engine shows; without one installed the controller has no window on screen.
    using WindowFactory = std::function<std::unique_ptr<QVERecordingWindowController>()>;
    static void SetWindowFactory(WindowFactory factory);
};
