// Stand-in: committed changes are saved, macro files import, other imports fail clearly, and
// nothing is sorted by use.
// The editor windows as the rest of the editor sees them. Main thread only.
#pragma once

#include <functional>

#include <QObject>
#include <QString>
#include <QVariantMap>

#include "MacrosWindow/MacrosWindowChange.h"

class MacrosWindowController;
class QVWindow;
class QWidget;
class MMacroSerializedObject;

class MacrosWindowInterface
{
public:
    // Builds the windows from the loaded domain (where there is a GUI application): one per
    // settings dictionary the last run saved, or one new window.
    static void Start();
    // Shows them, the front one last.
    static void ApplicationDidFinishLaunching();
    // Saves every shown window's settings, the front one first, and closes the windows.
    static void ApplicationWillTerminate();
    // One more window made from the front window's settings for a new window, brought to the
    // front; null when there is no window.
    static MacrosWindowController* NewEditorWindow();
    // The window became key: it moves to the front of the list.
    static void WindowDidBecomeKey(MacrosWindowController* controller);
    // The window closes: it leaves the list; the last one stays in it and the editor quits.
    static void WindowWillClose(MacrosWindowController* controller);
    // Runs `job` on the main thread once the shown window has been drawn on the screen for the
    // first time (at once, queued, when there is no window or it is drawn already).
    static void WhenWindowDrawn(std::function<void()> job);
    // For start timing: marks "listdrawn" once the front window's macro list has drawn a row.
    static void MarkWhenMacroListDrawn();
    // The front window; null before Start, after ApplicationWillTerminate and without a GUI.
    static MacrosWindowController* Window();
    // Its window; null where there is none.
    static QVWindow* ShownWindow();
    // Imports a macro, action or library file into the front window; false when it cannot.
    // Mode 0 imports disabled, 1 enabled, 2 as the modifier keys say.
    static bool ImportFromURL(const QString& path, int mode);
    // Imports the array of a macro exchange file (mode 0 disabled, 1 enabled); `from` names
    // where it came from in the log. False when it brought nothing.
    static bool ImportArray(const QVariant& array, int mode, const QString& from);
    // Brings the front window forward and selects the macro, group or smart group with that UID;
    // a UID that names nothing does nothing (the window order stays).
    static void SelectObject(const QString& uid);
    // File > Import Actions… of the front window, and whether it can now (a macro is edited).
    static void DoImportActions();
    static bool CanImportActions();
    // New macro statistics arrived: a list sorted by use sorts again.
    static void DoResortForMacroStatsChanged();
    // Every committed edit: every window applies the record, front first; then, unless the
    // title is null (a record that only refreshes the windows), an undo step and the save
    // 1.0 s after the last change.
    static void NoteChange(const QString& undoTitle, const MacrosWindowChange& change);
    // Tests: told of every record NoteChange receives, before the windows; {} removes it.
    static void SetNoteChangeObserverForTesting(std::function<void(const QString&, const MacrosWindowChange&)> observer);
    // The change type that refreshes this object's rows (macro, group or smart group).
    static MacrosWindowChangeType ChangedTypeOf(const MMacroSerializedObject* object);

    // What the undo module asks of every window.
    static void ShowNeedSaveView(bool show);
    static void DidDeferredSaveAllMacros();
    // Every window rebuilds its lists and restores the selection stored under its UID (or
    // keeps what it can of its own when there is none).
    static void DidReloadMacros(const QVariantMap& selectionStates);
    static void StopRecording();
    // Window UID -> that window's selection (windows without one left out).
    static QVariantMap SavedSelectionState();
    // True while the unsaved-changes indicator is shown.
    static bool NeedSaveViewShown();

    // Whether `view` is in a Macros window.
    static bool ViewIsInEditorWindow(const QWidget* view);
};
