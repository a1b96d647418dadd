// The Macros window's commands on what is selected: Copy as XML, the Copy As actions, Make
// Alias, Copy UUIDs and Enable/Disable, with the test of each. Every command takes what it acts
// on as an argument: the window collects its lists' selection and where the focus and the detail
// area are into one MacrosCommandSelection, so no command reaches into a list. Copy as Text and
// Copy as Image act on the detail area and take the window.
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>

#include "Actions/Framework/ActionPlists.h"
#include "MacrosWindow/MacroGroupListController.h"
#include "MacrosWindow/MacroListController.h"
#include "MacrosWindow/MacrosWindowChange.h"
#include "Platform/Pasteboard.h"
#include "Views/ViewListProtocol.h"

class AExecuteMacro;
class ActionViewListController;
class MMacro;
class MMacroGroup;
class MacrosWindowController;
class QVImage;
class QVWindow;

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
    // The window's sheets (the in-use alert) go on this window.
    QVWindow* alertWindow = nullptr;

    // What the add and delete commands ask of the window's lists, bound by the window: the row
    // each list selects after the given rows are gone, the macro rows with a filtered-macro
    // holder replaced by the rows it stands for, and selecting the default group's row alone
    // (with the focus cleared first). Empty in a selection made without a window.
    std::function<std::shared_ptr<MacroGroupViewListItemController>(
        const MacroGroupListController::GroupControllers&)>
        groupAfterDeleting;
    std::function<std::shared_ptr<MacroViewListItemController>(const MacroListController::MacroControllers&)>
        macroAfterDeleting;
    std::function<MacroListController::MacroControllers(const MacroListController::MacroControllers&)> expandMacros;
    std::function<void()> clearFocus;
    std::function<void()> selectDefaultGroupRow;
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

// ---- The pasteboard item of macros and groups (copy, cut and drags out of the two lists) ----
// Each value is a binary property list; the item also carries the names as UTF-8 text, one line
// each.
namespace MacrosPasteboard
{
inline const QString kMacroUIDsType = QStringLiteral("com.tollmere.quavrel.macrouidsarray");
inline const QString kMacrosType = QStringLiteral("com.tollmere.quavrel.macrosarray");
inline const QString kMacroGroupUIDsType = QStringLiteral("com.tollmere.quavrel.macrogroupuidsarray");
inline const QString kMacroGroupsType = QStringLiteral("com.tollmere.quavrel.macrogroupsarray");
// What a drag out of each list offers, whatever the modifiers: the drop target narrows it.
constexpr uint64_t kMacrosSourceOperations = 55; // copy, link, generic, move, delete
constexpr uint64_t kGroupsSourceOperations = 37; // copy, generic, delete
} // namespace MacrosPasteboard
// Macro rows as they are listed (a filtered-macro holder already replaced by its rows): the
// names, UIDs and macros, each array present even when empty. None for no rows.
std::optional<Platform::PasteboardContents>
MacrosPasteboardItem(const MacroListController::MacroControllers& rows);
// Group rows: the names (the holder's too), and the UIDs and entries of the rows that have one,
// each array only when it is not empty. None for no rows.
std::optional<Platform::PasteboardContents>
GroupsPasteboardItem(const MacroGroupListController::GroupControllers& rows);
// Copy replaces the clipboard with the one item; cut copies, then deletes as a cut.
void CopyMacroGroups(const MacroGroupListController::GroupControllers& rows);
void CutMacroGroups(const MacrosCommandSelection& selection, const MacroGroupListController::GroupControllers& rows);
void CopyMacros(const MacroListController::MacroControllers& rows);
void CutMacros(const MacrosCommandSelection& selection, const MacroListController::MacroControllers& rows);

// ---- Paste and duplicate ----
// The most a pasted or dropped value may hold; a larger one is not read into the model.
constexpr qsizetype kMaximumPastedBytes = ActionPlists::kMaximumPasteboardBytes;
// The one selected row when it is a macro group: where pasted macros go.
MMacroGroup* PasteDestination(const MacrosCommandSelection& selection);
enum class PasteList
{
    kGroups,
    kMacros,
};
// What a list can paste from a clipboard offering `offered`: groups, macros into a paste
// destination, a palette theme onto selected macro groups, an icon onto the selected rows.
// Copied actions are the action list's.
bool CanPaste(const MacrosCommandSelection& selection, PasteList list, const QStringList& offered);
// The paste of a list, and the one a text field of the window offers first (true: taken, so the
// field pastes no text). The clipboard is read without holding up the window; the model changes
// when the value has arrived. Groups come ahead of macros, macros ahead of themes and icons.
void Paste(const MacrosCommandSelection& selection, PasteList list, const QStringList& offered);
// The theme's settings onto the group editor's group, else onto every selected macro group (a
// commit even when there is none); an icon (our saved form, else a picture) onto the rows.
bool PasteThemedPaletteInfo(const MacrosCommandSelection& selection, const QByteArray& data);
bool PasteXIcon(const MacrosCommandSelection& selection, bool groups, const QString& type, const QByteArray& data);
bool TryPaste(const MacrosCommandSelection& selection, const QStringList& offered);
// The pasting itself, from the bytes of each type (binary or XML property lists): a value of
// the wrong kind or too large pastes nothing; an element the model cannot load is skipped.
// Each answers whether it committed.
bool PasteMacroGroupArray(const MacrosCommandSelection& selection, const QByteArray& data);
bool PasteMacros(const MacrosCommandSelection& selection, MMacroGroup& destination, const QByteArray& data);
// Macros loaded from `array` into `destination` inside one insertion (UIDs kept while free).
std::vector<MMacro*> InsertMacrosFromPlist(const QVariantList& array, MMacroGroup& destination);
// Copies named with " copy" beside their originals, selected for renaming; references among the
// duplicated macros follow their copies.
void DuplicateMacros(const MacrosCommandSelection& selection, const std::vector<MMacro*>& macros);
void DuplicateMacroGroups(const MacrosCommandSelection& selection, const MacroGroupListController::GroupControllers& rows);
void DuplicateSelection(const MacrosCommandSelection& selection, PasteList list);

// ---- Drops on the group list ----
// The first URL a drag carries (text/uri-list, its first 64 KiB), when it is a file or a web
// address; any other scheme gives none.
std::optional<QUrl> DroppedURL(const QVDraggingInfo& info);
// The operation a drop of `info` on a group would make with `modifiers` held: Alt alone keeps
// only copy, Alt+Ctrl only link; our own macros move, copy or alias, macros from the library
// copy, a URL is generic (a drag from another program offers generic with its copy).
uint64_t DropOperation(const QVDraggingInfo& info, uint64_t modifiers);
// The drop on `target` (the row under the pointer, which must be a macro group): `dragged` are
// the macro rows this window's own macros list is dragging, the only macros a UID array may
// move, copy or alias, so a foreign drag of UIDs changes nothing. True when it changed something.
bool PerformDrop(const MacrosCommandSelection& selection, const QVDraggingInfo& info, uint64_t modifiers,
                 MacroGroupViewListItemController* target, const MacroListController::MacroControllers& dragged);

// ---- Adding and deleting groups and macros ----
// Each ends in one commit that selects the new object and starts editing its name.
void AddGroup(const MacrosCommandSelection& selection);
void AddSmartGroup(const MacrosCommandSelection& selection);
// Into the single selected macro group; otherwise into the default group, whose row the window
// then selects alone.
void AddMacro(const MacrosCommandSelection& selection);
// Where the new-macro wizard puts its macro: the group the selection stands for, else the
// default group.
MMacroGroup* MacroGroupForNewMacro(const MacrosCommandSelection& selection);
// A new macro beside `edited` in its group, named after it, and an Execute Macro action aimed at
// it that the caller owns; nothing is committed (the caller fills the macro and commits).
std::pair<MMacro*, std::unique_ptr<AExecuteMacro>> NewMacroForEngroup(MMacro& edited);

bool CanDeleteGroups(const MacrosCommandSelection& selection);
bool CanDeleteMacros(const MacrosCommandSelection& selection);
// Every delete, cut and drag-away of rows ends in these. The default group and rows without an
// entry are never deleted; a cut does not warn about macros still executed elsewhere.
void DeleteGroupRows(const MacrosCommandSelection& selection, const MacroGroupListController::GroupControllers& rows,
                     bool isCut);
void DeleteMacroRows(const MacrosCommandSelection& selection, const MacroListController::MacroControllers& rows,
                     bool isCut);
void DeleteSelectedGroups(const MacrosCommandSelection& selection);
void DeleteSelectedMacros(const MacrosCommandSelection& selection);
// The number of Execute Macro and Execute Subroutine actions left aimed at the deleted macros,
// and the macro holding the last one found; the alert when there is any.
struct InUseReport
{
    int count = 0;
    QString callerName;
};
InUseReport DeletedMacrosInUse(const QSet<QString>& deletedUIDs);
void CheckDeletedMacros(const MacrosCommandSelection& selection, const QSet<QString>& deletedUIDs);

// Whether the menu item sending `action` may act on the selection, which is collected only for
// these commands; none for any other action. The Enable item also gets its title.
std::optional<bool> Validate(const QByteArray& action, const std::function<MacrosCommandSelection()>& selection,
                             std::optional<QString>& title);
} // namespace MacrosWindowCommands
