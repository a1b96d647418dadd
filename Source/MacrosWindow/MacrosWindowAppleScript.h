// Stand-in: filtering the macro list and the action catalogue is not built yet; the filters
// only bring the window forward and say so.
// The scripting entry points of the editor windows: they act on the frontmost editor window and
// bring it to the front. Main thread only.
#pragma once

#include <QString>

class MacrosWindowAppleScript
{
public:
    // Selects the macro with this UID in the frontmost window; false when it shows no such row.
    static bool EditMacro(const QString& uid);
    static void SetMacrosFilter(const QString& search);
    static void SelectMacroGroupFilter(const QString& group, const QString& search);
    static void SetActionsFilter(const QString& search);
    static void SetActionsCategoryFilter(const QString& category, const QString& search);
};
