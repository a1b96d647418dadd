// The refresher of live state inside the rows of one shown action list: a walk over the list's
// visible views, one wanting view per step on main-thread clock timers (0.1 s apart, a pause
// at the end of each pass so a pass takes about a second at least, and a look once a second
// while the window or the list is out of sight), that sends each visited row's updatees their
// refresh. The walk keeps only indexes between steps, never a view: the top list is held
// weakly and its subviews are read afresh at every step, so rows added or removed between
// steps shift the walk but never make it read past a subview list. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include <QPointer>

#include "ActionEditors/ActionEditorPane.h"
#include "Views/ViewList.h"

namespace Platform
{
class ClockTimer;
}
class ActionViewListItemController;
class TutorialHiliteView;
class QVView;

class ActionListUpdater
{
public:
    static constexpr double kStepDelay = 0.1;
    static constexpr double kOccludedDelay = 1.0;
    static constexpr int32_t kStepsPerPass = 10;

    // The position of the walk: at each depth the index, among its parent's subviews, of the
    // next view to consider; depth 0 is the subviews of the top view.
    struct ViewIndex
    {
        static constexpr int32_t kMaxDepth = 1000;
        std::array<int32_t, kMaxDepth> mIndecies{};
        int32_t mDepth = 1;

        void SetIndex(int32_t depth, int32_t index);
        void Reset() { mDepth = 1, mIndecies[0] = 0; }
        // The next wanting view, or null at the end of a pass (the walk starts again then).
        QVView* Next(QVView* top);
        QVView* NextWithin(QVView* view, int32_t depth);
    };

    // An updater for the rows inside `view`, the top action list; the caller keeps it.
    static std::unique_ptr<ActionListUpdater> start(ViewList* view);
    ~ActionListUpdater();
    ActionListUpdater(const ActionListUpdater&) = delete;
    ActionListUpdater& operator=(const ActionListUpdater&) = delete;

    // Nothing more is refreshed and the marker goes.
    void stop() { cancel(); }
    void cancel();
    bool running() const;
    ViewList* topActionListView() const { return i_topActionListView; }
    // One step of the walk.
    void update();
    // Superview steps from `view` up to the top list (for log indentation).
    int32_t depthOfView(const QVView* view) const;
    const ViewIndex& viewIndex() const { return i_viewIndecies; }

    // The refreshers a row keeps for its pane: the pane's own, then its helpers'.
    static ActionListUpdatees actionListUpdateesForController(ActionEditorPane& pane);
    // The row controller of a row view that has refreshers, else null.
    static ActionViewListItemController* ViewWantsUpdateMessage(QVView* view);

private:
    explicit ActionListUpdater(ViewList* view);
    void ScheduleStep(double delay);
    bool TopIsOccluded() const;
    void SetHiliteRectForView(QVView* view);

    QPointer<ViewList> i_topActionListView;
    ViewIndex i_viewIndecies;
    int32_t i_countSinceReset = 0;
    QPointer<TutorialHiliteView> i_highlight;
    std::unique_ptr<Platform::ClockTimer> mTimer;
};
