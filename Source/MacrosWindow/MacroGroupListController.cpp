// The Macros window's group list: which rows exist, in which order, which of them show, which
// of them are selected, and which macros the disabled-groups row stands for.
#include "MacrosWindow/MacroGroupListController.h"

#include <algorithm>
#include <unordered_map>

#include "Macros/MMacroDomain.h"
#include "Macros/MMacroGroup.h"
#include "Macros/MMacroSmartGroup.h"
#include "MacrosWindow/MacroGroupViewListItemController.h"
#include "MacrosWindow/MacrosWindowDisabledGroupHolder.h"
#include "MacrosWindow/MacrosWindowRows.h"
#include "Utility/Text/StringSearcher.h"
#include "Views/MacroViewListItem.h"
#include "Views/ViewList.h"
#include "XCAF/XErrorHandler.h"

namespace
{
constexpr int32_t kGroupRowShown = 0;
constexpr int32_t kGroupRowHidden = 1;
// The row leaves the list after the relayout.
constexpr int32_t kVLIExcludedAndDelete = 2;

std::shared_ptr<MacroGroupViewListItemController> GroupRowController(const ViewListItem* row)
{
    return row ? std::dynamic_pointer_cast<MacroGroupViewListItemController>(row->controller()) : nullptr;
}
// Whether rows are selected and each is a group other than the default group (or, with
// `smartGroupsToo`, a smart group); never the disabled-groups holder.
bool EverySelectedRowIsAPlainGroup(const ViewList* list, bool smartGroupsToo)
{
    if (!list || list->countOfSelectedViews() == 0)
        return false;
    for (ViewListItem* row : list->selectedViews())
    {
        const auto controller = GroupRowController(row);
        if (!controller || controller->isDisabledGroupHolder())
            return false;
        if (controller->isMacroSmartGroup())
        {
            if (smartGroupsToo)
                continue;
            return false;
        }
        if (!controller->isMacroGroup())
        {
            QVAssertFailed("controller.isMacroGroup");
            return false;
        }
        if (controller->isDefaultMacroGroup())
            return false;
    }
    return true;
}
} // namespace

MacroGroupListController::MacroGroupListController(MacroGroupListOwner& owner) : mOwner(owner) {}

MacroGroupListController::~MacroGroupListController() = default;

MacroGroupListController::GroupControllers MacroGroupListController::groupControllers() const
{
    GroupControllers controllers;
    if (!i_groupsViewList)
        return controllers;
    for (ViewListItem* row : i_groupsViewList->allSubviews())
        if (auto controller = GroupRowController(row))
            controllers.push_back(std::move(controller));
    return controllers;
}

int MacroGroupListController::groupIncludeStateForGroup(const MMacroSerializedObject* entry,
                                                      const std::optional<ConstEntrySet>& selecting) const
{
    if (i_showDisabledMacroGroups || !entry)
        return kGroupRowShown;
    const MMacroGroup* group = entry->GetAsMacroGroup();
    if (!group || group->IsActive())
        return kGroupRowShown;
    if (selecting)
        return selecting->contains(entry) ? kGroupRowShown : kGroupRowHidden;
    if (i_groupsViewList)
        for (ViewListItem* row : i_groupsViewList->selectedViews())
        {
            const auto controller = GroupRowController(row);
            if (controller && controller->macroGroupEntry() == entry && row->selected())
                return kGroupRowShown;
        }
    return kGroupRowHidden;
}

void MacroGroupListController::reloadGroups(bool animate, const std::optional<EntrySet>& select)
{
    if (!select)
    {
        reloadGroups(animate);
        return;
    }
    reloadGroups(animate, std::optional<ConstEntrySet>(ConstEntrySet(select->begin(), select->end())));
}

void MacroGroupListController::reloadGroups(bool animate, const std::optional<ConstEntrySet>& select)
{
    MMacroDomain* domain = MMacroDomain::Get();
    if (!i_groupsViewList || !domain)
        return;
    // 1. A list that does not show has nothing to animate.
    animate = animate && i_groupsViewList->isVisible() && i_groupsViewList->window();
    // 2.
    const MMacroGroup* globalGroup = domain->GetDefaultMacroGroup();
    std::vector<MMacroSerializedObject*> entries;
    domain->GetUnorderedEveryMacroGroupEntry(entries);
    std::sort(entries.begin(), entries.end(), MMacroSmartGroup::StrictWeakCompareAlphabeticallyEntries);
    std::unordered_map<const MMacroSerializedObject*, int64_t> positions;
    positions.reserve(entries.size());
    for (size_t index = 0; index < entries.size(); ++index)
        positions.emplace(entries[index], int64_t(index) + 1);

    // 3. Rows bind again by UID; a row whose object is gone leaves.
    std::unordered_set<const MMacroSerializedObject*> present;
    for (ViewListItem* row : i_groupsViewList->allSubviews())
    {
        const auto controller = GroupRowController(row);
        if (!controller)
            continue;
        if (controller->isDisabledGroupHolder())
        {
            QVAssertText(i_disabledGroupsHolder == controller, "i_disabledGroupsHolder == itemController");
            continue;
        }
        MMacroSerializedObject* entry = controller->macroGroupEntry();
        if (entry && entry == globalGroup)
            QVAssertText(i_globalMacrosGroupController == controller, "i_globalMacrosGroupController == itemController");
        const auto found = entry ? positions.find(entry) : positions.end();
        if (found != positions.end())
        {
            controller->setMacroGroupEntry(entry);
            row->setDestinationIndex(found->second);
            row->setDestinationIncludeState(groupIncludeStateForGroup(entry, select));
            present.insert(entry);
        }
        else
        {
            row->setDestinationIncludeState(kVLIExcludedAndDelete);
            if (!controller->storedUID().isEmpty())
                controller->clearMacroGroupEntry();
        }
    }

    // 4.
    if (i_showDisabledMacroGroups)
    {
        if (i_disabledGroupsHolder && i_disabledGroupsHolder->view())
            i_disabledGroupsHolder->view()->setDestinationIncludeState(kGroupRowHidden);
    }
    else
    {
        if (!i_disabledGroupsHolder)
        {
            i_disabledGroupsHolder = MacroGroupViewListItemController::initWithViewListControllerMacroDisableGroupHolder(mOwner.groupRowsWindow());
            if (ViewListItem* row = i_disabledGroupsHolder->view())
                row->setDestinationIndex(kDisabledGroupsHolderIndex);
        }
        if (ViewListItem* row = i_disabledGroupsHolder->view())
            row->setDestinationIncludeState(kGroupRowShown);
        updateDisabledGroupHolder();
    }

    // 5. New objects get rows, in list order.
    for (MMacroSerializedObject* entry : entries)
    {
        if (present.contains(entry))
            continue;
        auto controller = MacroGroupViewListItemController::initWithViewListController(mOwner.groupRowsWindow(), entry);
        if (ViewListItem* row = controller->view())
        {
            row->setDestinationIndex(positions[entry]);
            row->setDestinationIncludeState(groupIncludeStateForGroup(entry, select));
        }
        if (entry == globalGroup)
            i_globalMacrosGroupController = controller;
    }
    // 6.
    QVAssertText(i_globalMacrosGroupController, "i_globalMacrosGroupController");

    // 7.
    std::optional<QList<ViewListItem*>> selectViews;
    if (select)
    {
        selectViews.emplace();
        for (ViewListItem* row : i_groupsViewList->allSubviews())
        {
            const auto controller = GroupRowController(row);
            if (controller && row->destinationIncludeState() != kVLIExcludedAndDelete &&
                select->contains(controller->macroGroupEntry()))
                selectViews->append(row);
        }
    }

    // 8.
    mOwner.groupListRowsRebound();

    // 9.
    i_groupsViewList->swish(animate, selectViews);
    // 10. The new selection may show more or fewer disabled groups.
    if (!i_showDisabledMacroGroups)
        updateDisabledGroupHolder();
}

void MacroGroupListController::updateDisabledGroupHolder()
{
    if (!i_disabledGroupsHolder)
        return;
    const int count = MacrosWindowDisabledGroupHolder::CountDisabledGroups();
    int displayed = 0;
    if (i_groupsViewList)
        for (ViewListItem* row : i_groupsViewList->selectedViews())
        {
            const auto controller = GroupRowController(row);
            const MMacroGroup* group = controller ? controller->macroGroup() : nullptr;
            if (group && !group->IsActive())
                ++displayed;
        }
    i_disabledGroupsHolder->setDisabledGroupHolderDisabledGroupCount(count, displayed);
}

void MacroGroupListController::setSelectedGroupControllers(const GroupControllers& controllers)
{
    if (!i_groupsViewList)
        return;
    QList<ViewListItem*> views;
    bool anyHidden = false;
    for (const auto& controller : controllers)
        if (ViewListItem* row = controller ? controller->view() : nullptr)
        {
            views.append(row);
            anyHidden = anyHidden || row->isRowHidden();
        }
    if (!i_showDisabledMacroGroups && anyHidden)
    {
        ConstEntrySet entries;
        for (const auto& controller : controllers)
            if (const MMacroSerializedObject* entry = controller ? controller->macroGroupEntry() : nullptr)
                entries.insert(entry);
        reloadGroups(false, std::optional<ConstEntrySet>(std::move(entries)));
        i_groupsViewList->swish(false, std::optional<QList<ViewListItem*>>(views));
        updateDisabledGroupHolder();
        return;
    }
    i_groupsViewList->setSelectedViews(views);
}

void MacroGroupListController::setSingleSelectedGroupController(
    const std::shared_ptr<MacroGroupViewListItemController>& controller)
{
    if (!i_groupsViewList || !controller)
        return;
    ViewListItem* row = controller->view();
    if (!i_showDisabledMacroGroups && row && row->isRowHidden())
        if (const MMacroGroup* group = controller->macroGroup())
        {
            reloadGroups(false, std::optional<ConstEntrySet>(ConstEntrySet{group}));
            return;
        }
    i_groupsViewList->setSingleSelectedView(row);
}

std::vector<MMacro*> MacroGroupListController::disabledGroupHolderMacros() const
{
    std::vector<MMacro*> macros;
    MMacroDomain::DoForEveryMacroGroup([&](MMacroGroup* group) {
        if (!group->IsActive())
            group->DoForEveryMacro([&](MMacro* macro) { macros.push_back(macro); });
    });
    return macros;
}

void MacroGroupListController::setShowDisabledMacroGroups(bool show)
{
    if (i_showDisabledMacroGroups == show)
        return;
    i_showDisabledMacroGroups = show;
    reloadGroups(true);
}

void MacroGroupListController::doubleClickMacroGroup(MacroGroupViewListItemController* controller)
{
    if (!controller || !controller->isDisabledGroupHolder())
        return;
    // The holder's groups come out selected, each revealed by its selection.
    ConstEntrySet disabled;
    MMacroDomain::DoForEveryMacroGroup([&disabled](MMacroGroup* group) {
        if (!group->IsActive())
            disabled.insert(group);
    });
    reloadGroups(false, std::optional<ConstEntrySet>(std::move(disabled)));
}

void MacroGroupListController::getPotentiallyVisibleMacroSet(MacroSet& macros, double& needReload,
                                                           bool& filterReloadTimeSensitive) const
{
    macros.clear();
    needReload = StringSearcher::kNextChangeNever;
    filterReloadTimeSensitive = false;
    if (!i_groupsViewList)
        return;
    std::vector<MMacro*> found;
    for (ViewListItem* row : i_groupsViewList->selectedViews())
    {
        const auto controller = GroupRowController(row);
        if (!controller)
            continue;
        found.clear();
        if (controller->isDisabledGroupHolder())
        {
            found = disabledGroupHolderMacros();
        }
        else if (const MMacroGroup* group = controller->macroGroup())
        {
            group->GetEveryMacro(found);
        }
        else if (const MMacroSmartGroup* smartGroup = controller->macroSmartGroup())
        {
            smartGroup->GetEveryMacro(found, needReload);
            if (smartGroup->IsTimeSensitive())
                filterReloadTimeSensitive = true;
        }
        macros.insert(found.begin(), found.end());
    }
}

void MacroGroupListController::getPotentiallyVisibleMacroSet(MacroSet& macros) const
{
    double needReload = 0;
    bool timeSensitive = false;
    getPotentiallyVisibleMacroSet(macros, needReload, timeSensitive);
}

// ---- Predicates about the selected rows ----

MacroGroupListController::GroupControllers MacroGroupListController::selectedGroupControllers() const
{
    return MacrosWindowSelectedRows<MacroGroupViewListItemController>(i_groupsViewList);
}

bool MacroGroupListController::isSingleNormalMacroGroupSelected() const
{
    if (!i_groupsViewList || i_groupsViewList->countOfSelectedViews() != 1)
        return false;
    const auto controller = GroupRowController(i_groupsViewList->selectedViews().front());
    return controller && controller->isMacroGroup();
}

bool MacroGroupListController::isGlobalMacroGroupSelected() const
{
    if (!i_groupsViewList || i_groupsViewList->countOfSelectedViews() != 1)
        return false;
    const auto controller = GroupRowController(i_groupsViewList->selectedViews().front());
    return controller && controller->isDefaultMacroGroup();
}

bool MacroGroupListController::disabledMacroGroupIsSelected() const
{
    return i_disabledGroupsHolder && i_disabledGroupsHolder->view() && i_disabledGroupsHolder->view()->selected();
}

bool MacroGroupListController::hasCopyUIDGroupsSelection() const
{
    return (i_groupsViewList && i_groupsViewList->countOfSelectedViews() > 0) || disabledMacroGroupIsSelected();
}

bool MacroGroupListController::hasDisablableGroupsSelection() const
{
    return EverySelectedRowIsAPlainGroup(i_groupsViewList, false);
}

bool MacroGroupListController::hasDeletableGroupsSelection() const
{
    return EverySelectedRowIsAPlainGroup(i_groupsViewList, true);
}

bool MacroGroupListController::needParentMacroGroupDisplay() const
{
    if (!i_groupsViewList || i_groupsViewList->countOfSelectedViews() == 0)
        return true;
    int macroGroups = 0;
    for (ViewListItem* row : i_groupsViewList->selectedViews())
    {
        const auto controller = GroupRowController(row);
        if (!controller || controller->isDisabledGroupHolder() || controller->isMacroSmartGroup())
            return true;
        if (!controller->isMacroGroup())
        {
            QVAssertFailed("controller.isMacroGroup");
            return true;
        }
        ++macroGroups;
    }
    return macroGroups != 1;
}
