#include "Triggers/TDisplayTriggerManager.h"

#include <QStringList>

#include "Platform/Clock.h"
#include "Platform/Desktop.h"
#include "Triggers/TSystemEventFiring.h"
#include "Triggers/TTriggerManagerDomain.h"

namespace
{

constexpr uint32_t kBeginConfigurationFlag = 0x1;
constexpr double kDebounceSeconds = 0.3;

bool gMonitoring = false;
uint32_t gChangeFlags = 0;
bool gTrackingChangeFlags = false;
uint64_t gPendingBlock = 0; // the clock's id of the scheduled firing, 0 none

struct ChangeWord
{
    uint32_t flag;
    const char* word;
};
constexpr ChangeWord kChangeWords[] = {
    {0x10, "Added"},    {0x20, "Removed"}, {0x100, "Enabled"}, {0x200, "Disabled"}, {0x400, "Mirrored"},
    {0x800, "Unmirrored"}, {0x1000, "Shape"}, {0x2, "Moved"},  {0x4, "Main"},        {0x8, "Mode"},
};

void FlagsArrived(uint32_t flags)
{
    gChangeFlags |= flags;
    if (gTrackingChangeFlags)
        return;
    gTrackingChangeFlags = true;
    gPendingBlock = Platform::Clock::Get().After(kDebounceSeconds,
                                 []
                                 {
                                     gPendingBlock = 0;
                                     if (gMonitoring)
                                         if (TDisplayTriggerManager* manager = TDisplayTriggerManager::GetManager())
                                             manager->DisplayLayoutChanged(gChangeFlags);
                                     gChangeFlags = 0;
                                     gTrackingChangeFlags = false;
                                 });
}

} // namespace

TDisplayTriggerManager::~TDisplayTriggerManager()
{
    StopMonitoring();
}

TDisplayTriggerManager* TDisplayTriggerManager::GetManager()
{
    return dynamic_cast<TDisplayTriggerManager*>(TTriggerManagerDomain::FindTriggerManagerOfType(kTriggerTypeDisplay));
}

bool TDisplayTriggerManager::IsMonitoring()
{
    return gMonitoring;
}

void TDisplayTriggerManager::MyDisplayReconfigurationCallBack(uint32_t flags)
{
    if (flags & kBeginConfigurationFlag)
    {
        // A firing still pending would only carry what arrives after the reset, and a change
        // arriving now schedules its own: cancel it rather than fire twice or with no words.
        if (gPendingBlock)
            Platform::Clock::Get().Cancel(gPendingBlock);
        gPendingBlock = 0;
        gChangeFlags = 0;
        gTrackingChangeFlags = false;
        return;
    }
    // The desktop reports on the main thread already, where the flags are gathered.
    FlagsArrived(flags);
}

void TDisplayTriggerManager::StartMonitoring()
{
    if (gMonitoring)
        return;
    gMonitoring = true;
    if (!Platform::XDesktop::Current().SetDisplayChangedHandler(&MyDisplayReconfigurationCallBack))
    {
        static bool told = false;
        if (!told)
            QVLog("always", "%@", "Display layout changes are not available on this system");
        told = true;
    }
}

void TDisplayTriggerManager::StopMonitoring()
{
    if (!gMonitoring)
        return;
    Platform::XDesktop::Current().SetDisplayChangedHandler({});
    gMonitoring = false;
}

void TDisplayTriggerManager::RegisterTrigger(TBaseTrigger* trigger)
{
    StartMonitoring();
    mRegisteredTriggers.Insert(trigger->GetSerialNumber());
    QVLog("DisplayTrigger", "RegisterTrigger Display Layout Changed Trigger %ld (count now %ld)",
          long(trigger->GetSerialNumber()), long(mRegisteredTriggers.Count()));
    QVAssert(!mRegisteredTriggers.IsEmpty());
}

void TDisplayTriggerManager::UnregisterTrigger(TBaseTrigger* trigger)
{
    mRegisteredTriggers.Remove(trigger->GetSerialNumber());
    QVLog("DisplayTrigger", "UnregisterTrigger Display Layout Changed Trigger %ld (count now %ld)",
          long(trigger->GetSerialNumber()), long(mRegisteredTriggers.Count()));
}

void TDisplayTriggerManager::DidAdjustMacros()
{
    QVLog("DisplayTrigger", "DidAdjustMacros Display Layout Changed Trigger (count now %ld)",
          long(mRegisteredTriggers.Count()));
    if (mRegisteredTriggers.IsEmpty())
        StopMonitoring();
}

void TDisplayTriggerManager::Terminate()
{
    StopMonitoring();
}

QString TDisplayTriggerManager::ChangeWords(uint32_t flags)
{
    QStringList words;
    for (const ChangeWord& change : kChangeWords)
        if (flags & change.flag)
            words.append(QLatin1String(change.word));
    return words.join(u',');
}

void TDisplayTriggerManager::DisplayLayoutChanged(uint32_t flags)
{
    TSystemEventFiring::FireAll(mRegisteredTriggers, "DisplayTrigger", "always", "Display Layout Changed",
                                ChangeWords(flags));
}
