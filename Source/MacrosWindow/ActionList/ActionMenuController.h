// The delegate and the commands of the gear and contextual menus of action rows. Each menu is
// rebuilt as it opens for the rows it applies to (the gear's row alone; for a contextual click
// the selection when the clicked row is selected, else that row), with every item's title,
// enabled state and check state set from those rows' actions; a disabled item is hidden. The
// menu refers to its rows and list weakly, so it never keeps a deleted row alive, and forgets the
// rows a second after it closes. One controller serves the whole process. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>

#include "HIFramework/QVMenu.h"

class ActionViewListController;
class ActionViewListItemController;
class HBaseAction;
class QVMenuItem;

// What a menu addresses: attached to the menu as a child object.
class ActionMenuTags : public QObject
{
    Q_OBJECT
public:
    explicit ActionMenuTags(QVMenu* menu) : QObject(menu) {}
    static ActionMenuTags* Of(const QVMenu* menu);

    std::weak_ptr<ActionViewListItemController> row;
    ActionViewListController* list = nullptr; // checked with ActionViewListController::IsAlive
    std::vector<std::weak_ptr<ActionViewListItemController>> rows;
    bool isGearMenu = false;
    bool isContextualMenu = false;
};

// The notes of several actions: whether they disagree.
struct ConflictingNotesInfo
{
    bool anyNotes = false;
    std::optional<QString> notes;
    bool conflicting = false;
    void AddAction(const HBaseAction* action);
};

class ActionMenuController : public QObject, public QVMenuDelegate
{
    Q_OBJECT
public:
    static ActionMenuController* sharedActionMenuController();

    void actionViewListItemControllerSetGearMenuDelegate(ActionViewListItemController* row, QVMenu* menu);
    void actionViewListItemControllerSetContextualMenuDelegate(ActionViewListItemController* row, QVMenu* menu);

    // ---- QVMenuDelegate ----
    void menuNeedsUpdate(QVMenu* menu) override;
    void menuDidClose(QVMenu* menu) override;

    // Fills `menu` (after its kept first items) for `rows` of `list`.
    void updateActionMenu(QVMenu* menu, ActionViewListController* list,
                          const std::vector<ActionViewListItemController*>& rows);

    // ---- Commands (the sender is the chosen item) ----
    Q_INVOKABLE void doTryActionsNow(QObject* sender);
    Q_INVOKABLE void doAlternateToTryActionNow(QObject* sender);
    Q_INVOKABLE void doEnableActionNow(QObject* sender);
    Q_INVOKABLE void doDisableActionNow(QObject* sender);
    Q_INVOKABLE void doTimeoutAbortsMacro(QObject* sender);
    Q_INVOKABLE void doNotifyOnTimeout(QObject* sender);
    Q_INVOKABLE void doFailureAbortsMacro(QObject* sender);
    Q_INVOKABLE void doNotifyOnFailureMacro(QObject* sender);
    Q_INVOKABLE void doRenameAction(QObject* sender);
    Q_INVOKABLE void doCopyAsXML(QObject* sender);
    Q_INVOKABLE void doPasteActionAbove(QObject* sender);
    Q_INVOKABLE void doPasteActionBelow(QObject* sender);
    Q_INVOKABLE void doPasteActionReplacing(QObject* sender);
    Q_INVOKABLE void doDuplicateAction(QObject* sender);
    Q_INVOKABLE void doMoveActionsUp(QObject* sender);
    Q_INVOKABLE void doMoveActionsDown(QObject* sender);
    Q_INVOKABLE void doAddToFavorites(QObject* sender);
    Q_INVOKABLE void doDegroup(QObject* sender);
    Q_INVOKABLE void doExpand(QObject* sender);
    Q_INVOKABLE void doCollapse(QObject* sender);

private:
    void TagRowMenu(ActionViewListItemController* row, QVMenu* menu, bool gear);
    // The chosen item's menu's tags, or null (asserted).
    static ActionMenuTags* TagsOfSender(QObject* sender);
    // The rows of the menu that still exist, in order.
    static std::vector<ActionViewListItemController*> LiveRows(const ActionMenuTags* tags);
    // The menu's list, when it still exists.
    static ActionViewListController* LiveList(const ActionMenuTags* tags);
    // Runs `change` on each live row's action and has that row commit it under `undoTitle`.
    void performMenu(QObject* sender, const QString& undoTitle, const std::function<void(HBaseAction&)>& change);
    static ActionViewListItemController* SingleRow(QObject* sender);
    void pasteMenu(QObject* sender, int where);
};
