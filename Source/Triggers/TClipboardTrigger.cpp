#include "Triggers/TClipboardTrigger.h"

#include "Triggers/TTriggerFactory.h"
#include "Utility/Text/QVBasicStringExtension.h"

TClipboardTrigger::TClipboardTrigger()
    : TBaseTrigger(TTriggerFactory::GetTriggerFactory(kTriggerTypeClipboard))
{
}

std::unique_ptr<TBaseTrigger> TClipboardTrigger::Clone() const
{
    return std::unique_ptr<TBaseTrigger>(new TClipboardTrigger(*this));
}

QString TClipboardTrigger::GetDescription() const
{
    return qvr::localized(QStringLiteral("tClipboardTrigger_LongDescription"));
}

QString TClipboardTrigger::GetShortDescription() const
{
    return qvr::localized(QStringLiteral("tClipboardTrigger_ShortDescription"));
}
