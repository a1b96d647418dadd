#include "MacrosWindow/ActionList/ActionMenuController.h"


#include "ActionEditors/ActionEditorPane.h"
#include "Actions/Framework/ActionPlists.h"
#include "Actions/Framework/HActionList.h"
#include "Actions/Framework/HBaseAction.h"
#include "HIFramework/QVMenuItem.h"
#include "MFramework/XClipboardDataSet.h"
#include "MFramework/XClipboardHistory.h"
#include "MacrosWindow/ActionList/ActionViewListController.h"
#include "MacrosWindow/ActionList/ActionViewListItemController.h"
#include "Platform/Clock.h"
#include "Platform/QVFormat.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVDisplayText.h"
#include "Views/ViewList.h"
#include "XCAF/XErrorHandler.h"

ActionMenuTags* ActionMenuTags::Of(const QVMenu* menu)
{
    return menu ? menu->findChild<ActionMenuTags*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void ConflictingNotesInfo::AddAction(const HBaseAction* action)
{
    if (!action)
        return;
    const QString text = action->GetActionNotes();
    const std::optional<QString> these = text.isNull() ? std::nullopt : std::optional<QString>(text);
    if (!anyNotes)
    {
        anyNotes = true;
        notes = these;
        return;
    }
    if (notes.has_value() != these.has_value() || (notes && *notes != *these))
        conflicting = true;
}

ActionMenuController* ActionMenuController::sharedActionMenuController()
{
    static ActionMenuController* shared = new ActionMenuController;
    return shared;
}

namespace
{
ActionMenuTags* EnsureTags(QVMenu* menu)
{
    ActionMenuTags* tags = ActionMenuTags::Of(menu);
    return tags ? tags : new ActionMenuTags(menu);
}

// The rows a contextual click on `row` addresses: the selection when the row is selected.
std::vector<ActionViewListItemController*> ContextualRows(ActionViewListItemController* row)
{
    std::vector<ActionViewListItemController*> rows;
    ActionViewListItem* view = row->actionViewListItem();
    ViewList* list = view ? view->viewList() : nullptr;
    if (!list)
        return {row};
    for (const auto& each : list->controllersForContextualMenuClickOnView(view))
        if (auto* found = dynamic_cast<ActionViewListItemController*>(each.get()))
            rows.push_back(found);
    if (rows.empty())
        rows.push_back(row);
    return rows;
}

constexpr int kMixed = -1;
} // namespace

void ActionMenuController::TagRowMenu(ActionViewListItemController* row, QVMenu* menu, bool gear)
{
    ActionMenuTags* tags = EnsureTags(menu);
    tags->row = row->weak_from_this();
    (gear ? tags->isGearMenu : tags->isContextualMenu) = true;
    menu->setDelegate(this);
}

void ActionMenuController::actionViewListItemControllerSetGearMenuDelegate(ActionViewListItemController* row,
                                                                           QVMenu* menu)
{
    TagRowMenu(row, menu, true);
}

void ActionMenuController::actionViewListItemControllerSetContextualMenuDelegate(ActionViewListItemController* row,
                                                                                 QVMenu* menu)
{
    TagRowMenu(row, menu, false);
}

void ActionMenuController::menuNeedsUpdate(QVMenu* menu)
{
    ActionMenuTags* tags = ActionMenuTags::Of(menu);
    if (!tags || (!tags->isGearMenu && !tags->isContextualMenu))
    {
        XErrorHandler::LogFormatted("display", QStringLiteral("ActionMenuController menuNeedsUpdate for unknown menu %1")
                                                   .arg(menu ? menu->title() : QString()));
        return;
    }
    const std::shared_ptr<ActionViewListItemController> row = tags->row.lock();
    QVAssertText(row != nullptr, "controller");
    // The gear keeps its first item: the face of the pull-down.
    const QList<QVMenuItem*> items = menu->items();
    for (qsizetype i = tags->isGearMenu ? 1 : 0; i < items.size(); ++i)
        menu->removeItem(items[i]);
    std::vector<ActionViewListItemController*> rows;
    if (row)
        rows = tags->isContextualMenu ? ContextualRows(row.get()) : std::vector<ActionViewListItemController*>{row.get()};
    updateActionMenu(menu, row ? row->actionViewListController() : nullptr, rows);
}

void ActionMenuController::menuDidClose(QVMenu* menu)
{
    // A chosen item's command runs after the menu closed and still finds the rows.
    if (ActionMenuTags* tags = ActionMenuTags::Of(menu))
    {
        const QPointer<ActionMenuTags> weak(tags);
        Platform::Clock::Get().After(1.0, [weak] {
            if (weak)
                weak->rows.clear();
        });
    }
}

void ActionMenuController::updateActionMenu(QVMenu* menu, ActionViewListController* list,
                                            const std::vector<ActionViewListItemController*>& rows)
{
    ActionMenuTags* tags = EnsureTags(menu);
    menu->setAutoenablesItems(false);
    tags->list = list;
    tags->rows.clear();
    for (ActionViewListItemController* row : rows)
        tags->rows.push_back(row->weak_from_this());

    int32_t count = 0;
    bool anyActive = false, anyInactive = false;
    bool allTimeOut = true, allCanFail = true;
    bool anyAborts = false, anyNotAborts = false, anyNotify = false, anyNotNotify = false;
    bool anyStop = false, anyNotStop = false, anyNotifyFail = false, anyNotNotifyFail = false;
    bool anyDisclosed = false, anyCollapsed = false;
    ActionViewListItemController* last = nullptr;
    for (ActionViewListItemController* row : rows)
    {
        if (row->canDisclose())
            (row->disclosed() ? anyDisclosed : anyCollapsed) = true;
        const HBaseAction* action = row->safeMacroAction();
        if (!action)
            continue;
        ++count;
        last = row;
        (action->IsActive() ? anyActive : anyInactive) = true;
        if (action->HasTimeOut())
        {
            (action->TimeOutAbortsMacro() ? anyAborts : anyNotAborts) = true;
            (action->NotifyOnTimeOut() ? anyNotify : anyNotNotify) = true;
        }
        else
            allTimeOut = false;
        if (action->ActionCanFail())
        {
            (action->EffectiveStopOnFailure() ? anyStop : anyNotStop) = true;
            (action->NotifyOnFailure() ? anyNotifyFail : anyNotNotifyFail) = true;
        }
        else
            allCanFail = false;
    }
    const bool haveActions = count > 0;
    bool canMoveUp = false, canMoveDown = false;
    if (haveActions && list && list->actionsViewList())
    {
        const QList<ViewListItem*> visible = list->actionsViewList()->visibleSubviews();
        const auto among = [&](ViewListItem* view) {
            for (ActionViewListItemController* row : rows)
                if (row->actionViewListItem() == view)
                    return true;
            return false;
        };
        if (!visible.isEmpty())
        {
            canMoveUp = !among(visible.first());
            canMoveDown = !among(visible.last());
        }
    }

    // In these menus an item that cannot be chosen is not shown.
    const auto add = [&](const QString& title, const QByteArray& action, bool enabled) {
        QVMenuItem* item = menu->addItemWithTitle(title, action);
        item->setTarget(this);
        item->setEnabled(enabled);
        item->setVisible(enabled);
        return item;
    };
    const auto flag = [&](const QString& title, const QByteArray& action, bool enabled, bool any, bool anyNot) {
        QVMenuItem* item = add(title, action, enabled && (any || anyNot));
        if (any && anyNot)
        {
            item->setState(kMixed);
            item->setRepresentedObject(1);
        }
        else
        {
            item->setState(any ? 1 : 0);
            item->setRepresentedObject(any ? 0 : 1);
        }
    };

    // Try: a row whose editor builds a copy of its own offers that under the editor's name.
    const std::optional<QString> alternate =
        count == 1 && last->pane() ? last->pane()->alternateToTryButtonName() : std::nullopt;
    if (alternate)
        add(*alternate, "doAlternateToTryActionNow:", true);
    else if (count > 1)
        add(QVFormat(qvr::localized(anyActive ? QStringLiteral("qvTryNMenu") : QStringLiteral("qvTryNMenuDisabled")),
                     static_cast<unsigned long>(count)),
            "doTryActionsNow:", anyActive);
    else
        add(qvr::localized(anyActive ? QStringLiteral("qvTryMenu") : QStringLiteral("qvTryMenuDisabled")),
            "doTryActionsNow:", anyActive);
    if (!haveActions)
        add(qvr::localized(QStringLiteral("qvEnableContextualMenu")), "doEnableActionNow:", false);
    else if (anyInactive)
        add(qvr::stringWithNumber(count, QStringLiteral("qvEnable1Action"), QStringLiteral("qvEnableNActions")),
            "doEnableActionNow:", true);
    else
        add(qvr::stringWithNumber(count, QStringLiteral("qvDisable1Action"), QStringLiteral("qvDisableNActions")),
            "doDisableActionNow:", true);
    menu->addItem(QVMenuItem::separatorItem(menu));
    flag(QStringLiteral("Timeout Aborts Macro"), "doTimeoutAbortsMacro:", haveActions && allTimeOut, anyAborts,
         anyNotAborts);
    flag(QStringLiteral("Notify on Timeout"), "doNotifyOnTimeout:", haveActions && allTimeOut, anyNotify,
         anyNotNotify);
    flag(QStringLiteral("Failure Aborts Macro"), "doFailureAbortsMacro:", haveActions && allCanFail, anyStop,
         anyNotStop);
    flag(QStringLiteral("Notify on Failure"), "doNotifyOnFailureMacro:", haveActions && allCanFail, anyNotifyFail,
         anyNotNotifyFail);
    menu->addItem(QVMenuItem::separatorItem(menu));
    add(QStringLiteral("Rename…"), "doRenameAction:", count == 1);
    add(QStringLiteral("Copy as XML"), "doCopyAsXML:", haveActions);
    const bool canPaste = list && ActionPlists::PasteboardHasActions();
    add(QStringLiteral("Paste Action Above"), "doPasteActionAbove:", canPaste);
    add(QStringLiteral("Paste Action Below"), "doPasteActionBelow:", canPaste);
    add(QStringLiteral("Paste Action Replacing"), "doPasteActionReplacing:", canPaste && haveActions);
    add(QStringLiteral("Duplicate"), "doDuplicateAction:", haveActions);
    add(QStringLiteral("Move Up"), "doMoveActionsUp:", canMoveUp);
    add(QStringLiteral("Move Down"), "doMoveActionsDown:", canMoveDown);
    menu->addItem(QVMenuItem::separatorItem(menu));
    add(QStringLiteral("Add to Favorites…"), "doAddToFavorites:", haveActions);
    add(QStringLiteral("Degroup"), "doDegroup:", haveActions && list && !list->isRootController());
    add(QStringLiteral("Expand"), "doExpand:", anyCollapsed);
    add(QStringLiteral("Collapse"), "doCollapse:", anyDisclosed);
    // The row's own items, for one row only.
    if (count == 1 && last->pane())
    {
        const std::vector<QVMenuItem*> extras = last->pane()->actionMenuExtraItemsJustGear(false);
        if (!extras.empty())
            menu->addItem(QVMenuItem::separatorItem(menu));
        for (QVMenuItem* extra : extras)
            menu->addItem(extra);
    }
}

// ---- Commands ----

ActionMenuTags* ActionMenuController::TagsOfSender(QObject* sender)
{
    auto* item = qobject_cast<QVMenuItem*>(sender);
    QVAssertText(item != nullptr, "[sender isKindOfClass:[NSMenuItem class]]");
    ActionMenuTags* tags = item ? ActionMenuTags::Of(item->menu()) : nullptr;
    QVAssertText(tags != nullptr, "menu");
    return tags;
}

std::vector<ActionViewListItemController*> ActionMenuController::LiveRows(const ActionMenuTags* tags)
{
    std::vector<ActionViewListItemController*> rows;
    if (tags)
        for (const auto& weak : tags->rows)
            if (const auto row = weak.lock())
                rows.push_back(row.get());
    return rows;
}

ActionViewListController* ActionMenuController::LiveList(const ActionMenuTags* tags)
{
    return tags && ActionViewListController::IsAlive(tags->list) ? tags->list : nullptr;
}

void ActionMenuController::performMenu(QObject* sender, const QString& undoTitle,
                                       const std::function<void(HBaseAction&)>& change)
{
    const ActionMenuTags* tags = TagsOfSender(sender);
    // Rows are handled one at a time: each commits its own change under the same title.
    for (ActionViewListItemController* row : LiveRows(tags))
    {
        HBaseAction* action = row->safeMacroAction();
        QVAssertText(action != nullptr, "macroAction");
        if (!action)
            continue;
        change(*action);
        if (!undoTitle.isNull())
        {
            row->doUpdateEnableDisplay();
            row->madeChange(undoTitle);
        }
    }
}

ActionViewListItemController* ActionMenuController::SingleRow(QObject* sender)
{
    const std::vector<ActionViewListItemController*> rows = LiveRows(TagsOfSender(sender));
    QVAssertText(rows.size() == 1, "controllers.count == 1");
    return rows.size() == 1 && rows.front()->safeMacroAction() ? rows.front() : nullptr;
}

void ActionMenuController::doTryActionsNow(QObject* sender)
{
    // Copies only: nothing of the macro changes.
    HActionList trying;
    performMenu(sender, QString(), [&](HBaseAction& action) { trying.AppendAction(action.Clone()); });
    if (!trying.IsEmpty())
        trying.TryActions();
}

void ActionMenuController::doAlternateToTryActionNow(QObject* sender)
{
    if (ActionViewListItemController* row = SingleRow(sender))
        if (ActionEditorPane* pane = row->pane())
            if (const std::unique_ptr<HBaseAction> copy = pane->copyActionToTry())
                HActionList::TryAction(*copy);
}

void ActionMenuController::doEnableActionNow(QObject* sender)
{
    performMenu(sender, QStringLiteral("Enable Actions"), [](HBaseAction& action) { action.SetIsActive(true); });
}

void ActionMenuController::doDisableActionNow(QObject* sender)
{
    performMenu(sender, QStringLiteral("Disable Actions"), [](HBaseAction& action) { action.SetIsActive(false); });
}

namespace
{
bool ItemValue(QObject* sender)
{
    auto* item = qobject_cast<QVMenuItem*>(sender);
    return item && item->representedObject().toInt() != 0;
}
} // namespace

void ActionMenuController::doTimeoutAbortsMacro(QObject* sender)
{
    const bool value = ItemValue(sender);
    performMenu(sender, QStringLiteral("Timeout Abort Change"),
                [value](HBaseAction& action) { action.SetTimeOutAbortsMacro(value); });
}

void ActionMenuController::doNotifyOnTimeout(QObject* sender)
{
    const bool value = ItemValue(sender);
    performMenu(sender, QStringLiteral("Notify on Timeout Change"),
                [value](HBaseAction& action) { action.SetNotifyOnTimeOut(value); });
}

void ActionMenuController::doFailureAbortsMacro(QObject* sender)
{
    // An explicit value: the action no longer follows its type's default.
    const bool value = ItemValue(sender);
    performMenu(sender, QStringLiteral("Abort on Failure Change"),
                [value](HBaseAction& action) { action.SetStopOnFailure(value ? 1 : 0); });
}

void ActionMenuController::doNotifyOnFailureMacro(QObject* sender)
{
    const bool value = ItemValue(sender);
    performMenu(sender, QStringLiteral("Notify on Failure Change"),
                [value](HBaseAction& action) { action.SetNotifyOnFailure(value); });
}

void ActionMenuController::doRenameAction(QObject* sender)
{
    if (ActionViewListItemController* row = SingleRow(sender))
        row->doRename();
}

void ActionMenuController::doCopyAsXML(QObject* sender)
{
    const std::vector<ActionViewListItemController*> rows = LiveRows(TagsOfSender(sender));
    QVAssertText(!rows.empty(), "items.count > 0");
    if (rows.empty())
        return;
    XClipboardHistory::PlaceInClipboard(
        XClipboardDataSet::MakeShared(ActionViewListController::actionsAsXMLForControllers(rows)), false);
}

void ActionMenuController::pasteMenu(QObject* sender, int where)
{
    const ActionMenuTags* tags = TagsOfSender(sender);
    if (ActionViewListController* list = LiveList(tags))
        list->pasteWhere(where, LiveRows(tags));
}

void ActionMenuController::doPasteActionAbove(QObject* sender) { pasteMenu(sender, 0); }
void ActionMenuController::doPasteActionBelow(QObject* sender) { pasteMenu(sender, 1); }
void ActionMenuController::doPasteActionReplacing(QObject* sender) { pasteMenu(sender, 2); }

namespace
{
// The menu's list and live rows, when both are there.
bool ListAndRows(const ActionMenuTags* tags, ActionViewListController*& list,
                 std::vector<ActionViewListItemController*>& rows, ActionViewListController* live)
{
    list = live;
    if (tags)
        for (const auto& weak : tags->rows)
            if (const auto row = weak.lock())
                rows.push_back(row.get());
    QVAssertText(!rows.empty(), "controllers.count > 0");
    return list && !rows.empty();
}
} // namespace

#define QV_LIST_COMMAND(name, call)                                                                                    \
    void ActionMenuController::name(QObject* sender)                                                                   \
    {                                                                                                                  \
        const ActionMenuTags* tags = TagsOfSender(sender);                                                             \
        ActionViewListController* list = nullptr;                                                                      \
        std::vector<ActionViewListItemController*> rows;                                                               \
        if (ListAndRows(tags, list, rows, LiveList(tags)))                                                             \
            list->call;                                                                                                \
    }
QV_LIST_COMMAND(doDuplicateAction, duplicateControllers(rows))
QV_LIST_COMMAND(doMoveActionsUp, moveActionsUp(rows))
QV_LIST_COMMAND(doMoveActionsDown, moveActionsDown(rows))
QV_LIST_COMMAND(doAddToFavorites, addToFavorites(rows))
QV_LIST_COMMAND(doDegroup, degroupControllers(rows))
QV_LIST_COMMAND(doExpand, setControllers(rows, true))
QV_LIST_COMMAND(doCollapse, setControllers(rows, false))
#undef QV_LIST_COMMAND
