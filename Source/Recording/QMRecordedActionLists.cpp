#include "Recording/QMRecordedActionLists.h"

#include "Actions/HActionList.h"

void QMRecordedActionLists::GetActions(const QString&, HActionList& actions)
{
    actions.Clear();
}
