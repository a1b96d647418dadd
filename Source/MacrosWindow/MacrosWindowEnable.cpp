// The Macros window's one Enable/Disable command: the first selected object decides the
// direction, every selected object is set to it, and the title counts only those that change.
// The enabled state is each object's own active flag; a group's flag leaves its macros' alone.
#include "MacrosWindow/MacrosWindowCommands.h"

#include <vector>

#include "Macros/MMacro.h"
#include "Macros/MMacroGroup.h"
#include "MacrosWindow/ActionList/ActionViewListController.h"
#include "MacrosWindow/MacroGroupViewListItemController.h"
#include "MacrosWindow/MacroViewListItemController.h"
#include "MacrosWindow/MacrosWindowChange.h"
#include "MacrosWindow/MacrosWindowInterface.h"
#include "Utility/Text/QVDisplayText.h"
#include "XCAF/XErrorHandler.h"

namespace
{
using Selection = MacrosCommandSelection;
using FocusedList = MacrosCommandSelection::FocusedList;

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

std::vector<MMacroSerializedObject*> SelectedMacros(const Selection& selection)
{
    std::vector<MMacroSerializedObject*> macros;
    for (const auto& controller : selection.macrosIncludingFiltered)
        if (MMacro* macro = controller->macro())
            macros.push_back(macro);
    return macros;
}
} // namespace

std::optional<QString> MacrosWindowCommands::CanEnableGroups(const Selection& selection)
{
    std::vector<MMacroSerializedObject*> groups;
    for (const auto& row : selection.groups)
    {
        MMacroGroup* group = row->macroGroup();
        if (!group || row->isDefaultMacroGroup())
            return std::nullopt;
        groups.push_back(group);
    }
    return EnableTitleFor(groups, kGroupEnableKeys);
}

std::optional<QString> MacrosWindowCommands::CanEnableMacros(const Selection& selection)
{
    return EnableTitleFor(SelectedMacros(selection), kMacroEnableKeys);
}

void MacrosWindowCommands::EnableGroups(const Selection& selection)
{
    std::vector<MMacroSerializedObject*> groups;
    for (const auto& row : selection.groups)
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
        MacrosWindowChange(kMacrosWindowChangeGroupsChanged, selection.source, AsObjectSet(groups)));
}

void MacrosWindowCommands::EnableMacros(const Selection& selection)
{
    const std::vector<MMacroSerializedObject*> macros = SelectedMacros(selection);
    bool enabled = false;
    if (!ToggleTogether(macros, enabled))
        return;
    MacrosWindowInterface::NoteChange(enabled ? QStringLiteral("Enable Macro") : QStringLiteral("Disable Macro"),
                                      MacrosWindowChange(kMacrosWindowChangeMacrosChanged, selection.source, AsObjectSet(macros)));
}

void MacrosWindowCommands::EnableActions(const Selection& selection)
{
    ActionViewListController* best = selection.bestActions;
    QVAssertMessage(best, "self.bestActionViewListController");
    if (best)
        best->toggleActionsEnable();
}

std::optional<QString> MacrosWindowCommands::CanEnableSelection(const Selection& selection)
{
    switch (selection.focusedList)
    {
    case FocusedList::kNone:
        return std::nullopt;
    case FocusedList::kGroups:
        return CanEnableGroups(selection);
    case FocusedList::kMacros:
        return CanEnableMacros(selection);
    case FocusedList::kOther:
        break;
    }
    if (selection.deepestActions && selection.bestActions)
        return selection.bestActions->canEnableActions();
    return std::nullopt;
}

void MacrosWindowCommands::EnableSelection(const Selection& selection)
{
    switch (selection.focusedList)
    {
    case FocusedList::kNone:
        return;
    case FocusedList::kGroups:
        EnableGroups(selection);
        return;
    case FocusedList::kMacros:
        EnableMacros(selection);
        return;
    case FocusedList::kOther:
        break;
    }
    if (selection.detail == MacrosCommandSelection::Detail::kMacro && selection.bestActions)
        EnableActions(selection);
}
