#include "Triggers/TPublicWebTrigger.h"

#include "Triggers/TTriggerFactory.h"
#include "Utility/Text/QVBasicStringExtension.h"

TPublicWebTrigger::TPublicWebTrigger()
    : TBaseTrigger(TTriggerFactory::GetTriggerFactory(kTriggerTypePublicWeb))
{
}

std::unique_ptr<TBaseTrigger> TPublicWebTrigger::Clone() const
{
    return std::unique_ptr<TBaseTrigger>(new TPublicWebTrigger(*this));
}

QString TPublicWebTrigger::GetDescription() const
{
    return qvr::localized(QStringLiteral("tPublicWebTrigger_LongDescription"));
}

QString TPublicWebTrigger::GetShortDescription() const
{
    return qvr::localized(QStringLiteral("tPublicWebTrigger_ShortDescription"));
}
