#include "MacrosWindow/ActionList/ActionViewListController.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include <QEvent>

#include "Actions/ControlFlow/AIfThenElse.h"
#include "Actions/ControlFlow/ASwitch.h"
#include "Actions/ControlFlow/ATryCatch.h"
#include "Actions/ControlFlow/HCaseEntry.h"
#include "Actions/ControlFlow/HCaseEntryList.h"
#include "Actions/Framework/ActionPlists.h"
#include "Actions/Framework/HActionList.h"
#include "Actions/Framework/HAppleScriptActionList.h"
#include "Actions/Framework/HBaseAction.h"
#include "HIFramework/FlippedView.h"
#include "HIFramework/QVEvent.h"
#include "HIFramework/QVViewExtensions.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowExtensions.h"
#include "HIFramework/RyViewAnimation.h"
#include "Macros/MMacroInsertion.h"
#include "MacrosWindow/ActionList/ActionEmptyViewListDragTargetViewListItemController.h"
#include "MacrosWindow/MacroListController.h"
#include "MacrosWindow/MacrosWindowController.h"
#include "MacrosWindow/MacrosWindowUndo.h"
#include "Platform/Clock.h"
#include "Utility/Collections/QVCollectionExtension.h"
#include "Utility/Keyboard/Modifiers.h"
#include "Utility/Text/QVDisplayText.h"
#include "Utility/Text/StringSearcher.h"
#include "Views/QVDragSession.h"
#include "Views/DragDestinationViewListItem.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"

// The list's delegate: what the ViewList asks of its owner.
class ActionViewListController::Delegate : public ViewListProtocol
{
public:
    explicit Delegate(ActionViewListController* owner) : mOwner(owner) {}
    void viewListDidSetSelection(ViewList* list) override
    {
        XNotificationCenter::PostApplicationInternalNotification(kActionViewListDidSetSelectionNotification,
                                                                 QVariant::fromValue<QObject*>(list));
    }
    void viewListDidChangeFirstResponder(ViewList* list) override
    {
        if (list)
            list->update();
    }
    void viewListDidMoveToSuperview(ViewList* list) override
    {
        if (Own(list) && mOwner->shouldAdjustForSuperviewFrameSize())
            mOwner->observeSuperview();
    }
    std::optional<bool> viewListDidKeyDown(ViewList* list, const QVKeyEvent& event) override
    {
        return Own(list) ? mOwner->viewListDidKeyDown(event) : std::nullopt;
    }
    std::optional<bool> viewListCanDeleteSelection(ViewList* list) override
    {
        return Own(list) && mOwner->canDeleteSelection();
    }
    bool respondsToViewListDeleteSelection() const override { return true; }
    void viewListDeleteSelection(ViewList* list) override
    {
        if (Own(list))
            mOwner->deleteSelection();
    }
    std::optional<bool> viewListCanCopySelection(ViewList* list) override
    {
        return Own(list) && mOwner->canCopySelection();
    }
    std::optional<bool> viewListCanPasteSelection(ViewList* list) override
    {
        return Own(list) && ActionViewListController::canPasteActions();
    }
    bool respondsToViewListPasteSelection() const override { return true; }
    void viewListPasteSelection(ViewList* list) override
    {
        if (Own(list))
            mOwner->pasteActions();
    }
    std::optional<bool> viewListCanDuplicateSelection(ViewList* list) override
    {
        return Own(list) && mOwner->canDuplicateSelection();
    }
    void viewListDuplicateSelection(ViewList* list) override
    {
        if (Own(list))
            mOwner->duplicateSelection();
    }
    bool respondsToViewListMoveSelection() const override { return true; }
    void viewListMoveSelection(ViewList* list, ViewListItem* before) override
    {
        if (Own(list))
            mOwner->moveSelection(before);
    }
    std::optional<Platform::PasteboardContents>
    viewListControllersAsPasteboardItem(ViewList* list, const std::vector<std::shared_ptr<ViewListItemProtocol>>& controllers) override
    {
        if (!Own(list))
            return std::nullopt;
        std::vector<ActionViewListItemController*> rows;
        for (const auto& each : controllers)
            if (auto* row = dynamic_cast<ActionViewListItemController*>(each.get()); row && row->holder() == mOwner)
                rows.push_back(row);
        return mOwner->controllersAsPasteboardItem(rows).value_or(Platform::PasteboardContents());
    }
    std::optional<uint64_t> viewListSourceOperationMaskForLocal(ViewList*, bool) override
    {
        return kActionSourceOperations;
    }
    std::optional<uint64_t> viewListDraggingEntered(ViewList* list, const QVDraggingInfo& info) override
    {
        return viewListDraggingUpdated(list, info);
    }
    std::optional<uint64_t> viewListDraggingUpdated(ViewList* list, const QVDraggingInfo& info) override
    {
        if (!Own(list))
            return uint64_t(0);
        return mOwner->actionDraggingOperation(info, mOwner->dropIndexForLocation(info.locationInWindow),
                                               QVEvent::CurrentModifierFlags());
    }
    void viewListDraggingSessionEndedWithOperation(ViewList* list, uint64_t operation) override
    {
        // Dropped on a trash: the rows go. (The desktop's drag protocol offers no such ending,
        // so only a drag ended inside this application can ask for it.)
        if (!Own(list) || operation != kQVDragOperationDelete)
            return;
        std::vector<ActionViewListItemController*> rows;
        for (const auto& each : list->draggedControllers())
            if (auto* row = dynamic_cast<ActionViewListItemController*>(each.get()); row && row->holder() == mOwner)
                rows.push_back(row);
        if (!rows.empty())
            mOwner->deleteActionControllers(rows, QStringLiteral("Delete Action"));
    }
    bool viewListPerformDragOperation(ViewList* list, const QVDraggingInfo& info, int64_t index) override
    {
        return Own(list) && mOwner->performDragOperation(info, index, QVEvent::CurrentModifierFlags());
    }

private:
    bool Own(const ViewList* list) const
    {
        QVAssertText(list == mOwner->mList, "inViewList == i_actionsViewList");
        return list == mOwner->mList;
    }
    ActionViewListController* mOwner;
};

// Follows the superview's size for the width rule.
class ActionViewListController::SuperviewWatcher : public QObject
{
public:
    explicit SuperviewWatcher(ActionViewListController* owner) : mOwner(owner) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && watched == mOwner->i_observingSuperview)
            mOwner->adjustForSuperviewFrameSize();
        return false;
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

// Nested image-only pane set-ups in progress.
int gTemporaryImageDepth = 0;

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

// The index of `action` in `list` itself, or -1.
int64_t IndexIn(const HActionList& list, const HBaseAction* action)
{
    const int64_t index = list.IndexOfAction(action);
    return index >= 0 && index < list.Count() ? index : -1;
}

// Opens every list `action` holds that leads to `target`, so that its row shows once `action`
// is disclosed.
void DiscloseListsLeadingTo(HBaseAction& action, const HBaseAction* target)
{
    const auto leads = [&](const std::shared_ptr<HActionList>& list) {
        return list && (IndexIn(*list, target) >= 0 || list->ContainsNestedAction(target));
    };
    if (auto* holder = dynamic_cast<HAppleScriptActionList*>(&action))
    {
        if (leads(holder->GetActionList()))
            holder->SetActionListDisclosed(true);
    }
    else if (auto* ifThen = dynamic_cast<AIfThenElse*>(&action))
    {
        if (leads(ifThen->AppleScriptGetThenActionList()))
            ifThen->SetThenActionListDisclosed(true);
        if (leads(ifThen->AppleScriptGetElseActionList()))
            ifThen->SetElseActionListDisclosed(true);
    }
    else if (auto* tryCatch = dynamic_cast<ATryCatch*>(&action))
    {
        if (leads(tryCatch->AppleScriptGetTryActionList()))
            tryCatch->SetTryActionListDisclosed(true);
        if (leads(tryCatch->AppleScriptGetCatchActionList()))
            tryCatch->SetCatchActionListDisclosed(true);
    }
    else if (auto* switchAction = dynamic_cast<ASwitch*>(&action))
        if (const std::shared_ptr<HCaseEntryList>& cases = switchAction->GetCaseEntries())
            for (qsizetype i = 0; i < cases->Count(); ++i)
                if (HCaseEntry* entry = cases->GetCaseEntry(i); entry && leads(entry->GetActionList()))
                    entry->SetDisclosed(true);
}

constexpr uint64_t kDisclosureModifiers = kCocoaShift | kCocoaControl | kCocoaOption | kCocoaCommand;
constexpr char16_t kRightArrowCharacter = 0xF703;
constexpr char16_t kLeftArrowCharacter = 0xF702;
constexpr double kRecordedClickWindow = 0.5;
} // namespace

std::vector<std::shared_ptr<HActionList>> ActionViewListController::AllNestedLists(HBaseAction& action)
{
    return ActionRowShownLists(action, true);
}

ActionViewListController::ActionViewListController(ViewList* list, ActionViewListSource* source)
    : mDelegate(std::make_shared<Delegate>(this)), mList(list), mSource(source)
{
    LiveActionLists().insert(this);
    if (!mList)
        return;
    mList->setAllowMultipleSelections(true);
    mList->setDelegate(mDelegate);
    mList->registerForDraggedTypes({ActionPlists::ActionArrayType(), QStringLiteral("com.tollmere.quavrel.macrouidsarray"),
                                    QStringLiteral("com.tollmere.quavrel.macrogroupuidsarray"),
                                    QStringLiteral("text/uri-list")});
    if (const auto marker = DragDestinationViewListItemController::Create(0))
        mList->setDragDestinationView(marker->view());
    mEmptyTarget = ActionEmptyViewListDragTargetViewListItemController::Create(this);
    if (mEmptyTarget)
        mList->setEmptyViewListDragTargetView(mEmptyTarget->view());
    if (shouldAdjustForSuperviewFrameSize())
    {
        observeSuperview();
        adjustForSuperviewFrameSize();
    }
}

ActionViewListController::~ActionViewListController()
{
    XNotificationCenter::PostApplicationInternalNotification(kActionViewListWillDeallocNotification,
                                                             QVariant::fromValue<QObject*>(mList.data()));
    XNotificationCenter::RemoveApplicationInternalObserver(mSuperviewWatcher.get());
    LiveActionLists().erase(this);
    if (i_observingSuperview && mSuperviewWatcher)
        i_observingSuperview->removeEventFilter(mSuperviewWatcher.get());
    if (mList && mList->delegate() == mDelegate)
        mList->setDelegate(nullptr);
    if (mEmptyTarget)
        mEmptyTarget->detachList();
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

void ActionViewListController::initializeDetailViewForTemporaryImageEnter()
{
    ++gTemporaryImageDepth;
}

void ActionViewListController::initializeDetailViewForTemporaryImageExit()
{
    QVAssertText(gTemporaryImageDepth > 0, "gInitializeDetailViewForTemporaryImage > 0");
    gTemporaryImageDepth = std::max(0, gTemporaryImageDepth - 1);
}

// ---- Rows ----

std::vector<ActionViewListController::Shown> ActionViewListController::ShownActions() const
{
    std::vector<Shown> shown;
    if (!mActions)
        return shown;
    shown.reserve(size_t(mActions->Count()));
    const std::function<void(const HActionList&, int)> walk = [&](const HActionList& list, int depth) {
        for (const auto& action : list)
        {
            shown.push_back({action.get(), depth});
            for (const std::shared_ptr<HActionList>& nested : ActionRowShownLists(*action))
                walk(*nested, depth + 1);
        }
    };
    walk(*mActions, 0);
    return shown;
}

std::vector<std::shared_ptr<ActionViewListItemController>> ActionViewListController::SyncRows()
{
    std::vector<std::shared_ptr<ActionViewListItemController>> leaving;
    std::unordered_map<int64_t, std::shared_ptr<ActionViewListItemController>> kept;
    kept.reserve(mRows.size());
    for (const auto& row : mRows)
    {
        const HBaseAction* action = row->safeMacroAction();
        if (action && !row->isTemporaryMacroActionForImage() && kept.emplace(action->GetActionUID(), row).second)
            continue;
        leaving.push_back(row);
    }
    const std::vector<Shown> shown = ShownActions();
    std::vector<std::shared_ptr<ActionViewListItemController>> rows;
    rows.reserve(shown.size());
    const double width = mList ? mList->frame().width() : 0;
    std::optional<StringSearcher> searcher;
    for (const Shown& each : shown)
    {
        std::shared_ptr<ActionViewListItemController> row;
        const int64_t uid = each.action->GetActionUID();
        if (const auto found = kept.find(uid); found != kept.end() && found->second->depth() == each.depth)
        {
            row = std::move(found->second);
            kept.erase(found);
        }
        else
        {
            row = gTemporaryImageDepth > 0 ? ActionViewListItemController::CreateForImageOnly(this, each.action)
                                           : ActionViewListItemController::Create(this, uid, each.depth);
            if (!row || !row->view())
            {
                QVAssertFailed("controller");
                continue;
            }
            if (!searcher)
            {
                const MacrosWindowController* window = parentEditorWindow();
                searcher = window ? window->macroList().copyOfStringSearcher() : StringSearcher(QString());
            }
            row->updateIsMatched(*searcher);
            ViewListItem* view = row->view();
            view->setFrame(QRectF(view->frame().x(), view->frame().y(), width, view->frame().height()));
            addActionViewListItem(view);
        }
        row->view()->setDestinationIndex(int64_t(rows.size()));
        row->view()->setDestinationIncludeState(0);
        rows.push_back(std::move(row));
    }
    for (auto& [uid, row] : kept)
        leaving.push_back(std::move(row));
    for (const auto& row : leaving)
    {
        row->clearMacroAction();
        if (ViewListItem* view = row->view())
            view->setDestinationIncludeState(2);
    }
    mRows = std::move(rows);
    return leaving;
}

void ActionViewListController::addActionViewListItem(ViewListItem* row)
{
    if (mList && row)
        mList->addViewListItem(row);
}

bool ActionViewListController::Visible() const
{
    return mList && !qvr::isHiddenOrHasHiddenAncestorOrIsNotInWindow(mList.data());
}

void ActionViewListController::Relayout(bool animate, const std::optional<QList<ViewListItem*>>& select)
{
    if (!mList)
        return;
    // The rows that leave live until the relayout has taken their views out.
    const auto leaving = SyncRows();
    if (select)
    {
        mList->deferDidSetSelection();
        for (ViewListItem* selected : mList->selectedViews())
            if (!select->contains(selected))
                mList->removeSelectedView(selected);
    }
    mList->swish(animate, select);
}

void ActionViewListController::swishActions(bool animate, const QList<ViewListItem*>& select, int32_t focusMode,
                                            const QString& undoTitle)
{
    if (!mList)
        return;
    const auto leaving = SyncRows();
    if (mSource)
        mSource->actionViewListChange(this, undoTitle);
    Relayout(animate, select);
    Focus(select, focusMode);
}

void ActionViewListController::Focus(const QList<ViewListItem*>& select, int32_t focusMode)
{
    if (select.isEmpty() || !mList)
        return;
    QObject* responder = mList;
    if (focusMode != kActionListFocusList && select.size() == 1)
        if (ActionViewListItemController* row = controllerForView(select.front()); row && row->disclosed())
        {
            ActionEditorPane* pane = row->pane();
            const bool ask = focusMode == kActionListFocusDetail || (pane && pane->detailDisclosedFirstResponderSafe());
            QObject* detail = ask && pane ? pane->detailDisclosedFirstResponder() : nullptr;
            if (detail)
                responder = detail;
            else if (row->view()->focusPolicy() != Qt::NoFocus)
                responder = row->view();
        }
    if (QVWindow* window = mList->qvWindow())
        window->makeFirstResponder(responder);
}

void ActionViewListController::setActions(const std::shared_ptr<HActionList>& actions)
{
    // Every row of the list that was shows an action of the list that was.
    for (const auto& row : mRows)
    {
        row->clearMacroAction();
        if (ViewListItem* view = row->view())
            view->setDestinationIncludeState(2);
    }
    mActions = actions;
    const bool animate = Visible() && !MacrosWindowUndo::ReloadInProgress();
    if (mList)
    {
        // Rows never match across lists: a new list starts with new rows.
        std::vector<std::shared_ptr<ActionViewListItemController>> old = std::move(mRows);
        mRows.clear();
        mList->reserveRows(mList->allSubviews().size() + size_t(actions ? actions->Count() : 0));
        Relayout(animate, std::nullopt);
    }
}

void ActionViewListController::clearActions()
{
    setActions(nullptr);
}

ActionViewListItemController* ActionViewListController::controllerAtIndex(int64_t index) const
{
    QVAssertText(index >= 0 && index < int64_t(mRows.size()), "index < i_actionListControllers.count");
    return index >= 0 && index < int64_t(mRows.size()) ? mRows[size_t(index)].get() : nullptr;
}

int64_t ActionViewListController::indexOfController(const ActionViewListItemController* row) const
{
    for (size_t i = 0; i < mRows.size(); ++i)
        if (mRows[i].get() == row)
            return int64_t(i);
    return -1;
}

ActionViewListItemController* ActionViewListController::controllerForView(const ViewListItem* row) const
{
    if (!row)
        return nullptr;
    const auto controller = row->controller();
    auto* found = dynamic_cast<ActionViewListItemController*>(controller.get());
    return found && found->holder() == this ? found : nullptr;
}

ViewListItem* ActionViewListController::RowViewOfUID(int64_t uid) const
{
    for (const auto& row : mRows)
        if (const HBaseAction* action = row->safeMacroAction(); action && action->GetActionUID() == uid)
            return row->view();
    return nullptr;
}

HActionList* ActionViewListController::ListHolding(const HBaseAction* action, int64_t* index) const
{
    if (!mActions || !action)
        return nullptr;
    const std::function<HActionList*(HActionList&)> find = [&](HActionList& list) -> HActionList* {
        if (const int64_t at = IndexIn(list, action); at >= 0)
        {
            if (index)
                *index = at;
            return &list;
        }
        for (const auto& each : list)
            for (const std::shared_ptr<HActionList>& nested : ActionRowShownLists(*each, true))
                if (HActionList* found = find(*nested))
                    return found;
        return nullptr;
    };
    return find(*mActions);
}

int64_t ActionViewListController::TopLevelIndexOf(const ActionViewListItemController* row) const
{
    const HBaseAction* action = row ? row->safeMacroAction() : nullptr;
    if (!mActions || !action)
        return -1;
    if (const int64_t at = IndexIn(*mActions, action); at >= 0)
        return at;
    int64_t at = 0;
    for (const auto& each : *mActions)
    {
        for (const std::shared_ptr<HActionList>& nested : ActionRowShownLists(*each, true))
            if (IndexIn(*nested, action) >= 0 || nested->ContainsNestedAction(action))
                return at;
        ++at;
    }
    return -1;
}

// ---- Inserting ----

int64_t ActionViewListController::ResolvePosition(int64_t position) const
{
    const int64_t count = mActions ? mActions->Count() : 0;
    const std::vector<ActionViewListItemController*> selected = selectedControllers();
    int64_t at = position;
    if (position == kActionListInsertBeforeSelection || position == kActionListInsertAfterSelection)
    {
        if (selected.empty())
            at = position == kActionListInsertBeforeSelection ? 0 : count;
        else
        {
            const ActionViewListItemController* row =
                position == kActionListInsertBeforeSelection ? selected.front() : selected.back();
            const int64_t index = TopLevelIndexOf(row);
            QVAssertText(index >= 0, "index != NSNotFound");
            at = index < 0 ? count : index + (position == kActionListInsertAfterSelection ? 1 : 0);
        }
    }
    else if (position == kActionListInsertAtEnd)
        at = count;
    if (at < 0 || at > count)
    {
        QVAssertText(false, "inAt >= 0 && inAt <= count");
        at = count;
    }
    return at;
}

void ActionViewListController::addSwallowActions(HActionList& actions, int32_t focusMode, int64_t position,
                                                 const QString& undoTitle)
{
    if (!mActions)
    {
        QVAssertFailed("i_actionList");
        return;
    }
    InsertSwallow({mActions.get(), ResolvePosition(position)}, actions, focusMode, undoTitle);
}

void ActionViewListController::InsertSwallow(const Place& place, HActionList& actions, int32_t focusMode,
                                             const QString& undoTitle)
{
    if (!mActions || !place.list)
    {
        QVAssertFailed("i_actionList");
        return;
    }
    int64_t at = std::clamp<int64_t>(place.index, 0, place.list->Count());
    const bool animate = Visible() && (place.list != mActions.get() || at < mActions->Count());
    MMacroInsertion::Start();
    std::vector<HBaseAction*> moved;
    moved.reserve(size_t(actions.Count()));
    while (!actions.IsEmpty())
    {
        std::unique_ptr<HBaseAction> action = actions.ExtractAndRemoveAction(0);
        moved.push_back(action.get());
        place.list->InsertActionAt(at++, std::move(action));
    }
    MMacroInsertion::Finish(moved);
    const auto leaving = SyncRows();
    QList<ViewListItem*> select;
    std::unordered_set<int64_t> uids;
    for (const HBaseAction* action : moved)
        uids.insert(action->GetActionUID());
    for (const auto& row : mRows)
        if (const HBaseAction* action = row->safeMacroAction(); action && uids.count(action->GetActionUID()))
            select.append(row->view());
    swishActions(animate, select, focusMode, undoTitle);
}

void ActionViewListController::importSwallowActions(HActionList& actions, int64_t position)
{
    addSwallowActions(actions, kActionListFocusDetailIfSafe, position, QStringLiteral("Import Actions"));
}

void ActionViewListController::pasteSwallowActions(HActionList& actions, int64_t position)
{
    addSwallowActions(actions, kActionListFocusDetailIfSafe, position, QStringLiteral("Paste Actions"));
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
    addSwallowActions(copies, kActionListFocusDetail, position, QStringLiteral("Add New Action"));
}

// ---- Replacing, deleting, reordering ----

void ActionViewListController::replaceActionControllers(const std::vector<ActionViewListItemController*>& rows,
                                                        HActionList* actions, const QString& undoTitle)
{
    if (!mList || !mActions)
        return;
    QList<ViewListItem*> views;
    for (ActionViewListItemController* row : rows)
        if (row && row->view())
            views.append(row->view());
    ViewListItem* following = mList->selectViewForDeletingViews(views);
    const ActionViewListItemController* followingRow = controllerForView(following);
    const int64_t followingUID =
        followingRow && followingRow->safeMacroAction() ? followingRow->safeMacroAction()->GetActionUID() : 0;
    for (ActionViewListItemController* row : rows)
    {
        int64_t index = -1;
        HActionList* list = row ? ListHolding(row->safeMacroAction(), &index) : nullptr;
        if (!list || indexOfController(row) < 0)
        {
            QVAssertFailed("index != NSNotFound");
            continue;
        }
        list->RemoveActionAtIndex(index);
        row->clearMacroAction();
    }
    if (actions && !actions->IsEmpty())
    {
        const auto leaving = SyncRows();
        int64_t position = kActionListInsertAtEnd;
        if (ViewListItem* view = RowViewOfUID(followingUID))
            position = TopLevelIndexOf(controllerForView(view));
        if (QVWindow* window = mList->qvWindow())
            window->makeFirstResponder(mList);
        addSwallowActions(*actions, kActionListFocusDetailIfSafe, position < 0 ? kActionListInsertAtEnd : position,
                          undoTitle);
        return;
    }
    const auto leaving = SyncRows();
    ViewListItem* select = RowViewOfUID(followingUID);
    swishActions(Visible(), select ? QList<ViewListItem*>{select} : QList<ViewListItem*>{}, kActionListFocusList,
                 undoTitle);
}

void ActionViewListController::deleteSelection()
{
    const std::vector<ActionViewListItemController*> selected = selectedControllers();
    if (!selected.empty())
        deleteActionControllers(selected, QStringLiteral("Delete Action"));
}

bool ActionViewListController::moveControllers(const std::vector<ActionViewListItemController*>& rows, int64_t target)
{
    HActionList* list = nullptr;
    bool moved = false;
    for (ActionViewListItemController* row : rows)
    {
        const HBaseAction* action = row ? row->safeMacroAction() : nullptr;
        if (!action)
            continue;
        int64_t i = -1;
        HActionList* holding = ListHolding(action, &i);
        if (!list)
            list = holding;
        if (!holding || holding != list)
        {
            QVAssertFailed("index != NSNotFound");
            continue;
        }
        if (i == target)
            ++target;
        else if (i == target - 1)
        {
        }
        else if (i < target - 1)
        {
            list->RelocateActionToIndex(i, target - 1);
            moved = true;
        }
        else
        {
            list->RelocateActionToIndex(i, target);
            ++target;
            moved = true;
        }
    }
    return moved;
}

namespace
{
// The smallest and largest index of the rows' actions in the list that holds the first of them.
std::pair<int64_t, int64_t> IndexRange(const std::vector<ActionViewListItemController*>& rows,
                                       const std::function<HActionList*(const HBaseAction*, int64_t*)>& holding,
                                       int64_t& count)
{
    int64_t first = -1;
    int64_t last = -1;
    const HActionList* list = nullptr;
    for (const ActionViewListItemController* row : rows)
    {
        int64_t index = -1;
        const HActionList* at = row ? holding(row->safeMacroAction(), &index) : nullptr;
        if (!at || (list && at != list))
            continue;
        list = at;
        first = first < 0 ? index : std::min(first, index);
        last = std::max(last, index);
    }
    count = list ? list->Count() : 0;
    return {first, last};
}
} // namespace

void ActionViewListController::moveActionsUp(const std::vector<ActionViewListItemController*>& rows)
{
    QVAssertText(!rows.empty() && mActions && !mActions->IsEmpty(), "!IsEmpty( controllers ) && !IsEmpty( i_actionList )");
    int64_t count = 0;
    const auto [first, last] = IndexRange(
        rows, [this](const HBaseAction* action, int64_t* index) { return ListHolding(action, index); }, count);
    if (first <= 0)
    {
        QVAssertText(false, "first > 0");
        return;
    }
    if (moveControllers(rows, first - 1))
    {
        QList<ViewListItem*> select;
        for (ActionViewListItemController* row : rows)
            if (row->view())
                select.append(row->view());
        swishActions(Visible(), select, kActionListFocusList, QStringLiteral("Move Action Up"));
    }
}

void ActionViewListController::moveActionsDown(const std::vector<ActionViewListItemController*>& rows)
{
    QVAssertText(!rows.empty() && mActions && !mActions->IsEmpty(), "!IsEmpty( controllers ) && !IsEmpty( i_actionList )");
    int64_t count = 0;
    const auto [first, last] = IndexRange(
        rows, [this](const HBaseAction* action, int64_t* index) { return ListHolding(action, index); }, count);
    if (last < 0 || last >= count - 1)
    {
        QVAssertText(false, "last < count - 1");
        return;
    }
    if (moveControllers(rows, last + 2))
    {
        QList<ViewListItem*> select;
        for (ActionViewListItemController* row : rows)
            if (row->view())
                select.append(row->view());
        swishActions(Visible(), select, kActionListFocusList, QStringLiteral("Move Action Down"));
    }
}

// ---- Recording ----

void ActionViewListController::addRecordedAction(std::unique_ptr<HBaseAction> action)
{
    if (!action || !mActions)
        return;
    const double now = Platform::Clock::Get().EventTime();
    const auto recent = [now](const std::optional<double>& at) { return at && now - *at < kRecordedClickWindow; };
    QVLog("Recording", "addRecordedAction %@ (%lld) (time is %@)", action->GetActionTitle(),
          qint64(action->GetActionUID()), now);
    if (!mActions->IsEmpty() && recent(i_lastRecordedInstegatedActionTime) && action->IsClickAction())
    {
        QVLog("Recording", "addRecordedAction ignoring this click");
        return;
    }
    if (recent(i_lastRecordedClickActionTime) && !mActions->IsEmpty() && action->CanBeInstigatedByClickAction())
    {
        const int64_t last = mActions->Count() - 1;
        const bool lastIsClick = mActions->GetAction(last)->IsClickAction();
        QVAssertText(lastIsClick, "lastAction->IsClickAction()");
        if (lastIsClick)
        {
            QVLog("Recording", "RemoveActionAtIndex %ld (controllers are %@)", qint64(last), qint64(mRows.size()));
            mActions->RemoveActionAtIndex(last);
            const auto leaving = SyncRows();
            swishActions(false, {}, kActionListFocusList, QStringLiteral("Remove Mouse Recorded Action"));
        }
    }
    std::unique_ptr<HBaseAction> merged =
        mActions->IsEmpty() ? nullptr : mActions->GetAction(mActions->Count() - 1)->Merge(*action);
    if (merged)
    {
        MMacroInsertion::Start();
        MMacroInsertion::Finish(std::vector<HBaseAction*>{merged.get()});
        const int64_t last = mActions->Count() - 1;
        const HBaseAction* old = mActions->GetAction(last);
        QVLog("Recording", "replaceAction is %@ (%lld)", merged->GetActionTitle(), qint64(merged->GetActionUID()));
        QVLog("Recording", "lastAction is %@ (%lld)", old->GetActionTitle(), qint64(old->GetActionUID()));
        HBaseAction* placed = merged.get();
        mActions->SetActionAtIndex(last, std::move(merged));
        QVLog("Recording", "replaceAction now is %@ (%lld)", placed->GetActionTitle(), qint64(placed->GetActionUID()));
        const auto leaving = SyncRows();
        ViewListItem* row = RowViewOfUID(placed->GetActionUID());
        QVAssertText(row != nullptr, "newController");
        swishActions(false, row ? QList<ViewListItem*>{row} : QList<ViewListItem*>{}, kActionListFocusList,
                     QStringLiteral("Add Recorded Action"));
    }
    else
    {
        QVLog("Recording", "add %@", action->GetActionTitle());
        HActionList single;
        single.AppendAction(std::move(action));
        addSwallowActions(single, kActionListFocusDetailIfSafe, kActionListInsertAtEnd,
                          QStringLiteral("Add Recorded Action"));
    }
    i_lastRecordedClickActionTime.reset();
    i_lastRecordedInstegatedActionTime.reset();
    if (mActions->IsEmpty())
        return;
    const HBaseAction* last = mActions->GetAction(mActions->Count() - 1);
    if (last->IsClickAction())
    {
        i_lastRecordedClickActionTime = now;
        QVLog("Recording", "last recorded click action at %@", now);
    }
    else if (last->CanBeInstigatedByClickAction())
    {
        i_lastRecordedInstegatedActionTime = now;
        QVLog("Recording", "last recorded non click action at %@", now);
    }
}

// ---- Enabling ----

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
        const int64_t index = indexOfController(row);
        QVAssertMessage(index >= 0, "index");
        if (mSource && index >= 0)
            mSource->actionViewListChangedActionAtIndex(this, index, QStringLiteral("Action Enable Change"));
    }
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

void ActionViewListController::actionDidChange(ActionViewListItemController* row, const QString& undoTitle)
{
    const int64_t index = indexOfController(row);
    QVAssertText(index >= 0, "index != NSNotFound");
    if (index < 0)
        return;
    if (mSource)
        mSource->actionViewListChangedActionAtIndex(this, index, undoTitle);
    // The nested actions of a container show as rows of this list: they come and go with it.
    if (const HBaseAction* action = row->safeMacroAction(); action && showsNestedActionsOf(*action))
        Relayout(false, std::nullopt);
}

// ---- Selection and disclosure ----

QList<int64_t> ActionViewListController::selectedActionUIDs() const
{
    QList<int64_t> uids;
    for (const ActionViewListItemController* row : selectedControllers())
        if (const HBaseAction* action = row->safeMacroAction())
            uids.append(action->GetActionUID());
    return uids;
}

bool ActionViewListController::selectActionsWithUIDs(const QList<int64_t>& uids)
{
    if (!mList || !mActions)
        return false;
    // A container may have been disclosed since the rows were last matched: they show first.
    Relayout(false, std::nullopt);
    QList<ViewListItem*> select;
    bool all = true;
    for (const int64_t uid : uids)
    {
        ViewListItem* row = RowViewOfUID(uid);
        all = all && row;
        if (row)
            select.append(row);
    }
    mList->setSelectedViews(select);
    return all;
}

void ActionViewListController::selectAction(const HBaseAction* action)
{
    if (!mList || !mActions || !action)
        return;
    // Open the containers from the outside in; each shows its nested rows in this list.
    bool opened = false;
    for (int guard = 0; guard < 64 && !RowViewOfUID(action->GetActionUID()); ++guard)
    {
        HBaseAction* container = nullptr;
        for (const auto& row : mRows)
            if (HBaseAction* shown = row->safeMacroAction();
                shown && !row->disclosed() && shown != action && showsNestedActionsOf(*shown))
            {
                bool holds = false;
                for (const std::shared_ptr<HActionList>& nested : ActionRowShownLists(*shown, true))
                    holds = holds || IndexIn(*nested, action) >= 0 || nested->ContainsNestedAction(action);
                if (holds)
                {
                    container = shown;
                    DiscloseListsLeadingTo(*shown, action);
                    row->setDisclosed(true, false, false);
                    if (!row->disclosed())
                        container = nullptr;
                    break;
                }
            }
        if (!container)
        {
            // A container already open with the list leading on closed: open that list.
            for (const auto& row : mRows)
                if (HBaseAction* shown = row->safeMacroAction(); shown && row->disclosed())
                    DiscloseListsLeadingTo(*shown, action);
        }
        Relayout(false, std::nullopt);
        opened = true;
        if (!container && !RowViewOfUID(action->GetActionUID()))
            break;
    }
    ViewListItem* row = RowViewOfUID(action->GetActionUID());
    if (!row)
        return;
    if (opened && mSource)
        mSource->actionViewListChange(this, QStringLiteral("Disclosure Change"));
    mList->setSingleSelectedView(row);
    mList->showViewListItem(row);
    if (QVWindow* window = mList->qvWindow())
        window->makeFirstResponder(mList);
}

int64_t ActionViewListController::setControllers(const std::vector<ActionViewListItemController*>& rows, bool disclosed)
{
    std::vector<ActionViewListItemController*> changing;
    for (ActionViewListItemController* row : rows)
        if (row && row->canDisclose() && row->disclosed() != disclosed)
            changing.push_back(row);
    if (changing.empty())
        return 0;
    for (ActionViewListItemController* row : changing)
        row->setDisclosed(disclosed, false, changing.size() == 1);
    Relayout(false, std::nullopt);
    if (mSource)
        mSource->actionViewListChange(this, QStringLiteral("Disclosure Change"));
    return int64_t(changing.size());
}

int64_t ActionViewListController::setAllDisclosedCount(bool disclosed)
{
    std::vector<ActionViewListItemController*> rows;
    if (mList)
        for (ViewListItem* view : mList->visibleSubviews())
            if (ActionViewListItemController* row = controllerForView(view))
                rows.push_back(row);
    return setControllers(rows, disclosed);
}

int64_t ActionViewListController::setSelectedDisclosed(bool disclosed)
{
    return setControllers(selectedControllers(), disclosed);
}

std::optional<bool> ActionViewListController::viewListDidKeyDown(const QVKeyEvent& event)
{
    const QString& characters = event.charactersIgnoringModifiers();
    // The editing keys of the list (Command is Ctrl here): the Edit menu offers none of them.
    if ((event.modifierFlags() & kDisclosureModifiers) == kCocoaCommand && characters.size() == 1 && mList)
        switch (characters[0].toLower().unicode())
        {
        case u'c':
            mList->copy(nullptr);
            return true;
        case u'x':
            mList->cut(nullptr);
            return true;
        case u'v':
            mList->paste(nullptr);
            return true;
        case u'd':
            mList->duplicate(nullptr);
            return true;
        default:
            break;
        }
    if (characters.size() != 1 || (characters[0] != kRightArrowCharacter && characters[0] != kLeftArrowCharacter))
        return false;
    const bool open = characters[0] == kRightArrowCharacter;
    const uint64_t modifiers = event.modifierFlags() & kDisclosureModifiers;
    if (modifiers == 0)
    {
        if (setSelectedDisclosed(open) == 0)
            XErrorBeep("No actions to (un)disclose");
        return true;
    }
    if (modifiers == kCocoaOption)
    {
        if (setAllDisclosedCount(open) == 0)
            XErrorBeep("No actions to (un)disclose all");
        return true;
    }
    return false;
}

// ---- Entering a nested list ----

QObject* ActionViewListController::enterActionFirstResponderForViewListItemController(ActionViewListItemController* row,
                                                                                      QWidget* responder)
{
    if (!row || !row->disclosed() || !row->actionDetailView())
        return nullptr;
    QVView* pane = row->actionDetailView();
    QVAssertText(qstrcmp(pane->metaObject()->className(), FlippedView::staticMetaObject.className()) == 0,
                 "[detailView class] == [FlippedView class]");
    std::vector<ViewList*> lists;
    const std::function<void(QWidget*)> collect = [&](QWidget* view) {
        for (QObject* child : view->children())
        {
            auto* widget = qobject_cast<QWidget*>(child);
            if (!widget)
                continue;
            if (auto* list = qobject_cast<ViewList*>(widget))
                lists.push_back(list);
            else if (const char* name = widget->metaObject()->className();
                     qstrcmp(name, QVView::staticMetaObject.className()) == 0 ||
                     qstrcmp(name, FlippedView::staticMetaObject.className()) == 0)
                collect(widget);
        }
    };
    collect(pane);
    const double below = responder ? responder->mapTo(pane, QPoint(0, responder->height())).y() : -1e9;
    ViewList* best = nullptr;
    double bestTop = 0;
    for (ViewList* list : lists)
    {
        const double top = list->mapTo(pane, QPoint(0, 0)).y();
        if (top > below && (!best || top < bestTop))
        {
            best = list;
            bestTop = top;
        }
    }
    return best;
}

QObject* ActionViewListController::enterActionFirstResponder() const
{
    QVWindow* window = mList ? mList->qvWindow() : nullptr;
    if (!window)
        return nullptr;
    QObject* first = qvr::realFirstResponder(window);
    if (first == mList)
    {
        ActionViewListItemController* row = controllerForView(mList->singleSelectedView());
        if (!row || !row->disclosed())
            return nullptr;
        if (ActionEditorPane* pane = row->pane())
            if (QObject* detail = pane->detailDisclosedFirstResponder())
                return detail;
        return enterActionFirstResponderForViewListItemController(row, nullptr);
    }
    for (QObject* at = first; at; at = at->parent())
        if (auto* item = qobject_cast<ViewListItem*>(at))
        {
            const auto controller = item->controller();
            return enterActionFirstResponderForViewListItemController(
                dynamic_cast<ActionViewListItemController*>(controller.get()), qobject_cast<QWidget*>(first));
        }
    return nullptr;
}

bool ActionViewListController::canEnterAction() const
{
    return enterActionFirstResponder() != nullptr;
}

void ActionViewListController::enterAction()
{
    QObject* target = enterActionFirstResponder();
    QVWindow* window = mList ? mList->qvWindow() : nullptr;
    if (!target || !window)
    {
        XErrorBeep("No child for enterAction");
        return;
    }
    window->makeFirstResponder(target);
    if (auto* list = qobject_cast<ViewList*>(target); list && list->countOfSelectedViews() == 0)
        if (ViewListItem* first = list->firstViewAllowingHidden(false))
            list->setSingleSelectedView(first);
}

// ---- Queries ----

bool ActionViewListController::isLastFunctionalAction(const ActionViewListItemController* row) const
{
    int64_t index = -1;
    const HActionList* list = row ? ListHolding(row->safeMacroAction(), &index) : nullptr;
    if (!list)
        return false;
    for (int64_t i = index + 1; i < list->Count(); ++i)
        if (const HBaseAction* later = list->GetAction(i);
            later && later->IsActive() && later->GetActionType() != HActionType::Comment)
            return true;
    return false;
}

bool ActionViewListController::isRootController() const
{
    if (MacrosWindowController* window = parentEditorWindow())
        return window->rootActionViewListController() == this;
    return mRoot;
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

ActionViewListItemController* ActionViewListController::ourParentActionViewListItemController() const
{
    for (QObject* at = mList ? mList->parent() : nullptr; at; at = at->parent())
        if (auto* item = qobject_cast<ActionViewListItem*>(at))
        {
            const auto controller = item->controller();
            return dynamic_cast<ActionViewListItemController*>(controller.get());
        }
    return nullptr;
}

MacrosWindowController* ActionViewListController::parentEditorWindow() const
{
    return mSource ? mSource->actionViewListParentEditorWindow(const_cast<ActionViewListController*>(this)) : nullptr;
}

// ---- Width ----

bool ActionViewListController::shouldAdjustForSuperviewFrameSize() const
{
    return mList && !(mList->autoresizingMask() & QVView::WidthSizable);
}

void ActionViewListController::observeSuperview()
{
    if (!mSuperviewWatcher)
        mSuperviewWatcher = std::make_unique<SuperviewWatcher>(this);
    if (i_observingSuperview)
        i_observingSuperview->removeEventFilter(mSuperviewWatcher.get());
    i_observingSuperview = mList ? mList->parentWidget() : nullptr;
    if (i_observingSuperview)
        i_observingSuperview->installEventFilter(mSuperviewWatcher.get());
}

void ActionViewListController::adjustForSuperviewFrameSize()
{
    QWidget* superview = mList ? mList->parentWidget() : nullptr;
    if (!superview)
        return;
    if (RyViewAnimation::animationInProgress())
    {
        if (!std::exchange(mWaitingForAnimation, true))
        {
            if (!mSuperviewWatcher)
                mSuperviewWatcher = std::make_unique<SuperviewWatcher>(this);
            XNotificationCenter::AddApplicationInternalObserver(
                mSuperviewWatcher.get(), [this](const XNotification&) { doRyViewAnimationFinished(); },
                QString::fromLatin1(kRyViewAnimationFinishedNotification));
        }
        return;
    }
    const double width = superview->width();
    const QRectF frame = mList->frame();
    if (width > 444)
        mList->setFrame(QRectF(20, frame.y(), width - 40, frame.height()));
    else
        mList->setFrame(QRectF(std::round((width - 404 + 0.5) * 0.5), frame.y(), 404, frame.height()));
}

void ActionViewListController::doRyViewAnimationFinished()
{
    mWaitingForAnimation = false;
    XNotificationCenter::RemoveApplicationInternalObserver(mSuperviewWatcher.get());
    adjustForSuperviewFrameSize();
}
