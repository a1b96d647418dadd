#include "MacrosWindow/ActionViewListController.h"

#include "Macros/MMacroInsertion.h"

#include <algorithm>
#include <unordered_set>

#include "Actions/ControlFlow/AIfThenElse.h"
#include "Actions/ControlFlow/ASwitch.h"
#include "Actions/ControlFlow/ATryCatch.h"
#include "Actions/ControlFlow/HCaseEntry.h"
#include "Actions/ControlFlow/HCaseEntryList.h"
#include "Actions/Framework/HActionList.h"
#include "Actions/Framework/HAppleScriptActionList.h"
#include "Actions/Framework/HBaseAction.h"
#include "HIFramework/XiblessLabelView.h"
#include "Utility/Collections/QVCollectionExtension.h"
#include "Utility/Colors/NamedColors.h"
#include "Utility/Text/QVDisplayText.h"
#include "XCAF/XErrorHandler.h"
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

namespace
{
std::unordered_set<const ActionViewListController*>& LiveActionLists()
{
    static std::unordered_set<const ActionViewListController*> lists;
    return lists;
}
} // namespace

ActionViewListItemController::ActionViewListItemController(HBaseAction* action, double, int depth)
    : mAction(action), mDepth(depth)
{
}

namespace
{
constexpr double kActionRowIndent = 16;

// The lists whose actions show below `action`: none while it is collapsed, else each of its
// lists that is disclosed, in the order the action holds them.
std::vector<std::shared_ptr<HActionList>> ActionRowShownLists(HBaseAction& action)
{
    std::vector<std::shared_ptr<HActionList>> lists;
    if (!action.IsDisclosed())
        return lists;
    const auto add = [&](std::shared_ptr<HActionList> list, bool disclosed) {
        if (list && disclosed)
            lists.push_back(std::move(list));
    };
    if (auto* holder = dynamic_cast<HAppleScriptActionList*>(&action))
        add(holder->GetActionList(), holder->GetActionListDisclosed());
    else if (const auto* ifThen = dynamic_cast<const AIfThenElse*>(&action))
    {
        add(ifThen->AppleScriptGetThenActionList(), ifThen->GetThenActionListDisclosed());
        add(ifThen->AppleScriptGetElseActionList(), ifThen->GetElseActionListDisclosed());
    }
    else if (const auto* tryCatch = dynamic_cast<const ATryCatch*>(&action))
    {
        add(tryCatch->AppleScriptGetTryActionList(), tryCatch->GetTryActionListDisclosed());
        add(tryCatch->AppleScriptGetCatchActionList(), tryCatch->GetCatchActionListDisclosed());
    }
    else if (const auto* switchAction = dynamic_cast<const ASwitch*>(&action))
        if (const std::shared_ptr<HCaseEntryList>& cases = switchAction->GetCaseEntries())
            for (qsizetype i = 0; i < cases->Count(); ++i)
                if (const HCaseEntry* entry = cases->GetCaseEntry(i))
                    add(entry->GetActionList(), entry->IsDisclosed());
    return lists;
}
} // namespace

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
    const double indent = kActionRowIndent * mDepth;
    mTitle = new XiblessLabelView(QRectF(8 + indent, 5, std::max(384 - indent, 40.0), 20));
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

void ActionViewListItemController::updateIsMatched(const StringSearcher& searcher)
{
    mMatched = mAction && !searcher.Useless() && mAction->MatchesTextSearch(searcher);
}

ActionViewListController::ActionViewListController(ViewList* list, ActionViewListSource* source)
    : mDelegate(std::make_shared<SelectionDelegate>(this)), mList(list), mSource(source)
{
    if (mList)
    {
        mList->setAllowMultipleSelections(true);
        mList->setDelegate(mDelegate);
    }
    LiveActionLists().insert(this);
}

ActionViewListController::~ActionViewListController()
{
    LiveActionLists().erase(this);
    if (mList && mList->delegate() == mDelegate)
        mList->setDelegate(nullptr);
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

void ActionViewListController::AddRows(const HActionList& actions, int depth, const QList<int64_t>& select,
                                       const QList<int64_t>& selectUIDs, QList<ViewListItem*>& selected)
{
    int64_t index = 0;
    for (const auto& action : actions)
    {
        auto row = std::make_shared<ActionViewListItemController>(action.get(), mList->frame().width(), depth);
        row->Attach(row);
        mList->addViewListItem(row->view());
        if ((depth == 0 && select.contains(index)) || selectUIDs.contains(action->GetActionUID()))
            selected.append(row->view());
        mRows.push_back(row);
        ++index;
        for (const std::shared_ptr<HActionList>& nested : ActionRowShownLists(*action))
            AddRows(*nested, depth + 1, select, selectUIDs, selected);
    }
}

void ActionViewListController::Rebuild(const QList<int64_t>& select, const QList<int64_t>& selectUIDs)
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
        AddRows(*mActions, 0, select, selectUIDs, selected);
    mList->swish(false, std::optional<QList<ViewListItem*>>(selected));
}

bool ActionViewListController::selectActionsWithUIDs(const QList<int64_t>& uids)
{
    if (!mList || !mActions)
        return false;
    Rebuild({}, uids);
    return selectedActionUIDs().size() == uids.size();
}

QList<int64_t> ActionViewListController::selectedActionUIDs() const
{
    QList<int64_t> uids;
    if (!mList)
        return uids;
    for (ViewListItem* row : mList->visibleSubviews())
        if (row->selected())
            if (const ActionViewListItemController* controller = controllerForView(row); controller && controller->macroAction())
                uids.append(controller->macroAction()->GetActionUID());
    return uids;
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

void ActionViewListController::addNewActionFromTemplateActions(const HActionList& templates, int64_t position)
{
    QVAssertText(!templates.IsEmpty(), "inActions && !inActions->IsEmpty()");
    if (templates.IsEmpty())
        return;
    HActionList copies;
    MMacroInsertion::Start();
    for (const auto& each : templates)
    {
        std::unique_ptr<HBaseAction> copy = each->Clone();
        copy->UpdateToDefaultValues(false);
        copy->EnsureUniqueActionUID();
        copies.AppendAction(std::move(copy));
    }
    MMacroInsertion::Finish(copies);
    importSwallowActions(copies, position, QStringLiteral("Add New Action"));
}

void ActionViewListController::importSwallowActions(HActionList& actions, int64_t position, const QString& undoTitle)
{
    if (!mActions)
        return;
    int64_t at = position;
    if (position == kAfterSelection || position == kBeforeSelection)
    {
        at = mActions->Count();
        if (mList && mList->countOfSelectedViews() > 0)
        {
            // After the macro's own action that shows the last selected row (itself, or the
            // container it is nested in), or before the one that shows the first.
            const QList<ViewListItem*> visible = mList->visibleSubviews();
            qsizetype end = visible.indexOf(mList->lastSelectedView());
            if (position == kBeforeSelection)
            {
                const QList<ViewListItem*> selected = mList->selectedViews();
                end = 0;
                while (end < visible.size() && !selected.contains(visible[end]))
                    ++end;
            }
            at = 0;
            for (qsizetype i = 0; i < end + (position == kAfterSelection ? 1 : 0) && i < visible.size(); ++i)
                if (const ActionViewListItemController* row = controllerForView(visible[i]); row && row->depth() == 0)
                    ++at;
            // Before a nested row: before the container that holds it.
            if (position == kBeforeSelection && end < visible.size())
                if (const ActionViewListItemController* row = controllerForView(visible[end]); row && row->depth() > 0)
                    --at;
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
