// The Macros window's commands on what is selected: Copy as XML, the Copy As actions, Make
// Alias, Copy UUIDs and Enable/Disable, with the test of each. Every command takes what it acts
// on as an argument: the window collects its lists' selection and where the focus and the detail
// area are into one MacrosCommandSelection, so no command reaches into a list. Copy as Text and
// Copy as Image act on the detail area and take the window.
// Main thread only.
#pragma once

#include <functional>
#include <optional>

#include <QByteArray>
#include <QString>

#include "MacrosWindow/MacroGroupListController.h"
#include "MacrosWindow/MacroListController.h"
#include "MacrosWindow/MacrosWindowChange.h"

class ActionViewListController;
class MacrosWindowController;
class QVImage;

struct MacrosCommandSelection
{
    enum class Detail
    {
        kNone,
        kGroup,
        kSmartGroup,
        kMacro,
        kWebContent,
    };
    // The first responder when it is a list itself (a field inside a list does not count).
    enum class FocusedList
    {
        kNone,
        kGroups,
        kMacros,
        kOther,
    };

    // The selected group rows, and the selected macro rows as they are and with a selected
    // filtered-macro holder replaced by the rows it stands for.
    MacroGroupListController::GroupControllers groups;
    MacroListController::MacroControllers macros;
    MacroListController::MacroControllers macrosIncludingFiltered;
    // Some group row or the disabled-groups holder is selected; some macro row is selected.
    bool hasGroupSelection = false;
    bool hasMacroSelection = false;
    // The focus is the list or inside it.
    bool groupsHaveFocus = false;
    bool macrosHaveFocus = false;
    FocusedList focusedList = FocusedList::kNone;
    Detail detail = Detail::kNone;
    // The page of descriptions describes the group selection.
    bool displayingGroups = false;
    bool actionsListVisible = false;
    // The macro editor's action lists: the deepest one and the one last worked in.
    ActionViewListController* deepestActions = nullptr;
    ActionViewListController* bestActions = nullptr;
    // The window the changes come from.
    MacrosWindowChange::Source source = nullptr;
};

namespace MacrosWindowCommands
{
// The XML property-list text of the macros' export dictionaries, and of the groups'.
QString MacrosAsXML(const MacroListController::MacroControllers& controllers);
QString GroupsAsXML(const MacroGroupListController::GroupControllers& controllers);

bool CanCopyAsXML(const MacrosCommandSelection& selection);
void CopyAsXML(const MacrosCommandSelection& selection);
// Execute Macro, Execute Subroutine, Set Macro Enabled and Mark Macro: one selected macro.
bool CanCopyAsMacroAction(const MacrosCommandSelection& selection);
// Toggle Macro Group and Set Macro Group Enabled: one selected group.
bool CanCopyAsGroupAction(const MacrosCommandSelection& selection);
// A command that finds no single target still places its action, with an empty target: the
// menu validation keeps it out of reach in that case.
void CopyAsExecuteMacro(const MacrosCommandSelection& selection);
void CopyAsExecuteSubroutine(const MacrosCommandSelection& selection);
void CopyAsSetMacroEnabled(const MacrosCommandSelection& selection);
void CopyAsMarkMacro(const MacrosCommandSelection& selection);
void CopyAsToggleMacroGroup(const MacrosCommandSelection& selection);
void CopyAsSetMacroGroupEnabled(const MacrosCommandSelection& selection);
bool CanMakeAlias(const MacrosCommandSelection& selection);
void MakeAlias(const MacrosCommandSelection& selection);
bool CanCopyUIDs(const MacrosCommandSelection& selection);
void CopyUIDs(const MacrosCommandSelection& selection);

// The page Copy as Text puts on the clipboard; empty when there is nothing to copy.
QString CopyAsTextPage(MacrosWindowController& window);
void CopyAsText(MacrosWindowController& window);
// A picture of the detail area: the macro editor's actions, the page of descriptions or the
// shown editor, trimmed to a 10-point border; none when nothing is shown.
std::optional<QVImage> GetAsImage(const MacrosWindowController& window);
void CopyAsImage(const MacrosWindowController& window);
// The tallest page Copy as Image renders, in points.
constexpr double kMaximumPageImageHeight = 89700;
// The border a copied picture is trimmed to, in points.
constexpr int kPageImageMargin = 10;

// Enable/Disable: the first selected object decides the direction. Menu titles: none when the
// command cannot act.
std::optional<QString> CanEnableGroups(const MacrosCommandSelection& selection);
std::optional<QString> CanEnableMacros(const MacrosCommandSelection& selection);
std::optional<QString> CanEnableSelection(const MacrosCommandSelection& selection);
void EnableGroups(const MacrosCommandSelection& selection);
void EnableMacros(const MacrosCommandSelection& selection);
void EnableActions(const MacrosCommandSelection& selection);
void EnableSelection(const MacrosCommandSelection& selection);

// Whether the menu item sending `action` may act on the selection, which is collected only for
// these commands; none for any other action. The Enable item also gets its title.
std::optional<bool> Validate(const QByteArray& action, const std::function<MacrosCommandSelection()>& selection,
                             std::optional<QString>& title);
} // namespace MacrosWindowCommands
