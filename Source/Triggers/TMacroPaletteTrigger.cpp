#include "Triggers/TMacroPaletteTrigger.h"

#include "Triggers/TTriggerFactory.h"
#include "Utility/Text/QVBasicStringExtension.h"

TMacroPaletteTrigger::TMacroPaletteTrigger()
    : TBaseTrigger(TTriggerFactory::GetTriggerFactory(kTriggerTypeMacroPalette))
{
}

std::unique_ptr<TBaseTrigger> TMacroPaletteTrigger::Clone() const
{
    return std::unique_ptr<TBaseTrigger>(new TMacroPaletteTrigger(*this));
}

QString TMacroPaletteTrigger::GetDescription() const
{
    return qvr::localized(QStringLiteral("tMacroPaletteTrigger_LongDescription"));
}

QString TMacroPaletteTrigger::GetShortDescription() const
{
    return qvr::localized(QStringLiteral("tMacroPaletteTrigger_ShortDescription"));
}
