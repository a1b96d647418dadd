#include "Triggers/TStatusMenuTrigger.h"

#include "Triggers/TTriggerFactory.h"
#include "Utility/Text/QVBasicStringExtension.h"

TStatusMenuTrigger::TStatusMenuTrigger()
    : TBaseTrigger(TTriggerFactory::GetTriggerFactory(kTriggerTypeStatusMenu))
{
}

std::unique_ptr<TBaseTrigger> TStatusMenuTrigger::Clone() const
{
    return std::unique_ptr<TBaseTrigger>(new TStatusMenuTrigger(*this));
}

QString TStatusMenuTrigger::GetDescription() const
{
    return qvr::localized(QStringLiteral("tStatusMenuTrigger_LongDescription"));
}

QString TStatusMenuTrigger::GetShortDescription() const
{
    return qvr::localized(QStringLiteral("tStatusMenuTrigger_ShortDescription"));
}
