#include "Triggers/TSpaceTrigger.h"

#include "Triggers/TTriggerFactory.h"
#include "Utility/Text/QVBasicStringExtension.h"

TSpaceTrigger::TSpaceTrigger() : TBaseTrigger(TTriggerFactory::GetTriggerFactory(kTriggerTypeSpace)) {}

std::unique_ptr<TBaseTrigger> TSpaceTrigger::Clone() const
{
    return std::unique_ptr<TBaseTrigger>(new TSpaceTrigger(*this));
}

QString TSpaceTrigger::GetTriggerTypeDescription() const
{
    return qvr::localized(QStringLiteral("tSpaceTriggerTitle"));
}

QString TSpaceTrigger::GetDescription() const
{
    return qvr::localized(QStringLiteral("tSpaceTrigger_LongDescription"));
}

QString TSpaceTrigger::GetShortDescription() const
{
    return qvr::localized(QStringLiteral("tSpaceTrigger_ShortDescription"));
}
