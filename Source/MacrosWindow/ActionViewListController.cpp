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
#include "Utility/Collections/QVCollectionExtension.h"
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

namespace
{
// The lists whose actions show below `action`: none while it is collapsed, else each of its
// lists that is disclosed, in the order the action holds them; with `all`, every list it holds.
std::vector<std::shared_ptr<HActionList>> ActionRowShownLists(HBaseAction& action, bool all = false)
{
    std::vector<std::shared_ptr<HActionList>> lists;
    if (!all && !action.IsDisclosed())
        return lists;
    const auto add = [&](std::shared_ptr<HActionList> list, bool disclosed) {
        if (list && (disclosed || all))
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
    // The list holds its rows weakly in its view list too: none may call back into this one.
    for (const auto& row : mRows)
        row->detachHolder();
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
        if (HBaseAction* action = row ? row->safeMacroAction() : nullptr)
            actions.append(action->CopyToPropertyList(false));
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
        if (row->safeMacroAction())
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
    row->updateTitle();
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
        std::shared_ptr<ActionViewListItemController> row =
            ActionViewListItemController::Create(this, action->GetActionUID(), depth);
        if (!row)
        {
            QVAssertFailed("controller");
            continue;
        }
        if (ViewListItem* view = row->view())
        {
            const QRectF frame = view->frame();
            view->setFrame(QRectF(frame.x(), frame.y(), mList->frame().width(), frame.height()));
        }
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
            if (const ActionViewListItemController* controller = controllerForView(row))
                if (const HBaseAction* action = controller->safeMacroAction())
                    uids.append(action->GetActionUID());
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

void ActionViewListController::actionDidChange(ActionViewListItemController* row, const QString& undoTitle)
{
    int64_t index = -1;
    for (size_t i = 0; i < mRows.size(); ++i)
        if (mRows[i].get() == row)
            index = int64_t(i);
    QVAssertText(index >= 0, "index != NSNotFound");
    if (index < 0)
        return;
    const HBaseAction* action = row->safeMacroAction();
    // The nested actions of a container show as rows of this list: they come and go with it.
    const bool rebuild = action && showsNestedActionsOf(*action) && undoTitle == QStringLiteral("Disclosure Change");
    const QList<int64_t> selected = rebuild ? selectedActionUIDs() : QList<int64_t>();
    if (mSource)
        mSource->actionViewListChangedActionAtIndex(this, index, undoTitle);
    if (rebuild)
        Rebuild({}, selected);
}

void ActionViewListController::setAllDisclosed(bool disclosed)
{
    if (!mList)
        return;
    bool nested = false;
    for (ViewListItem* view : mList->visibleSubviews())
        if (ActionViewListItemController* row = controllerForView(view); row && row->canDisclose())
        {
            if (const HBaseAction* action = row->safeMacroAction())
                nested = nested || showsNestedActionsOf(*action);
            row->setDisclosed(disclosed, false, true);
        }
    const QList<int64_t> selected = nested ? selectedActionUIDs() : QList<int64_t>();
    if (mSource)
        mSource->actionViewListChange(this, QStringLiteral("Disclosure Change"));
    if (nested)
        Rebuild({}, selected);
}

bool ActionViewListController::isLastActionController(const ActionViewListItemController* row) const
{
    if (!mList || !row || row->depth() != 0)
        return false;
    const QList<ViewListItem*> visible = mList->visibleSubviews();
    for (qsizetype i = visible.size() - 1; i >= 0; --i)
        if (const ActionViewListItemController* last = controllerForView(visible[i]); last && last->depth() == 0)
            return last == row;
    return false;
}

bool ActionViewListController::showsNestedActionsOf(const HBaseAction& action) const
{
    // Only reads the lists; the accessors of some containers are not const.
    return !ActionRowShownLists(const_cast<HBaseAction&>(action), true).empty();
}

MacrosWindowController* ActionViewListController::parentEditorWindow() const
{
    return mSource ? mSource->actionViewListParentEditorWindow(const_cast<ActionViewListController*>(this)) : nullptr;
}
