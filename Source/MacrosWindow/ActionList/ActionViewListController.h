// The controller of one editable action list: it holds the list it edits (the one the macro owns),
// one row per shown action and the ViewList that shows them. The actions nested in a disclosed
// container show as indented rows of the same list, below the container's row.
//
// Every edit goes one way: the model list changes first, then one reconciliation matches the
// rows to the actions by UID (rows of actions still there stay, new actions get rows, rows of
// actions gone leave), reports one change with its undo title to the source and lays the list
// out once. An empty list shows its placeholder row instead. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>

#include "Actions/Framework/HBaseAction.h"
#include "MacrosWindow/ActionList/ActionViewListItemController.h"
#include "Platform/Pasteboard.h"
#include "Views/ViewList.h"
#include "Views/ViewListItem.h"
#include "Views/ViewListProtocol.h"

class ActionEmptyViewListDragTargetViewListItemController;
class ActionViewListController;
class HActionList;
class MacrosWindowController;
class QMimeData;
class QVKeyEvent;
class StringSearcher;

// Posted in this process whenever an action list sets its selection; the object is the list's
// ViewList.
inline const QString kActionViewListDidSetSelectionNotification = QStringLiteral("ActionViewListDidSetSelection");
// Posted in this process as an action list controller goes; the object is its ViewList.
inline const QString kActionViewListWillDeallocNotification = QStringLiteral("ActionViewListWillDealloc");
// Posted in this process when the placeholder of an empty action list is clicked; the object is
// the placeholder's row view.
inline const QString kActionEmptyViewListDragTargetClickNotification =
    QStringLiteral("ActionEmptyViewListDragTargetClick");

// The owner that commits what the list changed.
class ActionViewListSource
{
public:
    virtual ~ActionViewListSource() = default;
    // The list's structure or several rows changed; `undoTitle` names the change.
    virtual void actionViewListChange(ActionViewListController* list, const QString& undoTitle) = 0;
    // One action of the list changed in place; by default a change of the whole list.
    virtual void actionViewListChangedActionAtIndex(ActionViewListController* list, int64_t, const QString& undoTitle)
    {
        actionViewListChange(list, undoTitle);
    }
    // The editor window the list is in, or null.
    virtual MacrosWindowController* actionViewListParentEditorWindow(ActionViewListController*) { return nullptr; }
};

class ActionViewListController : public ActionViewListItemProtcol
{
public:
    // Insertion positions besides 0 … count (before the action of that index).
    static constexpr int64_t kActionListInsertAtEnd = -2;
    // After the last selected row; at the end when nothing is selected.
    static constexpr int64_t kActionListInsertAfterSelection = -3;
    // Before the first selected row; at the start when nothing is selected.
    static constexpr int64_t kActionListInsertBeforeSelection = -4;

    // Where the keyboard focus goes after an edit that selects rows.
    static constexpr int32_t kActionListFocusList = 0;
    // A single disclosed row gives focus to its pane's first control when the pane allows it.
    static constexpr int32_t kActionListFocusDetailIfSafe = 1;
    // ... without asking the pane.
    static constexpr int32_t kActionListFocusDetail = 2;

    ActionViewListController(ViewList* list, ActionViewListSource* source);
    ~ActionViewListController() override;
    // The list is a macro's own (top-level) list: what isRootController answers outside a window.
    void setRootController(bool root) { mRoot = root; }

    // ---- ActionViewListItemProtcol ----
    void actionDidChange(ActionViewListItemController* row, const QString& undoTitle) override;
    int64_t indexOfController(const ActionViewListItemController* row) const override;
    void pasteSwallowActions(HActionList& actions, int64_t position) override;
    void importSwallowActions(HActionList& actions, int64_t position) override;
    void replaceActionControllers(const std::vector<ActionViewListItemController*>& rows, HActionList* actions,
                                  const QString& undoTitle) override;
    void setAllDisclosed(bool disclosed) override { setAllDisclosedCount(disclosed); }
    bool isRootController() const override;
    bool isLastActionController(const ActionViewListItemController* row) const override;
    bool showsNestedActionsOf(const HBaseAction& action) const override;
    ActionViewListController* asActionViewListController() override { return this; }
    MacrosWindowController* parentEditorWindow() const override;

    // ---- Set-up and contents ----
    ViewList* actionsViewList() const { return mList; }
    ActionViewListSource* source() const { return mSource; }
    const std::shared_ptr<HActionList>& actions() const { return mActions; }
    std::shared_ptr<HActionList> actionList() const { return mActions; }
    // Shows `actions` (the list the macro holds; the rows change it in place).
    void setActions(const std::shared_ptr<HActionList>& actions);
    void clearActions();
    // The rows in list order: once an operation has finished, row i shows the i-th shown action.
    const std::vector<std::shared_ptr<ActionViewListItemController>>& rows() const { return mRows; }
    // The row of index `index`, or null (asserted).
    ActionViewListItemController* controllerAtIndex(int64_t index) const;
    // The row controller of a list row, or null.
    ActionViewListItemController* controllerForView(const ViewListItem* row) const;
    void addActionViewListItem(ViewListItem* row);
    // The placeholder an empty list shows.
    ActionEmptyViewListDragTargetViewListItemController* emptyDragTarget() const { return mEmptyTarget.get(); }

    // ---- Edits: each ends in one change report ----
    // Moves every action of `actions` into the list at `position`; `actions` ends empty.
    void addSwallowActions(HActionList& actions, int32_t focusMode, int64_t position, const QString& undoTitle);
    // Inserts fresh copies of catalogue templates (the user's defaults, new numbers) as "Add New
    // Action".
    void addNewActionFromTemplateActions(const HActionList& templates, int64_t position);
    void deleteActionControllers(const std::vector<ActionViewListItemController*>& rows, const QString& undoTitle)
    {
        replaceActionControllers(rows, nullptr, undoTitle);
    }
    void moveActionsUp(const std::vector<ActionViewListItemController*>& rows);
    void moveActionsDown(const std::vector<ActionViewListItemController*>& rows);
    // Moves the rows' actions, in the given order, to just before `target` of the list that holds
    // the first of them; whether anything moved.
    bool moveControllers(const std::vector<ActionViewListItemController*>& rows, int64_t target);
    // Matches the rows to the actions, reports `undoTitle`, lays out and selects `select`.
    void swishActions(bool animate, const QList<ViewListItem*>& select, int32_t focusMode, const QString& undoTitle);
    // Appends an action produced by recording: a click and the menu choice or button press it
    // caused within half a second leave only the latter.
    void addRecordedAction(std::unique_ptr<HBaseAction> action);

    // ---- Selection, keyboard and disclosure ----
    bool hasSelection() const { return mList && mList->countOfSelectedViews() > 0; }
    // The rows whose views are selected, in list order.
    std::vector<ActionViewListItemController*> selectedControllers() const;
    // The numbers of the selected rows' actions, top to bottom.
    QList<int64_t> selectedActionUIDs() const;
    // Shows the rows again (a container may have been disclosed since) and selects the rows of
    // the actions with these numbers; false when one of them has no row.
    bool selectActionsWithUIDs(const QList<int64_t>& uids);
    // Selects the row of `action` alone, opening each container above it first.
    void selectAction(const HBaseAction* action);
    // Each answers how many rows it opened or closed, as one "Disclosure Change".
    int64_t setAllDisclosedCount(bool disclosed);
    int64_t setSelectedDisclosed(bool disclosed);
    int64_t setControllers(const std::vector<ActionViewListItemController*>& rows, bool disclosed);
    // The right and left arrows open and close the selected rows, with Alt every shown row.
    std::optional<bool> viewListDidKeyDown(const QVKeyEvent& event);
    bool canDeleteSelection() const { return hasSelection(); }
    void deleteSelection();
    // Moves the keyboard into the nested list of the selected (or focused) disclosed action.
    void enterAction();
    bool canEnterAction() const;
    QObject* enterActionFirstResponder() const;
    static QObject* enterActionFirstResponderForViewListItemController(ActionViewListItemController* row,
                                                                       QWidget* responder);

    // ---- Enabling ----
    // The menu title for enabling or disabling the selected actions, or none; the first selected
    // action decides the direction and only the actions that change are counted.
    std::optional<QString> canEnableActions() const;
    // Sets the selected actions to that direction, one report per changed action.
    void toggleActionsEnable();

    // ---- Queries ----
    // Whether an enabled action other than a Comment follows the row's action in its list.
    bool isLastFunctionalAction(const ActionViewListItemController* row) const;
    // The row of the container whose row contains this list's view, or null.
    ActionViewListItemController* ourParentActionViewListItemController() const;
    // The action at `index` was changed in place: its row shows it again and the source hears of
    // it.
    void actionChangedAtIndex(int64_t index, const QString& undoTitle);
    // The selected actions as XML property-list text; the class method does it for any rows.
    QString actionsAsXML() const;
    static QString actionsAsXMLForControllers(const std::vector<ActionViewListItemController*>& rows);

    // ---- Clipboard, duplicate and the keyboard move ----
    // Every command takes the rows it acts on, so the action menus call the same functions.
    // The item of rows: each action's title and a line feed as text, and the array of their
    // property lists (copy flag set) under the action-array type; none for no rows. A row whose
    // container is among the rows goes with its container only.
    std::optional<Platform::PasteboardContents>
    controllersAsPasteboardItem(const std::vector<ActionViewListItemController*>& rows) const;
    bool canCopySelection() const { return hasSelection(); }
    static bool canPasteActions();
    // After the selection, as "Paste Actions".
    void pasteActions();
    // 0 before the rows, 1 after them, 2 in their place.
    void pasteWhere(int where, const std::vector<ActionViewListItemController*>& rows);
    // Copies of the actions of `array` (fresh UIDs) at `position`; whether any was inserted.
    bool pasteActionsFromPlist(const QVariant& array, int64_t position, const QString& undoTitle);
    bool canDuplicateSelection() const { return hasSelection(); }
    void duplicateSelection();
    // The copies land right after the rows.
    void duplicateControllers(const std::vector<ActionViewListItemController*>& rows);
    // Moves the selected rows before `before` (a row of this list), or to the end.
    void moveSelection(ViewListItem* before);

    // ---- Drag and drop ----
    enum ActionDragInsertType : int32_t
    {
        kActionDragInsertNone = 0,
        kActionDragInsertExecuteMacro = 1,
        kActionDragInsertSetMacroEnable = 2,
        kActionDragInsertMarkMacro = 3,
        kActionDragInsertToggleMacroGroup = 4,
        kActionDragInsertMacroActions = 5,
    };
    // What a drag out of the list offers, within the application and outside it.
    static constexpr uint64_t kActionSourceOperations = 55;
    // The insert type for macro and group UIDs dragged with exactly `modifiers` held, and the
    // operations it allows.
    static int32_t dragInsertTypeForPasteboard(const QMimeData* data, uint64_t modifiers);
    static uint64_t operationsForInsertType(int32_t type);
    // The operation a drop of `info` at shown row `index` would make; 0 refuses it.
    uint64_t actionDraggingOperation(const QVDraggingInfo& info, int64_t index, uint64_t modifiers) const;
    // The drop at shown row `index`; whether something was inserted or moved.
    bool performDragOperation(const QVDraggingInfo& info, int64_t index, uint64_t modifiers);
    bool dragMove(const std::vector<ActionViewListItemController*>& rows, int64_t index);
    bool dragCopy(const QMimeData* data, int64_t index, const QString& undoTitle);
    bool dragInsertMacros(const QStringList& uids, int32_t type, int64_t index, const QString& undoTitle);
    // The shown row under a point of the window (origin bottom-left) as a drop index.
    int64_t dropIndexForLocation(const QPointF& locationInWindow) const;

    // ---- Containers, favourites, trying ----
    // Wraps the rows' actions, in order, in a new container of `kind` put where they were.
    void engroupControllers(const std::vector<ActionViewListItemController*>& rows, HBaseAction::EngroupSelection kind);
    // Takes nested rows out of their container: after it, or in its place when it is left empty.
    void degroupControllers(const std::vector<ActionViewListItemController*>& rows);
    // Copies of the rows' actions with UIDs of their own, named in the favourites sheet.
    void addToFavorites(const std::vector<ActionViewListItemController*>& rows);
    // Runs copies of the selected actions (every action when none is selected) once, now.
    void tryActions();

    // ---- Width: a list that does not follow its superview's width keeps a readable one ----
    bool shouldAdjustForSuperviewFrameSize() const;
    void adjustForSuperviewFrameSize();
    void observeSuperview();

    // ---- Lists alive ----
    // The list controller whose view list is `list`, or null; and whether `controller` still
    // exists (the window keeps the list last worked in by address only).
    static ActionViewListController* ForViewList(const ViewList* list);
    static bool IsAlive(const ActionViewListController* controller);

    // An image-only row's pane is being set up: lists filled meanwhile make image-only rows.
    static void initializeDetailViewForTemporaryImageEnter();
    static void initializeDetailViewForTemporaryImageExit();

private:
    class Delegate;
    class SuperviewWatcher;
    struct Shown
    {
        HBaseAction* action;
        int depth;
    };
    // The shown actions in list order: each of the list's, followed by those of its disclosed
    // containers.
    std::vector<Shown> ShownActions() const;
    // Makes the rows match the shown actions; the rows that left are handed back so that they
    // live until the relayout has taken their views out.
    std::vector<std::shared_ptr<ActionViewListItemController>> SyncRows();
    void Relayout(bool animate, const std::optional<QList<ViewListItem*>>& select);
    void Focus(const QList<ViewListItem*>& select, int32_t focusMode);
    // The list that holds `action` (this one or a nested one) and the action's index in it.
    HActionList* ListHolding(const HBaseAction* action, int64_t* index) const;
    // The index in this list of the top-level action whose row is `row` or holds it.
    int64_t TopLevelIndexOf(const ActionViewListItemController* row) const;
    int64_t ResolvePosition(int64_t position) const;
    // Every list `action` holds, disclosed or not.
    static std::vector<std::shared_ptr<HActionList>> AllNestedLists(HBaseAction& action);
    // A place in this list or a nested one: before the action of `index` in `list`.
    struct Place
    {
        HActionList* list = nullptr;
        int64_t index = 0;
    };
    // Before shown row `index`; the end of the macro's own list past the last row.
    Place PlaceForShownIndex(int64_t index) const;
    // Moves the actions of `actions` to `place`, selecting them, as one report.
    void InsertSwallow(const Place& place, HActionList& actions, int32_t focusMode, const QString& undoTitle);
    // Makes actions from each of `sources` inside one insertion (a failing one is skipped) and
    // inserts them at shown row `index`; whether any was made.
    bool InsertMade(const QVariantList& sources, const std::function<void(const QVariant&, HActionList&)>& make,
                    int64_t index, const QString& undoTitle);
    // The rows whose container is not among them, in list order.
    std::vector<ActionViewListItemController*> OutermostRows(const std::vector<ActionViewListItemController*>& rows) const;
    // Takes the rows' actions out of their lists, in order (rows of no action are skipped).
    void ExtractActions(const std::vector<ActionViewListItemController*>& rows, HActionList& into);
    // The action that holds `list` among its own lists, or null for the macro's list.
    HBaseAction* ContainerOf(const HActionList* list) const;
    // Whether `list` is one of the lists of `action`, or lies inside one.
    static bool ListIsInside(const HActionList* list, HBaseAction& action);
    // The rows a drag of this list carries, and those of another list it came from.
    std::vector<ActionViewListItemController*> DraggedRows(const QVDraggingInfo& info,
                                                           ActionViewListController** from) const;
    ViewListItem* RowViewOfUID(int64_t uid) const;
    bool Visible() const;
    void doRyViewAnimationFinished();

    std::shared_ptr<Delegate> mDelegate;
    QPointer<ViewList> mList;
    ActionViewListSource* mSource;
    std::shared_ptr<HActionList> mActions;
    std::vector<std::shared_ptr<ActionViewListItemController>> mRows;
    std::shared_ptr<ActionEmptyViewListDragTargetViewListItemController> mEmptyTarget;
    std::unique_ptr<SuperviewWatcher> mSuperviewWatcher;
    QPointer<QWidget> i_observingSuperview;
    bool mWaitingForAnimation = false;
    std::optional<double> i_lastRecordedClickActionTime;
    std::optional<double> i_lastRecordedInstegatedActionTime;
    bool mRoot = false;
};
