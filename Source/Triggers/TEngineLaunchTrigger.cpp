#include "Triggers/TEngineLaunchTrigger.h"

#include "Triggers/TTriggerFactory.h"
#include "Utility/Text/QVBasicStringExtension.h"

TEngineLaunchTrigger::TEngineLaunchTrigger() : TBaseTrigger(TTriggerFactory::GetTriggerFactory(kTriggerTypeEngineLaunch)) {}

std::unique_ptr<TBaseTrigger> TEngineLaunchTrigger::Clone() const
{
    return std::unique_ptr<TBaseTrigger>(new TEngineLaunchTrigger(*this));
}

QString TEngineLaunchTrigger::GetTriggerTypeDescription() const
{
    return qvr::localized(QStringLiteral("tEngineLaunchTriggerTitle"));
}

QString TEngineLaunchTrigger::GetDescription() const
{
    return qvr::localized(QStringLiteral("tEngineLaunchTrigger_LongDescription"));
}

QString TEngineLaunchTrigger::GetShortDescription() const
{
    return qvr::localized(QStringLiteral("tEngineLaunchTrigger_ShortDescription"));
}
