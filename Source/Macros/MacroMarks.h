// The engine's marked macros: a set of macro UIDs shown as marks in palettes and menus and
// changed by the mark-macro action. Kept between runs in "Quavrel Macro Marks.plist" in the
// application-support folder. Main thread only.
//
// Each change is saved shortly afterwards (changes in quick succession are saved once), not
// only at Stop, so marks survive an engine that ends without quitting.
#pragma once

#include <QString>

class MacroMarks
{
public:
    // Seconds between a change and its save; further changes within it are saved together.
    static constexpr double kSaveDelay = 1.0;

    // Reads the file (missing or unreadable: no marks).
    static void Start();
    // Saves at once and stops saving.
    static void Stop();
    static bool GetMarked(const QString& uid);
    // Posts QV_MacroMarkChanged {UID, Marked} when the set changes.
    static void SetMarked(const QString& uid, bool marked);
    // Drops the UIDs that name no live macro, group or smart group (after each reload).
    static void RemoveUnused();

    static QString FilePath();
    // Tests point the file elsewhere; an empty path restores the default.
    static void SetFilePathForTesting(const QString& path);
};
