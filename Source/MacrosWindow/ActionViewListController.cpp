#include "MacrosWindow/ActionViewListController.h"

#include <algorithm>

#include "Actions/Framework/HActionList.h"
#include "Actions/Framework/HBaseAction.h"
#include "HIFramework/XiblessLabelView.h"
#include "Utility/Text/StringSearcher.h"
#include "XCAF/XNotificationCenter.h"

// The list's delegate: it names the controller of the list and tells every pane when the list
// sets its selection.
class ActionViewListController::SelectionDelegate : public ViewListProtocol
{
public:
    explicit SelectionDelegate(ActionViewListController* owner) : mOwner(owner) {}
    ActionViewListController* owner() const { return mOwner; }
    void viewListDidSetSelection(ViewList* list) override
    {
        XNotificationCenter::PostApplicationInternalNotification(kActionViewListDidSetSelectionNotification,
                                                                 QVariant::fromValue<QObject*>(list));
    }

private:
    ActionViewListController* mOwner;
};

ActionViewListItemController::ActionViewListItemController(HBaseAction* action, double) : mAction(action) {}

ActionViewListItemController::~ActionViewListItemController()
{
    if (mView)
    {
        mView->removeFromSuperview();
        delete mView.data();
    }
}

void ActionViewListItemController::Attach(const std::shared_ptr<ActionViewListItemController>& self)
{
    mView = new ViewListItem(QRectF(0, 0, 400, kRowHeight), self);
    // Many rows: a drawn label, not an edit field, for each title.
    mTitle = new XiblessLabelView(QRectF(8, 5, 384, 20));
    mTitle->setAutoresizingMask(QVView::WidthSizable);
    mTitle->setStringValue(mAction ? mAction->GetActionDescriptionString() : QString());
    mView->addSubview(mTitle);
}

void ActionViewListItemController::updateIsMatched(const StringSearcher& searcher)
{
    mMatched = mAction && !searcher.Useless() && mAction->MatchesTextSearch(searcher);
}

ActionViewListController::ActionViewListController(ViewList* list, ActionViewListSource* source)
    : mList(list), mSource(source), mDelegate(std::make_shared<SelectionDelegate>(this))
{
    if (mList)
    {
        mList->setAllowMultipleSelections(true);
        mList->setDelegate(mDelegate);
    }
}

ActionViewListController::~ActionViewListController()
{
    if (mList && mList->delegate() == mDelegate)
        mList->setDelegate(nullptr);
    mRows.clear();
}

ActionViewListController* ActionViewListController::ForViewList(const ViewList* list)
{
    const auto delegate = list ? std::dynamic_pointer_cast<SelectionDelegate>(list->delegate()) : nullptr;
    return delegate ? delegate->owner() : nullptr;
}

ActionViewListItemController* ActionViewListController::controllerAtIndex(int64_t index) const
{
    return index >= 0 && index < int64_t(mRows.size()) ? mRows[size_t(index)].get() : nullptr;
}

void ActionViewListController::actionChangedAtIndex(int64_t index, const QString& undoTitle)
{
    ActionViewListItemController* row = controllerAtIndex(index);
    if (!row)
        return;
    if (row->titleField() && row->macroAction())
        row->titleField()->setStringValue(row->macroAction()->GetActionDescriptionString());
    if (mSource)
        mSource->actionViewListChangedActionAtIndex(this, index, undoTitle);
}

ActionViewListItemController* ActionViewListController::controllerForView(const ViewListItem* row) const
{
    for (const auto& controller : mRows)
        if (controller->view() == row)
            return controller.get();
    return nullptr;
}

void ActionViewListController::Rebuild(const QList<int64_t>& select)
{
    if (!mList)
        return;
    for (ViewListItem* row : mList->allSubviews())
        row->setDestinationIncludeState(2);
    // The old rows leave with the relayout; their controllers go after it.
    std::vector<std::shared_ptr<ActionViewListItemController>> old = std::move(mRows);
    mRows.clear();
    QList<ViewListItem*> selected;
    if (mActions)
    {
        int64_t index = 0;
        for (const auto& action : *mActions)
        {
            auto row = std::make_shared<ActionViewListItemController>(action.get(), mList->frame().width());
            row->Attach(row);
            mList->addViewListItem(row->view());
            if (select.contains(index))
                selected.append(row->view());
            mRows.push_back(row);
            ++index;
        }
    }
    mList->swish(false, std::optional<QList<ViewListItem*>>(selected));
}

void ActionViewListController::setActions(const std::shared_ptr<HActionList>& actions)
{
    mActions = actions;
    Rebuild({});
}

void ActionViewListController::clearActions()
{
    mActions.reset();
    Rebuild({});
}

void ActionViewListController::addRecordedAction(std::unique_ptr<HBaseAction> action)
{
    if (!mActions || !action)
        return;
    mActions->AppendAction(std::move(action));
    Rebuild({mActions->Count() - 1});
    if (mSource)
        mSource->actionViewListChange(this, QStringLiteral("Record Action"));
}

void ActionViewListController::importSwallowActions(HActionList& actions, int64_t position, const QString& undoTitle)
{
    if (!mActions)
        return;
    int64_t at = position;
    if (position == kAfterSelection)
    {
        at = mActions->Count();
        if (mList && mList->countOfSelectedViews() > 0)
        {
            const QList<ViewListItem*> visible = mList->visibleSubviews();
            at = visible.indexOf(mList->lastSelectedView()) + 1;
        }
    }
    at = std::clamp<int64_t>(at, 0, mActions->Count());
    QList<int64_t> select;
    while (!actions.IsEmpty())
    {
        std::unique_ptr<HBaseAction> moved = actions.ExtractAndRemoveAction(0);
        select.append(at);
        mActions->InsertActionAt(at++, std::move(moved));
    }
    Rebuild(select);
    if (mSource)
        mSource->actionViewListChange(this, undoTitle);
}
