#include "Triggers/TPowerTrigger.h"

#include "Triggers/TTriggerFactory.h"
#include "Utility/Text/QVBasicStringExtension.h"

TPowerTrigger::TPowerTrigger() : TBaseTrigger(TTriggerFactory::GetTriggerFactory(kTriggerTypePower)) {}

std::unique_ptr<TBaseTrigger> TPowerTrigger::Clone() const
{
    return std::unique_ptr<TBaseTrigger>(new TPowerTrigger(*this));
}

QString TPowerTrigger::GetTriggerTypeDescription() const
{
    return qvr::localized(QStringLiteral("tPowerTriggerTitle"));
}

QString TPowerTrigger::GetDescription() const
{
    return qvr::localized(QStringLiteral("tPowerTrigger_LongDescription"));
}

QString TPowerTrigger::GetShortDescription() const
{
    return qvr::localized(QStringLiteral("tPowerTrigger_ShortDescription"));
}
