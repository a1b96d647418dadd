#include "Triggers/TWakeTrigger.h"

#include "Triggers/TTriggerFactory.h"
#include "Utility/Text/QVBasicStringExtension.h"

TWakeTrigger::TWakeTrigger() : TBaseTrigger(TTriggerFactory::GetTriggerFactory(kTriggerTypeWake)) {}

std::unique_ptr<TBaseTrigger> TWakeTrigger::Clone() const
{
    return std::unique_ptr<TBaseTrigger>(new TWakeTrigger(*this));
}

QString TWakeTrigger::GetTriggerTypeDescription() const
{
    return qvr::localized(QStringLiteral("tWakeTriggerTitle"));
}

QString TWakeTrigger::GetDescription() const
{
    return qvr::localized(QStringLiteral("tWakeTrigger_LongDescription"));
}

QString TWakeTrigger::GetShortDescription() const
{
    return qvr::localized(QStringLiteral("tWakeTrigger_ShortDescription"));
}
