#include "Triggers/TLoginTrigger.h"

#include "Triggers/TTriggerFactory.h"
#include "Utility/Text/QVBasicStringExtension.h"

TLoginTrigger::TLoginTrigger() : TBaseTrigger(TTriggerFactory::GetTriggerFactory(kTriggerTypeLogin)) {}

std::unique_ptr<TBaseTrigger> TLoginTrigger::Clone() const
{
    return std::unique_ptr<TBaseTrigger>(new TLoginTrigger(*this));
}

QString TLoginTrigger::GetTriggerTypeDescription() const
{
    return qvr::localized(QStringLiteral("tLoginTriggerTitle"));
}

QString TLoginTrigger::GetDescription() const
{
    return qvr::localized(QStringLiteral("tLoginTrigger_LongDescription"));
}

QString TLoginTrigger::GetShortDescription() const
{
    return qvr::localized(QStringLiteral("tLoginTrigger_ShortDescription"));
}
