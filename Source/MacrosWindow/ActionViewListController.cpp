#include "MacrosWindow/ActionViewListController.h"

#include <algorithm>
#include <unordered_set>

#include "Actions/Framework/HActionList.h"
#include "Actions/Framework/HBaseAction.h"
#include "HIFramework/XiblessLabelView.h"
#include "Utility/Collections/QVCollectionExtension.h"
#include "Utility/Colors/NamedColors.h"
#include "Utility/Text/QVDisplayText.h"
#include "XCAF/XErrorHandler.h"

namespace
{
std::unordered_set<const ActionViewListController*>& LiveActionLists()
{
    static std::unordered_set<const ActionViewListController*> lists;
    return lists;
}
} // namespace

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
    doUpdateEnableDisplay();
}

void ActionViewListItemController::doUpdateEnableDisplay()
{
    if (!mTitle)
        return;
    mTitle->setColor(mAction && !mAction->IsActive() ? NamedColors::ksvNormalDisabled()
                                                     : NamedColors::ksvNormalEnabled());
}

ActionViewListController::ActionViewListController(ViewList* list, ActionViewListSource* source)
    : mList(list), mSource(source)
{
    if (mList)
        mList->setAllowMultipleSelections(true);
    LiveActionLists().insert(this);
}

ActionViewListController::~ActionViewListController()
{
    LiveActionLists().erase(this);
    mRows.clear();
}

ActionViewListController* ActionViewListController::ForViewList(const ViewList* list)
{
    if (!list)
        return nullptr;
    for (const ActionViewListController* controller : LiveActionLists())
        if (controller->mList == list)
            return const_cast<ActionViewListController*>(controller);
    return nullptr;
}

bool ActionViewListController::IsAlive(const ActionViewListController* controller)
{
    return controller && LiveActionLists().count(controller) > 0;
}

std::vector<ActionViewListItemController*> ActionViewListController::selectedControllers() const
{
    std::vector<ActionViewListItemController*> selected;
    for (const auto& row : mRows)
        if (row->view() && row->view()->selected())
            selected.push_back(row.get());
    return selected;
}

QString ActionViewListController::actionsAsXMLForControllers(const std::vector<ActionViewListItemController*>& rows)
{
    QVariantList actions;
    for (const ActionViewListItemController* row : rows)
        if (row && row->macroAction())
            actions.append(row->macroAction()->CopyToPropertyList(false));
    return qvr::toXMLString(actions);
}

QString ActionViewListController::actionsAsXML() const
{
    return actionsAsXMLForControllers(selectedControllers());
}

namespace
{
// The selected rows that show an action, and the state the first of them says to go to.
std::vector<ActionViewListItemController*> EnablingRows(const std::vector<ActionViewListItemController*>& selected,
                                                        bool& target)
{
    std::vector<ActionViewListItemController*> rows;
    for (ActionViewListItemController* row : selected)
        if (row->macroAction())
            rows.push_back(row);
    if (!rows.empty())
        target = !rows.front()->macroAction()->IsActive();
    return rows;
}
} // namespace

std::optional<QString> ActionViewListController::canEnableActions() const
{
    bool target = false;
    const std::vector<ActionViewListItemController*> rows = EnablingRows(selectedControllers(), target);
    int32_t changing = 0;
    for (const ActionViewListItemController* row : rows)
        if (row->macroAction()->IsActive() != target)
            ++changing;
    if (changing == 0)
        return std::nullopt;
    return target ? qvr::stringWithNumber(changing, QStringLiteral("qvEnable1Action"), QStringLiteral("qvEnableNActions"))
                  : qvr::stringWithNumber(changing, QStringLiteral("qvDisable1Action"),
                                          QStringLiteral("qvDisableNActions"));
}

void ActionViewListController::toggleActionsEnable()
{
    bool target = false;
    const std::vector<ActionViewListItemController*> rows = EnablingRows(selectedControllers(), target);
    for (ActionViewListItemController* row : rows)
    {
        HBaseAction* action = row->macroAction();
        if (action->IsActive() == target)
            continue;
        action->SetIsActive(target);
        row->doUpdateEnableDisplay();
        int64_t index = -1;
        for (size_t i = 0; i < mRows.size(); ++i)
            if (mRows[i].get() == row)
                index = int64_t(i);
        QVAssertMessage(index >= 0, "index");
        if (mSource)
            mSource->actionViewListChangedActionAtIndex(this, index, QStringLiteral("Action Enable Change"));
    }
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
