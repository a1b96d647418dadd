// How a Macros window takes a committed change of the model: what it rebuilds, which rows it
// binds again, whether the page of descriptions is redrawn, and (in the window that made the
// change) what it selects afterwards.
#include <algorithm>

#include "Macros/MMacro.h"
#include "Macros/MMacroGroup.h"
#include "Macros/MMacroSmartGroup.h"
#include "MacrosWindow/MacroEditDetailController.h"
#include "MacrosWindow/MacroGroupEditDetailController.h"
#include "MacrosWindow/MacroGroupViewListItemController.h"
#include "MacrosWindow/MacroSmartGroupEditDetailController.h"
#include "MacrosWindow/MacroViewListItemController.h"
#include "MacrosWindow/MacrosWindowChange.h"
#include "MacrosWindow/MacrosWindowController.h"
#include "MacrosWindow/MacrosWindowRows.h"
#include "HIFramework/QVWindow.h"
#include "Views/ViewList.h"
#include "Views/ViewListItem.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"

namespace
{
const QString kMacrosDeletedNotification = QStringLiteral("MacrosDeleted");

// The rebuild asks for the detail area's decision itself.
void ChangesReloadMacros(MacrosWindowController* window)
{
    window->reloadMacros(false);
}

void PostMacrosDeleted()
{
    XNotificationCenter::PostApplicationInternalNotification(kMacrosDeletedNotification);
}
} // namespace

void MacrosWindowController::noteChange(const MacrosWindowChange& change)
{
    const bool fromHere = change.Select() != kMacrosWindowChangeSelectNone &&
                          change.GetSource() == static_cast<const void*>(this);
    const qsizetype count = qsizetype(change.SelectObjects().size());
    // The list concerned takes the focus unless one object is selected for editing.
    const auto focusRule = [&](ViewList* list) {
        if (!list || !window())
            return;
        if (count >= 2 || (count == 1 && (change.Select() == kMacrosWindowChangeSelect || !editState())))
            window()->makeFirstResponder(list);
    };
    const auto selectFromChange = [&] {
        i_canSelectName = true;
        std::vector<const MMacro*> macros;
        for (const MMacroSerializedObject* object : change.SelectObjects())
        {
            const MMacro* macro = object ? object->GetAsMacro() : nullptr;
            if (!macro)
            {
                QVAssertFailed("m->GetAsMacro()");
                continue;
            }
            macros.push_back(macro);
        }
        mMacroList->setSelectMacros(macros);
    };
    switch (change.Type())
    {
    case kMacrosWindowChangeGroupsDeleted:
        if (!fromHere)
            reloadGroups(true);
        else
        {
            if (count >= 2 || (count == 1 && !editState()))
                if (window() && groupsViewList())
                    window()->makeFirstResponder(groupsViewList());
            mGroupList->reloadGroups(false, std::optional<ConstEntrySet>(ConstEntrySet(change.SelectObjects().begin(),
                                                                           change.SelectObjects().end())));
        }
        PostMacrosDeleted();
        break;
    case kMacrosWindowChangeGroupsAdded:
    case kMacrosWindowChangeSmartGroupsAdded:
        if (!fromHere)
            reloadGroups(true);
        else
        {
            mGroupList->reloadGroups(true, std::optional<ConstEntrySet>(ConstEntrySet(change.SelectObjects().begin(),
                                                                          change.SelectObjects().end())));
            if (change.Select() == kMacrosWindowChangeSelectAndEdit && count == 1)
                setEditState(true);
            focusRule(groupsViewList());
            i_selectGroup = true;
            selectionChanged();
        }
        break;
    case kMacrosWindowChangeSmartGroupsDeleted:
        reloadGroups(true);
        break;
    case kMacrosWindowChangeGroupsChanged:
    case kMacrosWindowChangeSmartGroupsChanged:
    case kMacrosWindowChangeSmartGroupSearchChanged:
    case kMacrosWindowChangeMacrosChanged:
        noteObjectChange(change);
        break;
    case kMacrosWindowChangeMacrosDeleted:
        mMacroList->setSelectMacros(QSet<QString>());
        if (fromHere)
        {
            selectFromChange();
            // After a deletion the next macro is selected without starting name editing.
            i_canSelectName = false;
            focusRule(macrosViewList());
        }
        else
            i_canSelectName = false;
        ChangesReloadMacros(this);
        PostMacrosDeleted();
        break;
    case kMacrosWindowChangeMacrosAdded:
        mMacroList->setSelectMacros(QSet<QString>());
        i_canSelectName = true;
        if (!fromHere)
        {
            ChangesReloadMacros(this);
            break;
        }
        selectFromChange();
        ChangesReloadMacros(this);
        ensureAllMacrosVisibleFromMacroSerializedObjectSet(
            std::vector<const MMacroSerializedObject*>(change.SelectObjects().begin(), change.SelectObjects().end()));
        if (change.Select() == kMacrosWindowChangeSelectAndEdit && count == 1)
            setEditState(true);
        focusRule(macrosViewList());
        // The rebuilds may have consumed the request.
        selectFromChange();
        selectionChanged();
        break;
    case kMacrosWindowChangeMacrosMoved:
        ChangesReloadMacros(this);
        selectionChanged();
        break;
    case kMacrosWindowChangeThemeChanged:
        noteThemeChange(change);
        break;
    case kMacrosWindowChangeFavoriteActionsChanged:
        noteFavoriteActionsChange(change);
        break;
    default:
        break;
    }
    updateButtons();
}

void MacrosWindowController::noteObjectChange(const MacrosWindowChange& change)
{
    const MacrosWindowChange::ObjectSet& changed = change.Objects();
    const auto isChanged = [&changed](const MMacroSerializedObject* object) {
        return object && changed.contains(object);
    };
    const void* source = change.GetSource();
    // 1. The editor that made the change keeps what it has.
    if (isSmartGroupEditDetail() && i_smartGroupEditDetailController &&
        source != static_cast<const void*>(i_smartGroupEditDetailController.get()))
        if (MMacroSmartGroup* smart = i_smartGroupEditDetailController->macroSmartGroup(); isChanged(smart))
            i_smartGroupEditDetailController->setMacroSmartGroup(smart);
    if (isGroupEditDetail() && i_groupEditDetailController &&
        source != static_cast<const void*>(i_groupEditDetailController.get()))
        if (MMacroGroup* group = i_groupEditDetailController->macroGroup(); isChanged(group))
            i_groupEditDetailController->setMacroGroup(group);
    if (isMacroEditDetail() && i_macroEditDetailController &&
        source != static_cast<const void*>(i_macroEditDetailController.get()))
        if (MMacro* macro = i_macroEditDetailController->macro(); isChanged(macro))
            i_macroEditDetailController->setMacro(macro);
    // 2.
    bool anyMacro = false;
    bool anyGroup = false;
    bool anyMacroGroup = false;
    for (const MMacroSerializedObject* object : changed)
    {
        if (!object)
            continue;
        if (const MMacro* macro = object->GetAsMacro())
        {
            macro->ClearSizeCache();
            anyMacro = true;
        }
        else if (object->GetAsMacroGroup())
            anyGroup = anyMacroGroup = true;
        else if (object->GetAsMacroSmartGroup())
            anyGroup = true;
    }
    if (anyGroup)
        reloadGroups(false);
    // 3. A selected smart group whose search changed may list other macros now.
    bool selectedSmartGroupChanged = false;
    if (change.Type() == kMacrosWindowChangeSmartGroupSearchChanged && groupsViewList())
        for (ViewListItem* row : groupsViewList()->selectedViews())
            if (const auto controller = MacrosWindowGroupRow(row))
                if (isChanged(controller->macroSmartGroup()))
                    selectedSmartGroupChanged = true;
    // 4.
    for (const auto& controller : groupControllers())
        if (const MMacroSerializedObject* entry = controller->macroGroupEntry(); isChanged(entry))
            controller->setMacroGroupEntry(entry);
    if (macrosViewList())
        for (ViewListItem* row : macrosViewList()->allSubviews())
            if (const auto controller = MacrosWindowMacroRow(row))
                if (const MMacro* macro = controller->macro(); isChanged(macro))
                    controller->setMacro(macro);
    // 5. A rebuild when time or a changed smart group decides what is listed, else a re-sort.
    if (anyMacro || selectedSmartGroupChanged)
        ChangesReloadMacros(this);
    // 6.
    if (isWebContentDetail())
        for (const MMacroSerializedObject* object : changed)
            if (object && i_webContentDisplayUIDs.contains(object->GetUID()))
            {
                selectionChanged();
                break;
            }
    // 7.
    if (anyMacroGroup)
        mGroupList->updateDisabledGroupHolder();
}

void MacrosWindowController::noteThemeChange(const MacrosWindowChange& change)
{
    const MacrosWindowChange::ObjectSet& changed = change.Objects();
    // 1.
    if (isGroupEditDetail() && i_groupEditDetailController &&
        change.GetSource() != static_cast<const void*>(i_groupEditDetailController.get()))
        if (const MMacroGroup* group = i_groupEditDetailController->macroGroup(); group && changed.contains(group))
            i_groupEditDetailController->updateForThemeChange();
    // 2.
    if (isWebContentDetail())
        for (const MMacroSerializedObject* object : changed)
            if (object && i_webContentDisplayUIDs.contains(object->GetUID()))
            {
                selectionChanged();
                break;
            }
}

void MacrosWindowController::noteFavoriteActionsChange(const MacrosWindowChange&)
{
    // The action catalogue reloads its favourites; it has not been made here yet.
}

void MacrosWindowController::ensureAllMacrosVisibleFromMacroSerializedObjectSet(
    const std::vector<const MMacroSerializedObject*>& macros)
{
    // 1.
    MacroSet visible;
    getPotentiallyVisibleMacroSet(visible);
    std::vector<const MMacro*> remaining;
    bool someVisible = false;
    for (const MMacroSerializedObject* object : macros)
    {
        const MMacro* macro = object ? object->GetAsMacro() : nullptr;
        if (!macro)
        {
            QVAssertFailed("m->GetAsMacro()");
            continue;
        }
        if (visible.contains(const_cast<MMacro*>(macro)))
            someVisible = true;
        else
            remaining.push_back(macro);
    }
    if (remaining.empty())
        return;
    // 2.
    std::unordered_set<const MMacroGroup*> owners;
    for (const MMacro* macro : remaining)
        if (const MMacroGroup* group = macro->GetOwningGroup())
            owners.insert(group);
    // 3.
    GroupControllers needed;
    for (const auto& controller : groupControllers())
        if (const MMacroGroup* group = controller->macroGroup(); group && owners.contains(group))
            needed.push_back(controller);
    if (needed.empty())
    {
        QVAssertFailed("!IsEmpty( neededGroupControllers )");
        return;
    }
    // 4.
    if (someVisible && groupsViewList())
        for (ViewListItem* row : groupsViewList()->selectedViews())
            if (auto controller = MacrosWindowGroupRow(row))
                if (std::find(needed.begin(), needed.end(), controller) == needed.end())
                    needed.push_back(controller);
    // 5.
    setSelectedGroupControllers(needed);
    ChangesReloadMacros(this);
}
