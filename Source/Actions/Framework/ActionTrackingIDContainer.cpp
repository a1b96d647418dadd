#include "Actions/Framework/ActionTrackingIDContainer.h"

#include "Actions/Executor/HExecuteActionListManager.h"
#include "XCAF/XErrorHandler.h"

ActionTrackingIDContainer::ActionTrackingIDContainer(const ActionTrackingIDContainer& other)
{
    QVAssertMessage(other.mTrackingID.isNull(), "!other.mTrackingID");
}

ActionTrackingIDContainer::~ActionTrackingIDContainer()
{
    HExecuteActionListManager::CancelExecution(mTrackingID);
}

void ActionTrackingIDContainer::Start()
{
    QVAssertMessage(mTrackingID.isNull(), "!mTrackingID");
    mTrackingID = QUuid::createUuid();
}

void ActionTrackingIDContainer::CancelAndClear()
{
    HExecuteActionListManager::CancelExecution(mTrackingID);
    mTrackingID = QUuid();
}

bool ActionTrackingIDContainer::IsExecuting() const
{
    return HExecuteActionListManager::IsExecuting(mTrackingID);
}
