#include "Triggers/TStandInTriggerManager.h"

#include "Triggers/TTriggerFactory.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"

namespace
{

// The type's title as people read it ("Device Key Trigger"), without the closing word that the
// message supplies itself.
QString TypeNameForPeople(TriggerType type)
{
    QString title = qvr::localized(TTriggerFactory::GetTriggerTitleKey(type));
    if (title.endsWith(QLatin1String(" Trigger")))
        title.chop(8);
    return title;
}

} // namespace

TBaseTrigger* TStandInTriggerManager::CastTrigger(TBaseTrigger* trigger)
{
    return trigger && trigger->GetTriggerType() == mType ? trigger : nullptr;
}

const TBaseTrigger* TStandInTriggerManager::CastTrigger(const TBaseTrigger* trigger) const
{
    return trigger && trigger->GetTriggerType() == mType ? trigger : nullptr;
}

void TStandInTriggerManager::RegisterTrigger(TBaseTrigger* trigger)
{
    // A user whose macro never fires learns why, once rather than once per trigger or reload.
    if (!mToldUnavailable)
    {
        mToldUnavailable = true;
        QVLog("always", "The %@ trigger is not available on this system", TypeNameForPeople(mType));
    }
    mRegistered.Insert(trigger->GetSerialNumber());
}
