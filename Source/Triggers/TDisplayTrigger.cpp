#include "Triggers/TDisplayTrigger.h"

#include "Triggers/TTriggerFactory.h"
#include "Utility/Text/QVBasicStringExtension.h"

TDisplayTrigger::TDisplayTrigger() : TBaseTrigger(TTriggerFactory::GetTriggerFactory(kTriggerTypeDisplay)) {}

std::unique_ptr<TBaseTrigger> TDisplayTrigger::Clone() const
{
    return std::unique_ptr<TBaseTrigger>(new TDisplayTrigger(*this));
}

QString TDisplayTrigger::GetTriggerTypeDescription() const
{
    return qvr::localized(QStringLiteral("tDisplayTriggerTitle"));
}

QString TDisplayTrigger::GetDescription() const
{
    return qvr::localized(QStringLiteral("tDisplayTrigger_LongDescription"));
}

QString TDisplayTrigger::GetShortDescription() const
{
    return qvr::localized(QStringLiteral("tDisplayTrigger_ShortDescription"));
}
