// Stand-in: there is no macro inspector window yet; it offers only the pseudo-UIDs that stand
// for several selected entries and counts the refreshes it is asked for.
#pragma once

#include <optional>

#include <QString>

class MacroInspectorController
{
public:
    // The UID shown for several entries at once, of one group when `groupUID` is given.
    static QString duplicateMacroEntrySelectionForGroupUID(const std::optional<QString>& groupUID)
    {
        return groupUID ? QStringLiteral("Duplicate Macro Entry Selection ") + *groupUID
                        : QStringLiteral("Duplicate Macro Entry Selection");
    }
    static QString duplicateMacroEntrySelection() { return duplicateMacroEntrySelectionForGroupUID(std::nullopt); }
    // The inspector is never open here: a refresh is only counted.
    static void Update() { ++UpdateCount(); }
    static int& UpdateCount()
    {
        static int count = 0;
        return count;
    }
};
