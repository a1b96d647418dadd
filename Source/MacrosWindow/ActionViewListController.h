// Stand-in: the macro's action list shows one row per action, with the list's own selection;
// the actions nested in a disclosed action show as indented rows below it, but there is no
// dragging, no nested list inside a container's pane and no editing of the list's order yet.
// The action list of the macro editor: its rows, the actions they show and the changes it
// reports to its source. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QPointer>
#include <QString>

#include "MacrosWindow/ActionList/ActionViewListItemController.h"
#include "Views/ViewList.h"
#include "Views/ViewListItem.h"
#include "Views/ViewListProtocol.h"

class ActionViewListController;
class HActionList;
class MacrosWindowController;
class HBaseAction;
class StringSearcher;

// Posted in this process whenever an action list sets its selection; the object is the list's
// ViewList.
inline const QString kActionViewListDidSetSelectionNotification = QStringLiteral("ActionViewListDidSetSelection");
// Posted in this process when the drop area of an empty action list is clicked; the object is a
// view of that list.
inline const QString kActionEmptyViewListDragTargetClickNotification =
    QStringLiteral("ActionEmptyViewListDragTargetClick");


// The owner that commits what the list changed.
class ActionViewListSource
{
public:
    virtual ~ActionViewListSource() = default;
    // The list changed as a whole; `undoTitle` names the change.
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
    // Inserting at this position puts the actions after the last selected row, else at the end.
    static constexpr int64_t kAfterSelection = -3;
    // ... before the first selected row, else at the end.
    static constexpr int64_t kBeforeSelection = -4;

    ActionViewListController(ViewList* list, ActionViewListSource* source);
    ~ActionViewListController() override;
    // The list is a macro's own (top-level) list.
    void setRootController(bool root) { mRoot = root; }

    // ---- ActionViewListItemProtcol ----
    void actionDidChange(ActionViewListItemController* row, const QString& undoTitle) override;
    void setAllDisclosed(bool disclosed) override;
    bool isRootController() const override { return mRoot; }
    bool isLastActionController(const ActionViewListItemController* row) const override;
    bool showsNestedActionsOf(const HBaseAction& action) const override;
    ActionViewListController* asActionViewListController() override { return this; }
    MacrosWindowController* parentEditorWindow() const override;

    ViewList* actionsViewList() const { return mList; }
    const std::shared_ptr<HActionList>& actions() const { return mActions; }
    // Shows `actions` (the list the macro holds; the rows change it in place).
    void setActions(const std::shared_ptr<HActionList>& actions);
    void clearActions();
    // Appends a recorded action and reports the change.
    void addRecordedAction(std::unique_ptr<HBaseAction> action);
    // Moves every action of `actions` into the list at `position` and reports the change.
    void importSwallowActions(HActionList& actions, int64_t position, const QString& undoTitle);
    // Inserts fresh copies of catalogue templates (the user's defaults, new numbers) at
    // `position` as "Add New Action".
    void addNewActionFromTemplateActions(const HActionList& templates, int64_t position);

    const std::vector<std::shared_ptr<ActionViewListItemController>>& rows() const { return mRows; }
    // The row controller of a list row, or null.
    ActionViewListItemController* controllerForView(const ViewListItem* row) const;
    // Shows the rows again (a container may have been disclosed since) and selects the rows of
    // the actions with these numbers; false when one of them has no row.
    bool selectActionsWithUIDs(const QList<int64_t>& uids);
    // The numbers of the selected rows' actions, top to bottom.
    QList<int64_t> selectedActionUIDs() const;
    // The rows whose views are selected, in list order.
    std::vector<ActionViewListItemController*> selectedControllers() const;

    // The list controller whose view list is `list`, or null; and whether `controller` still
    // exists (the window keeps the list last worked in by address only).
    static ActionViewListController* ForViewList(const ViewList* list);
    static bool IsAlive(const ActionViewListController* controller);

    // The selected actions as XML property-list text; the class method does it for any rows.
    QString actionsAsXML() const;
    static QString actionsAsXMLForControllers(const std::vector<ActionViewListItemController*>& rows);
    // The menu title for enabling or disabling the selected actions, or none; the first selected
    // action decides the direction and only the actions that change are counted.
    std::optional<QString> canEnableActions() const;
    // Sets the selected actions to that direction, one report per changed action.
    void toggleActionsEnable();

    // The row controller of the action at `index`, or null.
    ActionViewListItemController* controllerAtIndex(int64_t index) const;
    // The action at `index` was changed in place: its row shows it again and the source hears
    // of it.
    void actionChangedAtIndex(int64_t index, const QString& undoTitle);
private:
    class SelectionDelegate;
    // `select` holds indexes of the macro's own list.
    void Rebuild(const QList<int64_t>& select, const QList<int64_t>& selectUIDs = {});
    void AddRows(const HActionList& actions, int depth, const QList<int64_t>& select,
                 const QList<int64_t>& selectUIDs, QList<ViewListItem*>& selected);

    std::shared_ptr<SelectionDelegate> mDelegate;

    QPointer<ViewList> mList;
    ActionViewListSource* mSource;
    std::shared_ptr<HActionList> mActions;
    std::vector<std::shared_ptr<ActionViewListItemController>> mRows;
    bool mRoot = false;
};
