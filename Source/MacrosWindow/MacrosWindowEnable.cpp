// The Macros window's one Enable/Disable command: the first selected object decides the
// direction, every selected object is set to it, and the title counts only those that change.
// The enabled state is each object's own active flag; a group's flag leaves its macros' alone.
#include <vector>

#include "HIFramework/QVViewExtensions.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowExtensions.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroGroup.h"
#include "MacrosWindow/ActionList/ActionViewListController.h"
#include "MacrosWindow/MacroGroupViewListItemController.h"
#include "MacrosWindow/MacroViewListItemController.h"
#include "MacrosWindow/MacrosWindowChange.h"
#include "MacrosWindow/MacrosWindowController.h"
#include "MacrosWindow/MacrosWindowInterface.h"
#include "Utility/Text/QVDisplayText.h"
#include "Views/ViewList.h"
#include "XCAF/XErrorHandler.h"

namespace
{
struct EnableKeys
{
    const char* enable1;
    const char* enableN;
    const char* disable1;
    const char* disableN;
};
constexpr EnableKeys kGroupEnableKeys{"qvEnable1MacroGroup", "qvEnableNMacroGroups", "qvDisable1MacroGroup",
                                      "qvDisableNMacroGroups"};
constexpr EnableKeys kMacroEnableKeys{"qvEnable1Macro", "qvEnableNMacros", "qvDisable1Macro", "qvDisableNMacros"};

std::optional<QString> EnableTitleFor(const std::vector<MMacroSerializedObject*>& objects, const EnableKeys& keys)
{
    if (objects.empty())
        return std::nullopt;
    const bool enabling = !objects.front()->IsActive();
    int32_t changing = 0;
    for (const MMacroSerializedObject* object : objects)
        if (object->IsActive() != enabling)
            ++changing;
    if (changing == 0)
        return std::nullopt;
    return enabling ? qvr::stringWithNumber(changing, QString::fromLatin1(keys.enable1),
                                            QString::fromLatin1(keys.enableN))
                    : qvr::stringWithNumber(changing, QString::fromLatin1(keys.disable1),
                                            QString::fromLatin1(keys.disableN));
}

// Sets every object to the opposite of the first one's state; false when there was none.
bool ToggleTogether(const std::vector<MMacroSerializedObject*>& objects, bool& enabled)
{
    if (objects.empty())
        return false;
    enabled = !objects.front()->IsActive();
    for (MMacroSerializedObject* object : objects)
        object->SetIsActive(enabled);
    return true;
}

MacrosWindowChange::ObjectSet AsObjectSet(const std::vector<MMacroSerializedObject*>& objects)
{
    return MacrosWindowChange::ObjectSet(objects.begin(), objects.end());
}

std::vector<MMacroSerializedObject*> SelectedMacros(const MacrosWindowController& window)
{
    std::vector<MMacroSerializedObject*> macros;
    for (const auto& controller : window.selectedMacroViewControllersIncludingFiltered())
        if (MMacro* macro = controller->macro())
            macros.push_back(macro);
    return macros;
}

// The window's first responder when it is a list itself; a field inside a list does not count.
ViewList* FocusedList(const MacrosWindowController& window)
{
    QVWindow* shown = window.window();
    return shown ? qobject_cast<ViewList*>(qvr::realFirstResponder(shown)) : nullptr;
}
} // namespace

std::optional<QString> MacrosWindowController::canEnableGroups() const
{
    const GroupControllers rows = selectedGroupControllers();
    std::vector<MMacroSerializedObject*> groups;
    for (const auto& row : rows)
    {
        MMacroGroup* group = row->macroGroup();
        if (!group || row->isDefaultMacroGroup())
            return std::nullopt;
        groups.push_back(group);
    }
    return EnableTitleFor(groups, kGroupEnableKeys);
}

std::optional<QString> MacrosWindowController::canEnableMacros() const
{
    return EnableTitleFor(SelectedMacros(*this), kMacroEnableKeys);
}

void MacrosWindowController::doEnableGroupsAction(QObject*)
{
    std::vector<MMacroSerializedObject*> groups;
    for (const auto& row : selectedGroupControllers())
    {
        MMacroGroup* group = row->macroGroup();
        QVAssertMessage(group, "mg");
        if (group)
            groups.push_back(group);
    }
    bool enabled = false;
    if (!ToggleTogether(groups, enabled))
        return;
    MacrosWindowInterface::NoteChange(
        enabled ? QStringLiteral("Enable Macro Group") : QStringLiteral("Disable Macro Group"),
        MacrosWindowChange(kMacrosWindowChangeGroupsChanged, this, AsObjectSet(groups)));
}

void MacrosWindowController::doEnableMacrosAction(QObject*)
{
    const std::vector<MMacroSerializedObject*> macros = SelectedMacros(*this);
    bool enabled = false;
    if (!ToggleTogether(macros, enabled))
        return;
    MacrosWindowInterface::NoteChange(enabled ? QStringLiteral("Enable Macro") : QStringLiteral("Disable Macro"),
                                      MacrosWindowChange(kMacrosWindowChangeMacrosChanged, this, AsObjectSet(macros)));
}

std::optional<QString> MacrosWindowController::canEnableSelectionAction() const
{
    ViewList* list = FocusedList(*this);
    if (!list)
        return std::nullopt;
    if (list == groupsViewList() || (groupsViewList() && groupsViewList()->isAncestorOf(list)))
        return canEnableGroups();
    if (list == i_macrosViewList || (i_macrosViewList && i_macrosViewList->isAncestorOf(list)))
        return canEnableMacros();
    if (deepestActionViewListController())
        if (ActionViewListController* best = bestActionViewListController())
            return best->canEnableActions();
    return std::nullopt;
}

void MacrosWindowController::doEnableSelectionAction(QObject* sender)
{
    ViewList* list = FocusedList(*this);
    if (!list)
        return;
    if (list == groupsViewList() || (groupsViewList() && groupsViewList()->isAncestorOf(list)))
        doEnableGroupsAction(sender);
    else if (list == i_macrosViewList || (i_macrosViewList && i_macrosViewList->isAncestorOf(list)))
        doEnableMacrosAction(sender);
    else if (isMacroEditDetail() && bestActionViewListController())
        doEnableActionsAction(sender);
}
