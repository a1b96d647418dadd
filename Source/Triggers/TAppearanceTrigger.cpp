#include "Triggers/TAppearanceTrigger.h"

#include "Triggers/TTriggerFactory.h"
#include "Utility/Text/QVBasicStringExtension.h"

TAppearanceTrigger::TAppearanceTrigger() : TBaseTrigger(TTriggerFactory::GetTriggerFactory(kTriggerTypeAppearance)) {}

std::unique_ptr<TBaseTrigger> TAppearanceTrigger::Clone() const
{
    return std::unique_ptr<TBaseTrigger>(new TAppearanceTrigger(*this));
}

QString TAppearanceTrigger::GetTriggerTypeDescription() const
{
    return qvr::localized(QStringLiteral("tAppearanceTriggerTitle"));
}

QString TAppearanceTrigger::GetDescription() const
{
    return qvr::localized(QStringLiteral("tAppearanceTrigger_LongDescription"));
}

QString TAppearanceTrigger::GetShortDescription() const
{
    return qvr::localized(QStringLiteral("tAppearanceTrigger_ShortDescription"));
}
