#include "Recording/QMRecordedActionLists.h"

#include "Actions/Framework/HActionList.h"

void QMRecordedActionLists::GetActions(const QString&, HActionList& actions)
{
    actions.Clear();
}
