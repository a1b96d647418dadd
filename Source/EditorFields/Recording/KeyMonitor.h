// Keys for the recording fields, taken before anything else sees them. While at least one
// monitor lives the editor holds an active keyboard grab on its key window, so the X server
// activates no other client's passive grab (neither the window manager's bindings nor the
// engine's hot keys fire), and asks the engine to suspend its keyboard triggers (the typed-string
// listener reads raw input, which a grab does not stop). An application event filter takes every
// key press and release and the shortcut check before them, so no Qt shortcut or focus move sees
// them: a press of a key that is not a modifier is handed on, through the main loop, as Carbon
// modifiers and a virtual key code; everything else is swallowed. The last monitor's end releases
// the grab and ends the suspension.
//
// A refused grab (another client holds the keyboard) is tried again every 20 ms for 200 ms, then
// given up with "Could not monitor keystrokes": the field shows its prompt and records nothing,
// and the next monitor tries again. Keys handed on carry the index of the grab they came through;
// one that arrives after its grab ended is dropped, so a late key never reaches a newer field.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <QPointer>

class QObject;
class QWindow;
class KeyMonitor;

class KeyMonitorReceiver
{
public:
    virtual ~KeyMonitorReceiver() = default;
    virtual void keyMonitorGotModifiers(KeyMonitor& monitor, uint32_t modifiers, uint16_t keyCode) = 0;
};

class KeyMonitor : public std::enable_shared_from_this<KeyMonitor>
{
public:
    // `receiver` is a QObject that is a KeyMonitorReceiver, held weakly. None after Finish.
    static std::shared_ptr<KeyMonitor> keyMonitorWithReceiver(QObject* receiver);

    QObject* receiver() const { return mReceiver.data(); }
    // Stopped, or its receiver has gone.
    bool stopped() const { return mStopped || !mReceiver; }
    void stop();
    void gotModifiers(uint32_t modifiers, uint32_t keyCode);

    // At editor launch: nothing. At quit: stops every monitor and lets go of the keyboard.
    static void Start() {}
    static void Finish();

    // ---- State, for diagnostics and tests ----
    // Keys are being taken (the grab is held, or the platform needs none) and handed on: from the
    // turn of the main loop after the taking began.
    static bool IsTakingKeys();
    // The engine was asked to suspend its keyboard triggers and not yet to resume.
    static bool IsSuspending();
    static size_t MonitorCount();
    static uint64_t LockIndex();

    // How the keyboard is grabbed and let go of on a window: true when the grab holds. By default
    // Qt's keyboard grab on the xcb platform; platforms whose windows get no keys from outside
    // the process (offscreen) need none and answer true.
    using GrabHook = std::function<bool(QWindow* window, bool grab)>;
    static void SetGrabHook(GrabHook hook);
    // How the engine is told (true: suspend, false: resume; true again renews). By default the
    // engine's SuspendKeyboardTriggers bus method, sent without waiting.
    using SuspendHook = std::function<void(bool suspend)>;
    static void SetSuspendHook(SuspendHook hook);
    // Stops everything and restores the defaults (tests).
    static void ResetForTesting();

    // Seconds between refused grabs, how long they are tried, and how often a suspension is
    // renewed while keys are taken (the engine ends one by itself after 300 s).
    static constexpr double kGrabRetryInterval = 0.02;
    static constexpr double kGrabRetryFor = 0.2;
    static constexpr double kRenewInterval = 120;

private:
    explicit KeyMonitor(QObject* receiver) : mReceiver(receiver) {}

    QPointer<QObject> mReceiver;
    bool mStopped = false;
};
