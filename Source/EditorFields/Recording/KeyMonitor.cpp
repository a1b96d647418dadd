#include "EditorFields/Recording/KeyMonitor.h"

#include <algorithm>
#include <vector>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>

#include "HIFramework/QVApplication.h"
#include "HIFramework/QVEvent.h"
#include "HIFramework/QVWindow.h"
#include "MFramework/QVBusService.h"
#include "Platform/Clock.h"
#include "Platform/Platform.h"
#include "Utility/Keyboard/Modifiers.h"
#include "XCAF/XErrorHandler.h"

namespace
{
constexpr const char* kCategory = "KeyMonitor";

// Takes the keys while the keyboard is ours: every press, release and shortcut check of any
// object in the application, before the object sees it.
class KeyFilter final : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

struct State
{
    std::vector<std::shared_ptr<KeyMonitor>> monitors;
    bool finished = false;
    uint64_t lockIndex = 0;
    bool enabled = false; // keys are wanted: the grab is held or being tried
    bool taking = false;  // the filter is installed
    // Keys are handed on once the main loop has turned after the filter came: a key whose
    // delivery was under way then (the Tab that moved the focus into a field) is swallowed.
    bool armed = false;
    bool suspending = false;
    QPointer<QWindow> grabbed;
    uint64_t retryTimer = 0;
    double retryStart = 0;
    uint64_t renewTimer = 0;
    KeyFilter* filter = nullptr;
    KeyMonitor::GrabHook grab;
    KeyMonitor::SuspendHook suspend;
};

State& S()
{
    static State state;
    return state;
}

bool DefaultGrab(QWindow* window, bool grab)
{
    // Only a window system delivers keys from outside the process; offscreen windows get none.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
    return window && window->setKeyboardGrabEnabled(grab);
}

void DefaultSuspend(bool suspend)
{
    // The engine's own service; the name it owns and the path and interface it serves.
    static QVBusService* engine =
        new QVBusService(QStringLiteral("com.tollmere.quavrel.engine"), QStringLiteral("/com/tollmere/quavrel/engine"),
                         QStringLiteral("com.tollmere.quavrel.engine"), QStringLiteral("engine"));
    engine->Send(QStringLiteral("SuspendKeyboardTriggers"), {{kBusDirectKey, suspend}});
}

bool Grab(QWindow* window, bool grab)
{
    return S().grab ? S().grab(window, grab) : DefaultGrab(window, grab);
}

void Suspend(bool suspend)
{
    S().suspending = suspend;
    if (S().suspend)
        S().suspend(suspend);
    else
        DefaultSuspend(suspend);
}

QWindow* KeyWindowHandle()
{
    if (QVApplication* app = QVApplication::shared())
        if (QVWindow* key = app->keyWindow())
            if (QWindow* handle = key->windowHandle())
                return handle;
    return QGuiApplication::focusWindow();
}

void Renew()
{
    State& s = S();
    s.renewTimer = 0;
    if (!s.suspending)
        return;
    Suspend(true);
    s.renewTimer = Platform::Clock::Get().After(KeyMonitor::kRenewInterval, Renew);
}

void BeginTaking()
{
    State& s = S();
    if (!s.filter)
        s.filter = new KeyFilter;
    QCoreApplication::instance()->installEventFilter(s.filter);
    s.taking = true;
    s.armed = false;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [index = s.lockIndex] {
            if (S().taking && S().lockIndex == index)
                S().armed = true;
        },
        Qt::QueuedConnection);
    Suspend(true);
    s.renewTimer = Platform::Clock::Get().After(KeyMonitor::kRenewInterval, Renew);
}

void TryGrab()
{
    State& s = S();
    s.retryTimer = 0;
    if (!s.enabled)
        return;
    QWindow* window = KeyWindowHandle();
    if (Grab(window, true))
    {
        s.grabbed = window;
        BeginTaking();
        return;
    }
    Platform::Clock& clock = Platform::Clock::Get();
    // (less a hair: twenty-millisecond steps need not add up to exactly 0.2)
    if (clock.EventTime() - s.retryStart >= KeyMonitor::kGrabRetryFor - 1e-6)
    {
        QVLog("always", "Could not monitor keystrokes");
        s.enabled = false;
        ++s.lockIndex;
        return;
    }
    s.retryTimer = clock.After(KeyMonitor::kGrabRetryInterval, TryGrab);
}

void SetKeyTapEnable(bool enable)
{
    QVAssertMainThread();
    QVLog(kCategory, "KeyMonitor SetKeyTapEnable to %d", int(enable));
    State& s = S();
    if (enable)
    {
        if (s.enabled)
            return;
        s.enabled = true;
        ++s.lockIndex;
        s.retryStart = Platform::Clock::Get().EventTime();
        TryGrab();
        return;
    }
    if (!s.enabled)
        return;
    s.enabled = false;
    ++s.lockIndex;
    Platform::Clock& clock = Platform::Clock::Get();
    if (s.retryTimer)
        clock.Cancel(std::exchange(s.retryTimer, 0));
    if (s.renewTimer)
        clock.Cancel(std::exchange(s.renewTimer, 0));
    if (s.taking)
    {
        QCoreApplication::instance()->removeEventFilter(s.filter);
        s.taking = false;
        s.armed = false;
    }
    if (s.grabbed)
        Grab(s.grabbed, false);
    s.grabbed = nullptr;
    if (s.suspending)
        Suspend(false);
}

void Deliver(uint64_t index, uint32_t modifiers, uint32_t keyCode)
{
    State& s = S();
    // The grab it came through has ended (or another took its place) meanwhile.
    if (index != s.lockIndex || !s.taking)
        return;
    QVLog(kCategory, "KeyMonitor modifiers %08X gotKeyCode %d", modifiers, int(keyCode));
    const std::vector<std::shared_ptr<KeyMonitor>> monitors = s.monitors;
    for (const auto& monitor : monitors)
        if (!monitor->stopped())
        {
            QVLog(kCategory, "KeyMonitor send gotModifiers keyCode event to %@",
                  monitor->receiver() ? monitor->receiver()->objectName() : QString());
            monitor->gotModifiers(modifiers, keyCode);
        }
}

bool KeyFilter::eventFilter(QObject*, QEvent* event)
{
    switch (event->type())
    {
    case QEvent::ShortcutOverride:
        // Accepted, the key is no shortcut; it then comes as a press, taken below.
        event->accept();
        return true;
    case QEvent::KeyRelease:
        return true;
    case QEvent::KeyPress:
    {
        const auto& key = *static_cast<QKeyEvent*>(event);
        const std::optional<QVKeyEvent> down = QVKeyEvent::FromQt(key, nullptr);
        QVLog(kCategory, "KeyMonitor EventFilter %d %lu monitors=%lu", int(event->type()),
              (unsigned long)S().lockIndex, (unsigned long)S().monitors.size());
        if (!S().armed || !down || down->type() != QVEventType::KeyDown || down->keyCode() == kNoKeyCode)
            return true;
        const uint32_t modifiers =
            Modifiers::CocoaToCarbon(down->modifierFlags(), ModifiersWithoutAlpha, ModifiersWithExtras);
        const uint32_t keyCode = down->keyCode();
        const uint64_t index = S().lockIndex;
        // Handed on through the main loop, so the key's own delivery has ended before a field
        // acts on it (and perhaps lets go of the keyboard).
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [index, modifiers, keyCode] { Deliver(index, modifiers, keyCode); },
            Qt::QueuedConnection);
        return true;
    }
    default:
        return false;
    }
}
} // namespace

std::shared_ptr<KeyMonitor> KeyMonitor::keyMonitorWithReceiver(QObject* receiver)
{
    QVAssertMainThread();
    if (S().finished)
        return nullptr;
    QVAssertText(dynamic_cast<KeyMonitorReceiver*>(receiver), "receiver is a KeyMonitorReceiver");
    std::shared_ptr<KeyMonitor> monitor(new KeyMonitor(receiver));
    S().monitors.push_back(monitor);
    SetKeyTapEnable(true);
    QVLog(kCategory, "KeyMonitor start %@", receiver ? receiver->objectName() : QString());
    return monitor;
}

void KeyMonitor::stop()
{
    QVAssertMainThread();
    QVLog(kCategory, "KeyMonitor stop %@", mReceiver ? mReceiver->objectName() : QString());
    mStopped = true;
    auto& monitors = S().monitors;
    monitors.erase(std::remove_if(monitors.begin(), monitors.end(), [](const auto& m) { return m->stopped(); }),
                   monitors.end());
    if (monitors.empty())
        SetKeyTapEnable(false);
}

void KeyMonitor::gotModifiers(uint32_t modifiers, uint32_t keyCode)
{
    QVAssertMainThread();
    if (auto* receiver = dynamic_cast<KeyMonitorReceiver*>(mReceiver.data()))
        receiver->keyMonitorGotModifiers(*this, modifiers, uint16_t(keyCode & 0xFFFF));
}

void KeyMonitor::Finish()
{
    QVAssertMainThread();
    S().finished = true;
    const auto monitors = S().monitors;
    for (const auto& monitor : monitors)
        monitor->stop();
    SetKeyTapEnable(false);
}

bool KeyMonitor::IsTakingKeys()
{
    return S().taking && S().armed;
}

bool KeyMonitor::IsSuspending()
{
    return S().suspending;
}

size_t KeyMonitor::MonitorCount()
{
    return S().monitors.size();
}

uint64_t KeyMonitor::LockIndex()
{
    return S().lockIndex;
}

void KeyMonitor::SetGrabHook(GrabHook hook)
{
    S().grab = std::move(hook);
}

void KeyMonitor::SetSuspendHook(SuspendHook hook)
{
    S().suspend = std::move(hook);
}

void KeyMonitor::ResetForTesting()
{
    const auto monitors = S().monitors;
    for (const auto& monitor : monitors)
        monitor->stop();
    SetKeyTapEnable(false);
    State& s = S();
    s.monitors.clear();
    s.finished = false;
    s.grab = {};
    s.suspend = {};
}
