#include "MacrosWindow/ActionListUpdater.h"

#include <QRegion>

#include "HIFramework/QVViewExtensions.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowExtensions.h"
#include "MacrosWindow/ActionList/ActionViewListItemController.h"
#include "Platform/Clock.h"
#include "EditorKit/TutorialHiliteView.h"
#include "Views/ViewListItem.h"
#include "XCAF/XErrorHandler.h"

namespace
{
QString Describe(const QObject* object)
{
    return QStringLiteral("<%1: %2>").arg(QString::fromLatin1(object->metaObject()->className()), object->objectName());
}
} // namespace

void ActionListUpdater::ViewIndex::SetIndex(int32_t depth, int32_t index)
{
    QVAssertText(depth < kMaxDepth, "depth < kMaxDepth");
    QVAssertText(depth >= 0, "depth >= 0");
    if (depth < 0 || depth >= kMaxDepth)
        return;
    for (int32_t d = mDepth; d < depth; ++d)
        mIndecies[size_t(d)] = 0;
    mDepth = depth + 1;
    mIndecies[size_t(depth)] = index;
}

QVView* ActionListUpdater::ViewIndex::Next(QVView* top)
{
    QVView* next = top ? NextWithin(top, 0) : nullptr;
    if (!next)
        Reset();
    return next;
}

QVView* ActionListUpdater::ViewIndex::NextWithin(QVView* view, int32_t depth)
{
    const int32_t start = depth < mDepth ? mIndecies[size_t(depth)] : 0;
    // A list's rows in the list's order (its widget children are in the order they were made).
    QList<QVView*> subviews;
    if (const auto* list = qobject_cast<const ViewList*>(view))
        for (ViewListItem* row : list->allSubviews())
            subviews.append(row);
    else
        subviews = view->subviews();
    const auto count = int32_t(subviews.size());
    for (int32_t i = start; i < count; ++i)
    {
        QVView* sub = subviews[i];
        if (!qvr::tzn_visibleRectIsEmpty(sub))
        {
            if (depth + 1 >= kMaxDepth)
            {
                // Deeper than the walk can keep: the subtree is passed over, said once.
                static bool logged = false;
                if (!logged)
                {
                    logged = true;
                    QVLog("always", "ActionListUpdater: views nested deeper than %@ levels are not updated",
                          int(kMaxDepth));
                }
            }
            else
            {
                if (depth == mDepth - 1)
                {
                    SetIndex(depth + 1, 0);
                    if (ViewWantsUpdateMessage(sub))
                        return sub;
                }
                if (QVView* found = NextWithin(sub, depth + 1))
                    return found;
            }
        }
        SetIndex(depth, i + 1);
    }
    return nullptr;
}

std::unique_ptr<ActionListUpdater> ActionListUpdater::start(ViewList* view)
{
    return std::unique_ptr<ActionListUpdater>(new ActionListUpdater(view));
}

ActionListUpdater::ActionListUpdater(ViewList* view) : i_topActionListView(view)
{
    if (XErrorHandler::MaybeShouldLog("ActionListUpdaterHighlight") && view && view->window())
    {
        i_highlight = new TutorialHiliteView(view->window());
        i_highlight->setAttribute(Qt::WA_TransparentForMouseEvents);
        i_highlight->hide();
    }
    QVAssertText(view != nullptr, "[i_topActionListView isKindOfClass:[ViewList class]]");
    mTimer = Platform::Clock::Get().CreateMainTimer([this] { update(); });
    ScheduleStep(kStepDelay);
}

ActionListUpdater::~ActionListUpdater()
{
    cancel();
}

void ActionListUpdater::cancel()
{
    if (i_highlight)
        delete i_highlight.data();
    i_topActionListView.clear();
    if (mTimer)
        mTimer->Disarm();
}

bool ActionListUpdater::running() const
{
    return mTimer && mTimer->IsArmed();
}

void ActionListUpdater::ScheduleStep(double delay)
{
    if (mTimer)
        mTimer->Arm(delay, -1);
}

bool ActionListUpdater::TopIsOccluded() const
{
    ViewList* top = i_topActionListView;
    const QVWindow* window = top ? top->qvWindow() : nullptr;
    // Not viewable (unmapped, minimised, withdrawn) shows as not exposed; a list scrolled or
    // clipped away has nothing left to paint.
    return !window || qvr::qvr_windowIsOccluded(window) || qvr::tzn_visibleRectIsEmpty(top) ||
           top->visibleRegion().isEmpty();
}

void ActionListUpdater::SetHiliteRectForView(QVView* view)
{
    if (!i_highlight)
        return;
    QWidget* window = i_highlight->parentWidget();
    if (!view || !window)
    {
        i_highlight->hide();
        return;
    }
    i_highlight->setGeometry(QRect(view->mapTo(window, QPoint(0, 0)), view->size()));
    i_highlight->setRing(1);
    i_highlight->show();
    i_highlight->raise();
}

void ActionListUpdater::update()
{
    ViewList* top = i_topActionListView;
    if (!top)
        return;
    SetHiliteRectForView(nullptr);
    if (TopIsOccluded())
    {
        i_viewIndecies.Reset();
        i_countSinceReset = 0;
        ScheduleStep(kOccludedDelay);
        return;
    }
    QVView* view = i_viewIndecies.Next(top);
    if (!view)
    {
        QVLog("ActionListUpdater", "Finished Scan");
        const double pause =
            i_countSinceReset < kStepsPerPass ? double(float(kStepsPerPass - i_countSinceReset) * 0.1f) : kStepDelay;
        i_countSinceReset = 0;
        ScheduleStep(pause);
        return;
    }
    QVLog("ActionListUpdater", "%@%@", QString(depthOfView(view), QLatin1Char('\t')), Describe(view));
    SetHiliteRectForView(view);
    ++i_countSinceReset;
    if (ActionViewListItemController* controller = ViewWantsUpdateMessage(view))
    {
        // A copy: a refresher may rebuild the rows, and with them the row's own list.
        const ActionListUpdatees updatees = controller->actionListUpdatees();
        for (const std::function<void()>& updatee : updatees)
            updatee();
    }
    if (i_topActionListView)
        ScheduleStep(kStepDelay);
}

int32_t ActionListUpdater::depthOfView(const QVView* view) const
{
    int32_t depth = 0;
    const QVView* top = i_topActionListView;
    for (const QVView* at = view; at && at != top; at = at->superview())
        ++depth;
    return depth;
}

ActionListUpdatees ActionListUpdater::actionListUpdateesForController(ActionEditorPane& pane)
{
    QVLog("ActionListUpdater", "actionListUpdateesForController:%@", Describe(&pane));
    ActionListUpdatees updatees;
    if (pane.respondsToActionListUpdaterUpdate())
    {
        QVLog("ActionListUpdater", "Add Base Controller %@", Describe(&pane));
        updatees.push_back([guard = QPointer<ActionEditorPane>(&pane)] {
            if (guard)
                guard->actionListUpdaterUpdate();
        });
    }
    for (std::function<void()>& helper : pane.actionListUpdateesOfPane())
        if (helper)
        {
            QVLog("ActionListUpdater", "Add %@", Describe(&pane));
            updatees.push_back(std::move(helper));
        }
    return updatees;
}

ActionViewListItemController* ActionListUpdater::ViewWantsUpdateMessage(QVView* view)
{
    auto* row = qobject_cast<ViewListItem*>(view);
    if (!row)
        return nullptr;
    const auto controller = std::dynamic_pointer_cast<ActionViewListItemController>(row->controller());
    return controller && controller->wantsActionListUpdates() ? controller.get() : nullptr;
}
