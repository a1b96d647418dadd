#include "Actions/Framework/ActionTrackingIDContainer.h"

#include "Actions/Framework/HExecutorInterface.h"
#include "XCAF/XErrorHandler.h"

ActionTrackingIDContainer::ActionTrackingIDContainer(const ActionTrackingIDContainer& other)
{
    QVAssertMessage(other.mTrackingID.isNull(), "!other.mTrackingID");
}

ActionTrackingIDContainer::~ActionTrackingIDContainer()
{
    HExecutorInterface::Get().CancelExecution(mTrackingID);
}

void ActionTrackingIDContainer::Start()
{
    QVAssertMessage(mTrackingID.isNull(), "!mTrackingID");
    mTrackingID = QUuid::createUuid();
}

void ActionTrackingIDContainer::CancelAndClear()
{
    HExecutorInterface::Get().CancelExecution(mTrackingID);
    mTrackingID = QUuid();
}

bool ActionTrackingIDContainer::IsExecuting() const
{
    return HExecutorInterface::Get().IsExecuting(mTrackingID);
}
