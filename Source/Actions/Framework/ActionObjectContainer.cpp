#include "Actions/Framework/ActionObjectContainer.h"

#include "XCAF/XErrorHandler.h"

ActionObjectContainer::ActionObjectContainer(const ActionObjectContainer& other)
{
    QVAssertText(!other.mObject, "!other.mObject");
}

ActionObjectContainer::~ActionObjectContainer()
{
    Destroy();
}

void ActionObjectContainer::Set(std::unique_ptr<HEngineWindowController> window)
{
    QVAssertText(!mObject, "!mObject");
    Destroy();
    mObject = std::move(window);
}

bool ActionObjectContainer::ReleaseIfComplete()
{
    if (mObject && mObject->IsComplete())
        mObject.reset();
    return !mObject;
}

void ActionObjectContainer::Destroy()
{
    if (std::unique_ptr<HEngineWindowController> window = std::move(mObject))
        window->ActionDestroyed();
}
