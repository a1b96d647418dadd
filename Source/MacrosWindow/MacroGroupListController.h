// The Macros window's group list: it owns the list of group rows, which of them show (disabled
// groups hide inside the holder row unless the window shows them) and which are selected, and
// answers which macros the selection stands for. It tells its window through MacroGroupListOwner;
// the window reacts to the selection through the view list's own notifications.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

#include <QPointer>

#include "Views/ViewList.h"

class MMacro;
class MMacroSerializedObject;
class MacroGroupViewListItemController;
class MacrosWindowController;

class MacroGroupListOwner
{
public:
    virtual ~MacroGroupListOwner() = default;
    // The window the group rows belong to.
    virtual MacrosWindowController* groupRowsWindow() = 0;
    // The rows were bound again to the macro domain's objects, before the new selection goes
    // in: an editor whose object went away shows nothing of it.
    virtual void groupListRowsRebound() = 0;
};

class MacroGroupListController
{
public:
    using ConstEntrySet = std::unordered_set<const MMacroSerializedObject*>;
    using EntrySet = std::unordered_set<MMacroSerializedObject*>;
    using GroupControllers = std::vector<std::shared_ptr<MacroGroupViewListItemController>>;
    using MacroSet = std::unordered_set<MMacro*>;
    // The holder row's place: after every group.
    static constexpr int64_t kDisabledGroupsHolderIndex = 999999;

    explicit MacroGroupListController(MacroGroupListOwner& owner);
    ~MacroGroupListController();
    MacroGroupListController(const MacroGroupListController&) = delete;
    MacroGroupListController& operator=(const MacroGroupListController&) = delete;

    ViewList* viewList() const { return i_groupsViewList; }
    void setViewList(ViewList* list) { i_groupsViewList = list; }

    // Rebuilds the group list from the macro domain; with `select`, exactly the rows of those
    // objects end up selected (disabled groups among them are revealed), without it the
    // selection stays as it is.
    void reloadGroups(bool animate, const std::optional<ConstEntrySet>& select);
    void reloadGroups(bool animate) { reloadGroups(animate, std::optional<ConstEntrySet>()); }
    void reloadGroups(bool animate, const std::optional<EntrySet>& select);
    // 0 shown, 1 hidden inside the holder.
    int groupIncludeStateForGroup(const MMacroSerializedObject* entry, const std::optional<ConstEntrySet>& selecting) const;
    void updateDisabledGroupHolder();
    void setSelectedGroupControllers(const GroupControllers& controllers);
    void setSingleSelectedGroupController(const std::shared_ptr<MacroGroupViewListItemController>& controller);
    // The macros the holder row stands for: those of every disabled group, in the domain's order.
    std::vector<MMacro*> disabledGroupHolderMacros() const;
    // A double click on the holder row selects every disabled group; other rows are the window's.
    void doubleClickMacroGroup(MacroGroupViewListItemController* controller);

    bool showDisabledMacroGroups() const { return i_showDisabledMacroGroups; }
    // Shows or hides the disabled groups, and reloads when that changes.
    void setShowDisabledMacroGroups(bool show);
    // Takes the setting before the first reload, as the window's settings restore it.
    void restoreShowDisabledMacroGroups(bool show) { i_showDisabledMacroGroups = show; }

    MacroGroupViewListItemController* globalMacrosGroupController() const { return i_globalMacrosGroupController.get(); }
    MacroGroupViewListItemController* disabledGroupsHolder() const { return i_disabledGroupsHolder.get(); }
    // The group rows in list order, hidden ones included.
    GroupControllers groupControllers() const;

    // The macros of the selected group rows, each once; `needReload` becomes the seconds after
    // which a smart group among them may match otherwise (StringSearcher::kNextChangeNever for
    // never) and `filterReloadTimeSensitive` whether one of them ages by itself.
    void getPotentiallyVisibleMacroSet(MacroSet& macros, double& needReload, bool& filterReloadTimeSensitive) const;
    void getPotentiallyVisibleMacroSet(MacroSet& macros) const;

    // ---- The selected rows ----
    GroupControllers selectedGroupControllers() const;
    bool isSingleNormalMacroGroupSelected() const;
    bool isGlobalMacroGroupSelected() const;
    bool disabledMacroGroupIsSelected() const;
    // Some row is selected, or the holder row.
    bool hasCopyUIDGroupsSelection() const;
    // Rows are selected and each is a group other than the default group; deletable also takes
    // smart groups.
    bool hasDisablableGroupsSelection() const;
    bool hasDeletableGroupsSelection() const;
    // The macro editor names a macro's group unless exactly one macro group is selected.
    bool needParentMacroGroupDisplay() const;

private:
    MacroGroupListOwner& mOwner;
    QPointer<ViewList> i_groupsViewList;
    bool i_showDisabledMacroGroups = true;
    std::shared_ptr<MacroGroupViewListItemController> i_globalMacrosGroupController;
    std::shared_ptr<MacroGroupViewListItemController> i_disabledGroupsHolder;
};
