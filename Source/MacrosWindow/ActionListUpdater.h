// Stand-in: the rows of the action list have no live displays yet (no pane, condition display or
// transformation display asks to be refreshed), so the updater refreshes nothing; it only lives
// while a macro's action list shows, as the editor's panes expect.
// The refresher of the live displays inside the action rows of one shown action list. Main
// thread only.
#pragma once

#include <memory>

#include <QPointer>

#include "Views/ViewList.h"

class ActionListUpdater
{
public:
    // An updater for the rows inside `view`, the top action list; the caller keeps it.
    static std::unique_ptr<ActionListUpdater> start(ViewList* view);
    ~ActionListUpdater();
    ActionListUpdater(const ActionListUpdater&) = delete;
    ActionListUpdater& operator=(const ActionListUpdater&) = delete;

    // Nothing more is refreshed.
    void stop();
    bool running() const { return mRunning; }
    ViewList* topActionListView() const { return mView; }

private:
    explicit ActionListUpdater(ViewList* view);

    QPointer<ViewList> mView;
    bool mRunning = true;
};
