#include "Triggers/TSpaceTriggerManager.h"

#include "Platform/Desktop.h"
#include "Triggers/TSystemEventFiring.h"

namespace
{

bool gTerminated = false;

} // namespace

TSpaceTriggerManager::TSpaceTriggerManager()
{
    gTerminated = false;
    mObserving = Platform::XDesktop::Current().SetCurrentSpaceChangedHandler(
        [this]
        {
            if (!gTerminated)
                TriggerSpaceMacros();
        });
}

TSpaceTriggerManager::~TSpaceTriggerManager()
{
    Terminate();
}

void TSpaceTriggerManager::RegisterTrigger(TBaseTrigger* trigger)
{
    if (!mObserving)
    {
        static bool told = false;
        if (!told)
            QVLog("always", "%@", "Desktop (space) changes are not available on this system");
        told = true;
    }
    mRegistered.Insert(trigger->GetSerialNumber());
    QVLog("Space", "RegisterTrigger Space Changed Trigger %ld", long(trigger->GetSerialNumber()));
}

void TSpaceTriggerManager::UnregisterTrigger(TBaseTrigger* trigger)
{
    mRegistered.Remove(trigger->GetSerialNumber());
    QVLog("Space", "UnregisterTrigger Space Changed Trigger %ld", long(trigger->GetSerialNumber()));
}

void TSpaceTriggerManager::Terminate()
{
    gTerminated = true;
    if (mObserving)
        Platform::XDesktop::Current().SetCurrentSpaceChangedHandler({});
    mObserving = false;
}

void TSpaceTriggerManager::TriggerSpaceMacros()
{
    TSystemEventFiring::FireAll(mRegistered, "Space", "Space", "Space Changed", QStringLiteral(""));
}
