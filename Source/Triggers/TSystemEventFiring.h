// The fire loop the system-event trigger managers share: every registered serial in ascending
// order, looked up afresh so that a trigger removed by an earlier run is skipped and reported.
#pragma once

#include <cstdint>

#include <QString>

#include "Triggers/TBaseTriggerTypeManager.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XSerialSet.h"

namespace TSystemEventFiring
{

// `category` and `kind` make the log lines ("Fire <kind> Trigger %ld", "Lost <kind> Trigger %ld");
// a lost trigger is logged under `lostCategory`.
inline void FireAll(const XSerialSet<uint32_t>& registered, const char* category, const char* lostCategory,
                    const char* kind, const QString& value)
{
    // A fired macro may change the registrations: walk a copy.
    for (const uint32_t serial : registered.GetValues())
    {
        QVLog(category, "Fire %s Trigger %ld", kind, long(serial));
        if (TBaseTrigger* trigger = TBaseTriggerTypeManager::GetTriggerBySerialNumber(serial))
            trigger->DoTriggerFire(value);
        else
        {
            QVAssertFailed("pTrigger");
            QVLog(lostCategory, "Lost %s Trigger %ld", kind, long(serial));
        }
    }
}

} // namespace TSystemEventFiring
