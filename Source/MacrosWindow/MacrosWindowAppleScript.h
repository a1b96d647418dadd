// Stand-in: filtering the macro list and the action catalogue is not built yet; the filters
// only bring the window forward and say so.
// The scripting entry points of the editor windows: they act on the frontmost editor window and
// bring it to the front. Main thread only.
#pragma once

#include <optional>

#include <QString>
#include <QStringList>

#include "Platform/QVResult.h"

class MacrosWindowAppleScript
{
public:
    // Selects the macro with this UID in the frontmost window; false when it shows no such row.
    static bool EditMacro(const QString& uid);
    // The UIDs of the front window's selected groups and macros (one at most here: the selected
    // macro, or the selected group where no macro is), or, while the edited macro's action list
    // has the focus, the numbers of its selected actions as text; none when there is no window.
    static std::optional<QStringList> Selection();
    static std::optional<QStringList> SelectedMacros();
    static std::optional<QStringList> SelectedMacroGroups();
    // Selects the rows of these objects in the front window: one group or macro, or actions of
    // one macro (given by their numbers as text), which that macro's action list then shows.
    static QVResult<void> SetSelection(const QStringList& uids);
    static bool IsSelected(const QString& uid);
    // The window shows no row of disabled groups.
    static bool IsDisabledMacroGroupHolderSelected() { return false; }
    static void SetMacrosFilter(const QString& search);
    static void SelectMacroGroupFilter(const QString& group, const QString& search);
    static void SetActionsFilter(const QString& search);
    static void SetActionsCategoryFilter(const QString& category, const QString& search);
};
