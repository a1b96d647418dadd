#include "Triggers/TSleepTrigger.h"

#include "Triggers/TTriggerFactory.h"
#include "Utility/Text/QVBasicStringExtension.h"

TSleepTrigger::TSleepTrigger() : TBaseTrigger(TTriggerFactory::GetTriggerFactory(kTriggerTypeSleep)) {}

std::unique_ptr<TBaseTrigger> TSleepTrigger::Clone() const
{
    return std::unique_ptr<TBaseTrigger>(new TSleepTrigger(*this));
}

QString TSleepTrigger::GetTriggerTypeDescription() const
{
    return qvr::localized(QStringLiteral("tSleepTriggerTitle"));
}

QString TSleepTrigger::GetDescription() const
{
    return qvr::localized(QStringLiteral("tSleepTrigger_LongDescription"));
}

QString TSleepTrigger::GetShortDescription() const
{
    return qvr::localized(QStringLiteral("tSleepTrigger_ShortDescription"));
}
