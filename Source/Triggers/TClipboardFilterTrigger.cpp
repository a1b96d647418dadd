#include "Triggers/TClipboardFilterTrigger.h"

#include "Triggers/TTriggerFactory.h"
#include "Utility/Text/QVBasicStringExtension.h"

TClipboardFilterTrigger::TClipboardFilterTrigger()
    : TBaseTrigger(TTriggerFactory::GetTriggerFactory(kTriggerTypeClipboardFilter))
{
}

std::unique_ptr<TBaseTrigger> TClipboardFilterTrigger::Clone() const
{
    return std::unique_ptr<TBaseTrigger>(new TClipboardFilterTrigger(*this));
}

QString TClipboardFilterTrigger::GetDescription() const
{
    return qvr::localized(QStringLiteral("tClipboardFilterTrigger_LongDescription"));
}

QString TClipboardFilterTrigger::GetShortDescription() const
{
    return qvr::localized(QStringLiteral("tClipboardFilterTrigger_ShortDescription"));
}
