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
#include "MacrosWindow/MacrosWindowRows.h"
#include "Views/ViewList.h"
#include "Views/ViewListItem.h"
#include "XCAF/XErrorHandler.h"

namespace
{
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
            if (const auto controller = MacrosWindowMacroRow(row); controller && controller->macro() == macro)
                found = row;
    return found;
}

// The first group-list row standing for `object`.
std::shared_ptr<MacroGroupViewListItemController>
FirstRowOf(const MacrosWindowController::GroupControllers& rows, const MMacroSerializedObject* object)
{
    for (const auto& controller : rows)
        if (object && controller->macroGroupEntry() == object)
            return controller;
    return nullptr;
}

// Shows `macro`, through its own group when the macro list does not list it; with `edit` the
// window enters edit state on the way.
void ShowMacro(MacrosWindowController& window, const MMacro* macro, bool edit)
{
    if (!macro)
        return;
    // 1.
    if (window.isMacroEditDetail() && window.macroEditDetailController() &&
        window.macroEditDetailController()->macro() == macro)
    {
        if (edit)
            window.setEditState(true);
        return;
    }
    // 2.
    if (ViewListItem* row = ShownRowOfMacro(window.macrosViewList(), macro))
    {
        window.macrosViewList()->setSingleSelectedView(row);
        if (edit)
            window.setEditState(true);
        window.setCanSelectName(true);
        window.macroList().setSelectMacros(std::vector<const MMacro*>{macro});
        window.selectionChanged();
        return;
    }
    // 3. Through the macro's own group: selecting its row rebuilds the macro list at once.
    const MMacroGroup* group = macro->GetOwningGroup();
    if (!group)
    {
        QVAssertFailed("ownerGroup");
        return;
    }
    const auto groupRow = FirstRowOf(window.groupControllers(), group);
    if (!groupRow)
    {
        QVAssertFailed("foundGroup");
        return;
    }
    const QString uid = macro->GetUID();
    if (window.macrosViewList())
        window.macrosViewList()->setSelectedViews({});
    window.setCanSelectName(true);
    window.macroList().setSelectMacros(std::vector<const MMacro*>{macro});
    window.setSingleSelectedGroupController(groupRow);
    if (edit)
    {
        window.setEditState(true);
        window.setCanSelectName(true);
    }
    // The rebuild may have consumed the request, and the macro itself may be gone by now.
    if (const MMacro* again = MMacroSerializedObject::FindMacroByUID(uid))
        window.macroList().setSelectMacros(std::vector<const MMacro*>{again});
    window.selectionChanged();
}
} // namespace

void MacrosWindowController::selectMacro(const MMacro* macro)
{
    ShowMacro(*this, macro, false);
}

void MacrosWindowController::editMacro(const MMacro* macro)
{
    ShowMacro(*this, macro, true);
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
// Selects the first row of `object` alone; with `edit` its editor is shown, asked for the name.
void ShowGroupRow(MacrosWindowController& window, const MMacroSerializedObject* object, bool edit)
{
    BringToFront(window.window());
    const auto row = FirstRowOf(window.groupControllers(), object);
    if (!row)
        return;
    window.hideActionsList();
    window.setSingleSelectedGroupController(row);
    if (edit)
    {
        window.setEditState(true);
        window.setSelectGroupRequest(true);
    }
    window.selectionChanged();
}
} // namespace

void MacrosWindowController::selectMacroGroup(const MMacroGroup* group)
{
    ShowGroupRow(*this, group, false);
}

void MacrosWindowController::selectMacroSmartGroup(const MMacroSmartGroup* group)
{
    ShowGroupRow(*this, group, false);
}

void MacrosWindowController::editMacroGroup(const MMacroGroup* group)
{
    ShowGroupRow(*this, group, true);
}

void MacrosWindowController::editMacroSmartGroup(const MMacroSmartGroup* group)
{
    ShowGroupRow(*this, group, true);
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

namespace
{
// Whether the catalogue may open for the window's selection: the macro editor shows, or exactly
// one macro is selected while the macro selection shows.
bool CatalogueMayOpen(const MacrosWindowController& window)
{
    return window.isMacroEditDetail() ||
           (!window.displayingGroups() && window.macrosViewList() && window.macrosViewList()->countOfSelectedViews() == 1);
}
} // namespace

void MacrosWindowController::setActionsFilter(const QString& filter)
{
    setActionsCategory(QString(), filter);
}

void MacrosWindowController::setActionsCategory(const QString& category, const QString& filter)
{
    BringToFront(window());
    if (!CatalogueMayOpen(*this))
        return;
    setEditState(true);
    showActionsList();
    // The catalogue itself comes later: there is nothing to filter yet.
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

// ---- By UID, for the rest of the editor ----

bool MacrosWindowController::selectObjectWithUID(const QString& uid)
{
    const MMacroSerializedObject* object = MMacroSerializedObject::FindObjectByUID(uid);
    if (!object)
        return false;
    selectMacroObject(object);
    return !uid.isEmpty() && selectedObjectUID() == uid;
}

MMacro* MacrosWindowController::currentlyEditingMacro() const
{
    MacroEditDetailController* editor = macroEditDetailController();
    return editor ? editor->macro() : nullptr;
}

QString MacrosWindowController::selectedObjectUID() const
{
    const auto singleGroup = [this]() -> QString {
        if (!groupsViewList() || groupsViewList()->countOfSelectedViews() != 1)
            return QString();
        const auto controller = MacrosWindowGroupRow(groupsViewList()->selectedViews().front());
        const MMacroSerializedObject* entry =
            controller && !controller->isDisabledGroupHolder() ? controller->macroGroupEntry() : nullptr;
        return entry ? entry->GetUID() : QString();
    };
    const auto singleMacro = [this]() -> QString {
        if (!macrosViewList() || macrosViewList()->countOfSelectedViews() != 1)
            return QString();
        const auto controller = MacrosWindowMacroRow(macrosViewList()->selectedViews().front());
        const MMacro* macro = controller ? controller->macro() : nullptr;
        return macro ? macro->GetUID() : QString();
    };
    // A selected macro stands before the group that lists it.
    if (macrosViewList() && macrosViewList()->countOfSelectedViews() > 0)
        return singleMacro();
    return singleGroup();
}
