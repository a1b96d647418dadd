// Requests from the rest of the editor to show something in a Macros window: a macro, a group, a
// smart group, an action inside a macro, a group found by name, the action catalogue filtered.
// Every request finds its object again by the window's own rows and does nothing when it is gone.
#include "Actions/Framework/HBaseAction.h"
#include "HIFramework/QVWindow.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroGroup.h"
#include "Macros/MMacroSmartGroup.h"
#include "MacrosWindow/MacroEditDetailController.h"
#include "MacrosWindow/MacroGroupViewListItemController.h"
#include "MacrosWindow/MacroViewListItemController.h"
#include "MacrosWindow/MacrosWindowController.h"
#include "Views/ViewList.h"
#include "Views/ViewListItem.h"
#include "XCAF/XErrorHandler.h"

namespace
{
std::shared_ptr<MacroViewListItemController> NavigationMacroRow(const ViewListItem* row)
{
    return row ? std::dynamic_pointer_cast<MacroViewListItemController>(row->controller()) : nullptr;
}

void BringToFront(QVWindow* window)
{
    if (window)
        window->makeKeyAndOrderFront(nullptr);
}
} // namespace

// ---- Macros ----

namespace
{
// The last shown macro-list row standing for `macro`.
ViewListItem* ShownRowOfMacro(ViewList* list, const MMacro* macro)
{
    ViewListItem* found = nullptr;
    if (list)
        for (ViewListItem* row : list->visibleSubviews())
            if (const auto controller = NavigationMacroRow(row); controller && controller->macro() == macro)
                found = row;
    return found;
}
} // namespace

void MacrosWindowController::selectMacro(const MMacro* macro)
{
    if (!macro)
        return;
    // 1.
    if (isMacroEditDetail() && i_macroEditDetailController && i_macroEditDetailController->macro() == macro)
        return;
    // 2.
    if (ViewListItem* row = ShownRowOfMacro(i_macrosViewList, macro))
    {
        i_macrosViewList->setSingleSelectedView(row);
        i_canSelectName = true;
        setSelectMacrosRequest({macro});
        selectionChanged();
        return;
    }
    // 3. Through the macro's own group: selecting its row rebuilds the macro list at once.
    const MMacroGroup* group = macro->GetOwningGroup();
    if (!group)
    {
        QVAssertFailed("ownerGroup");
        return;
    }
    std::shared_ptr<MacroGroupViewListItemController> groupRow;
    for (const auto& controller : groupControllers())
        if (controller->macroGroupEntry() == group)
        {
            groupRow = controller;
            break;
        }
    if (!groupRow)
    {
        QVAssertFailed("foundGroup");
        return;
    }
    const QString uid = macro->GetUID();
    if (i_macrosViewList)
        i_macrosViewList->setSelectedViews({});
    i_canSelectName = true;
    setSelectMacrosRequest({macro});
    setSingleSelectedGroupController(groupRow);
    // The rebuild may have consumed the request, and the macro itself may be gone by now.
    if (const MMacro* again = MMacroSerializedObject::FindMacroByUID(uid))
        setSelectMacrosRequest({again});
    selectionChanged();
}

void MacrosWindowController::editMacro(const MMacro* macro)
{
    if (!macro)
        return;
    if (isMacroEditDetail() && i_macroEditDetailController && i_macroEditDetailController->macro() == macro)
    {
        setEditState(true);
        return;
    }
    if (ViewListItem* row = ShownRowOfMacro(i_macrosViewList, macro))
    {
        i_macrosViewList->setSingleSelectedView(row);
        setEditState(true);
        i_canSelectName = true;
        setSelectMacrosRequest({macro});
        selectionChanged();
        return;
    }
    const MMacroGroup* group = macro->GetOwningGroup();
    if (!group)
    {
        QVAssertFailed("ownerGroup");
        return;
    }
    std::shared_ptr<MacroGroupViewListItemController> groupRow;
    for (const auto& controller : groupControllers())
        if (controller->macroGroupEntry() == group)
        {
            groupRow = controller;
            break;
        }
    if (!groupRow)
    {
        QVAssertFailed("foundGroup");
        return;
    }
    const QString uid = macro->GetUID();
    if (i_macrosViewList)
        i_macrosViewList->setSelectedViews({});
    i_canSelectName = true;
    setSelectMacrosRequest({macro});
    setSingleSelectedGroupController(groupRow);
    setEditState(true);
    i_canSelectName = true;
    if (const MMacro* again = MMacroSerializedObject::FindMacroByUID(uid))
        setSelectMacrosRequest({again});
    selectionChanged();
}

bool MacrosWindowController::selectAction(uint64_t actionUID)
{
    if (!HBaseAction::GetActionForActionUID(int64_t(actionUID)))
        return false;
    MMacro* macro = MMacroDomain::SearchForMacroForActionUID(int64_t(actionUID));
    if (!macro)
        return false;
    editMacro(macro);
    selectionChangedNow();
    // Selecting the action's row comes with the macro editor's action list.
    return true;
}

void MacrosWindowController::editMacroMatching(const QString& text)
{
    BringToFront(window());
    int matches = 0;
    std::shared_ptr<MacroGroupViewListItemController> matchedRow;
    const MMacro* matchedMacro = nullptr;
    for (const auto& controller : groupControllers())
    {
        bool match = false;
        if (controller->isDisabledGroupHolder())
            match = text.compare(controller->name().value_or(QString()), Qt::CaseInsensitive) == 0 ||
                    text.compare(MacroGroupViewListItemController::kDisabledGroupHolderUID(), Qt::CaseInsensitive) == 0;
        else if (const MMacroSerializedObject* entry = controller->macroGroupEntry())
            match = entry->NameOrUIDMatches(text);
        if (match)
        {
            ++matches;
            matchedRow = controller;
        }
    }
    MMacroDomain::DoForEveryMacro([&](MMacroGroup*, MMacro* macro) {
        if (macro->NameOrUIDMatches(text))
        {
            ++matches;
            matchedMacro = macro;
        }
    });
    if (matches != 1)
        return;
    if (matchedRow)
    {
        hideActionsList();
        setSingleSelectedGroupController(matchedRow);
        setEditState(true);
        i_selectGroup = true;
        selectionChanged();
    }
    else
        editMacro(matchedMacro);
}

// ---- Groups and smart groups ----

namespace
{
std::shared_ptr<MacroGroupViewListItemController>
FirstRowOf(const MacrosWindowController::GroupControllers& rows, const MMacroSerializedObject* object)
{
    for (const auto& controller : rows)
        if (object && controller->macroGroupEntry() == object)
            return controller;
    return nullptr;
}
} // namespace

void MacrosWindowController::selectMacroGroup(const MMacroGroup* group)
{
    BringToFront(window());
    if (const auto row = FirstRowOf(groupControllers(), group))
    {
        hideActionsList();
        setSingleSelectedGroupController(row);
        selectionChanged();
    }
}

void MacrosWindowController::selectMacroSmartGroup(const MMacroSmartGroup* group)
{
    BringToFront(window());
    if (const auto row = FirstRowOf(groupControllers(), group))
    {
        hideActionsList();
        setSingleSelectedGroupController(row);
        selectionChanged();
    }
}

void MacrosWindowController::editMacroGroup(const MMacroGroup* group)
{
    BringToFront(window());
    if (const auto row = FirstRowOf(groupControllers(), group))
    {
        hideActionsList();
        setSingleSelectedGroupController(row);
        setEditState(true);
        i_selectGroup = true;
        selectionChanged();
    }
}

void MacrosWindowController::editMacroSmartGroup(const MMacroSmartGroup* group)
{
    BringToFront(window());
    if (const auto row = FirstRowOf(groupControllers(), group))
    {
        hideActionsList();
        setSingleSelectedGroupController(row);
        setEditState(true);
        i_selectGroup = true;
        selectionChanged();
    }
}

void MacrosWindowController::selectMacroObject(const MMacroSerializedObject* object)
{
    if (!object)
        return;
    if (const MMacroGroup* group = object->GetAsMacroGroup())
        selectMacroGroup(group);
    else if (const MMacroSmartGroup* smart = object->GetAsMacroSmartGroup())
        selectMacroSmartGroup(smart);
    else if (const MMacro* macro = object->GetAsMacro())
        selectMacro(macro);
    else
        QVAssertFailed("false");
}

void MacrosWindowController::selectMacroGroup(const QString& nameOrUID, const QString& macrosFilter)
{
    BringToFront(window());
    int matches = 0;
    std::shared_ptr<MacroGroupViewListItemController> matched;
    for (const auto& controller : groupControllers())
        if (const MMacroSerializedObject* entry = controller->macroGroupEntry(); entry && entry->NameOrUIDMatches(nameOrUID))
        {
            ++matches;
            matched = controller;
        }
    if (matches != 1)
        return;
    hideActionsList();
    setSingleSelectedGroupController(matched);
    i_selectGroup = false;
    // The search field and the filtered rebuild come with the macro list's search.
    if (!macrosFilter.isEmpty())
        QVLog("always", "Searching the macro list is not available on this system");
}

// ---- The action catalogue ----

void MacrosWindowController::setActionsFilter(const QString& filter)
{
    BringToFront(window());
    if (!isMacroEditDetail() && (i_displayingGroups || !i_macrosViewList || i_macrosViewList->countOfSelectedViews() != 1))
        return;
    setEditState(true);
    showActionsList();
    // The catalogue itself comes later: there is nothing to filter yet.
    QVAssertFailed("i_actionCategoriesController");
    Q_UNUSED(filter);
}

void MacrosWindowController::setActionsCategory(const QString& category, const QString& filter)
{
    BringToFront(window());
    if (!isMacroEditDetail() && (i_displayingGroups || !i_macrosViewList || i_macrosViewList->countOfSelectedViews() != 1))
        return;
    setEditState(true);
    showActionsList();
    QVAssertFailed("i_actionCategoriesController");
    Q_UNUSED(category);
    Q_UNUSED(filter);
}

// ---- History and recent macros ----

void MacrosWindowController::macroHistoryControllerSelectMacroUID(const QString& uid)
{
    const MMacro* macro = MMacroSerializedObject::FindMacroByUID(uid);
    if (!macro)
    {
        QVAssertFailed("foundMacro");
        return;
    }
    selectMacro(macro);
}
