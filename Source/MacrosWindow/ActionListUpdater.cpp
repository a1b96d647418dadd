#include "MacrosWindow/ActionListUpdater.h"

#include "XCAF/XErrorHandler.h"

std::unique_ptr<ActionListUpdater> ActionListUpdater::start(ViewList* view)
{
    return std::unique_ptr<ActionListUpdater>(new ActionListUpdater(view));
}

ActionListUpdater::ActionListUpdater(ViewList* view) : mView(view)
{
    if (!view)
        QVAssertFailed("[i_topActionListView isKindOfClass:[ViewList class]]");
}

ActionListUpdater::~ActionListUpdater()
{
    stop();
}

void ActionListUpdater::stop()
{
    mRunning = false;
}
