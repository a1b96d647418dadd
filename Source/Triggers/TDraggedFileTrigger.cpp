#include "Triggers/TDraggedFileTrigger.h"

#include "Triggers/TTriggerFactory.h"
#include "Utility/Text/QVBasicStringExtension.h"

TDraggedFileTrigger::TDraggedFileTrigger()
    : TBaseTrigger(TTriggerFactory::GetTriggerFactory(kTriggerTypeDraggedFile))
{
}

std::unique_ptr<TBaseTrigger> TDraggedFileTrigger::Clone() const
{
    return std::unique_ptr<TBaseTrigger>(new TDraggedFileTrigger(*this));
}

QString TDraggedFileTrigger::GetDescription() const
{
    return qvr::localized(QStringLiteral("tDraggedFileTrigger_LongDescription"));
}

QString TDraggedFileTrigger::GetShortDescription() const
{
    return qvr::localized(QStringLiteral("tDraggedFileTrigger_ShortDescription"));
}
