#include "Triggers/TUnlockTrigger.h"

#include "Triggers/TTriggerFactory.h"
#include "Utility/Text/QVBasicStringExtension.h"

TUnlockTrigger::TUnlockTrigger() : TBaseTrigger(TTriggerFactory::GetTriggerFactory(kTriggerTypeUnlock)) {}

std::unique_ptr<TBaseTrigger> TUnlockTrigger::Clone() const
{
    return std::unique_ptr<TBaseTrigger>(new TUnlockTrigger(*this));
}

QString TUnlockTrigger::GetTriggerTypeDescription() const
{
    return qvr::localized(QStringLiteral("tUnlockTriggerTitle"));
}

QString TUnlockTrigger::GetDescription() const
{
    return qvr::localized(QStringLiteral("tUnlockTrigger_LongDescription"));
}

QString TUnlockTrigger::GetShortDescription() const
{
    return qvr::localized(QStringLiteral("tUnlockTrigger_ShortDescription"));
}
