#include "Engine/KeyboardTriggerSuspension.h"

#include <map>

#include <QDBusServiceWatcher>

#include "Macros/MMacro.h"
#include "Macros/MMacroDomain.h"
#include "MFramework/QVBusService.h"
#include "Platform/Clock.h"
#include "Platform/SessionBus.h"
#include "Triggers/THotKeyTriggerManager.h"
#include "Triggers/TTypedStringTriggerManager.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
struct State
{
    // Caller → its time-limit timer.
    std::map<QString, uint64_t> suspensions;
    QDBusServiceWatcher* watcher = nullptr;
};

State& S()
{
    static State state;
    return state;
}

void End(const QString& caller, const char* why);

QDBusServiceWatcher* Watcher()
{
    State& s = S();
    if (!s.watcher)
    {
        s.watcher = new QDBusServiceWatcher;
        s.watcher->setConnection(Platform::SessionBus());
        s.watcher->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
        QObject::connect(s.watcher, &QDBusServiceWatcher::serviceUnregistered,
                         [](const QString& name) { End(name, "the caller left the bus"); });
    }
    return s.watcher;
}

void DisableKeyboardTriggers()
{
    if (THotKeyTriggerManager* hotKeys = THotKeyTriggerManager::GetManager())
        hotKeys->DisableHotKeys();
    if (TTypedStringTriggerManager* typed = TTypedStringTriggerManager::GetManager())
        typed->DisableHotKeys();
}

void EnableKeyboardTriggers()
{
    if (THotKeyTriggerManager* hotKeys = THotKeyTriggerManager::GetManager())
        hotKeys->EnableHotKeys();
    if (TTypedStringTriggerManager* typed = TTypedStringTriggerManager::GetManager())
        typed->EnableHotKeys();
    // Disabling unregistered the hot keys outright; those of the macros still active come back
    // (registering a registered trigger changes nothing).
    MMacroDomain::DoForEveryMacro([](MMacroGroup*, MMacro* macro) {
        if (macro->TriggersRegistered())
            macro->RegisterTriggers();
    });
}

void StartTimeLimit(const QString& caller)
{
    Platform::Clock& clock = Platform::Clock::Get();
    uint64_t& timer = S().suspensions[caller];
    if (timer)
        clock.Cancel(timer);
    timer = clock.After(KeyboardTriggerSuspension::kTimeLimit, [caller] {
        S().suspensions[caller] = 0;
        End(caller, "its time limit passed");
    });
}

void Begin(const QString& caller)
{
    State& s = S();
    const bool known = s.suspensions.count(caller) != 0;
    const bool first = s.suspensions.empty();
    StartTimeLimit(caller);
    if (known)
        return;
    if (!caller.isEmpty())
        Watcher()->addWatchedService(caller);
    QVLog("always", "Keyboard triggers suspended for %@", caller);
    if (first)
        DisableKeyboardTriggers();
}

void End(const QString& caller, const char* why)
{
    State& s = S();
    const auto found = s.suspensions.find(caller);
    if (found == s.suspensions.end())
        return;
    if (found->second)
        Platform::Clock::Get().Cancel(found->second);
    s.suspensions.erase(found);
    if (s.watcher && !caller.isEmpty())
        s.watcher->removeWatchedService(caller);
    QVLog("always", "Keyboard triggers resumed for %@: %s", caller, why);
    if (s.suspensions.empty())
        EnableKeyboardTriggers();
}
} // namespace

void KeyboardTriggerSuspension::handleSuspendKeyboardTriggers(const QVariantMap& arguments, const QVBusReply& reply)
{
    const std::optional<bool> suspend = PlistBool(arguments.value(kBusDirectKey));
    if (!suspend)
    {
        reply.Fail(-43, QStringLiteral("missing parameter"));
        return;
    }
    SetSuspended(reply.Sender(), *suspend);
    reply.Return(QVariant());
}

void KeyboardTriggerSuspension::SetSuspended(const QString& caller, bool suspended)
{
    if (suspended)
        Begin(caller);
    else
        End(caller, "the caller ended it");
}

size_t KeyboardTriggerSuspension::SuspensionCount()
{
    return S().suspensions.size();
}

void KeyboardTriggerSuspension::ResetForTesting()
{
    State& s = S();
    for (const auto& [caller, timer] : s.suspensions)
        if (timer)
            Platform::Clock::Get().Cancel(timer);
    s.suspensions.clear();
    delete std::exchange(s.watcher, nullptr);
}
