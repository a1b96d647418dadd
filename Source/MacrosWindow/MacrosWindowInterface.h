// Stand-in: one macro window (MacrosWindowStandIn); committed changes are saved, macro files
// import, other imports fail clearly, and nothing is sorted by use.
// The editor windows as the rest of the editor sees them. Main thread only.
#pragma once

#include <functional>

#include <QObject>
#include <QString>

#include "MacrosWindow/MacrosWindowChange.h"

class MacrosWindowStandIn;

class MacrosWindowInterface
{
public:
    // Builds the window from the loaded domain (where there is a GUI application).
    static void Start();
    // Shows it.
    static void ApplicationDidFinishLaunching();
    static void ApplicationWillTerminate();
    // Runs `job` on the main thread once the shown window has been drawn on the screen for the
    // first time (at once, queued, when there is no window or it is drawn already).
    static void WhenWindowDrawn(std::function<void()> job);
    // The window; null before Start, after ApplicationWillTerminate and without a GUI.
    static MacrosWindowStandIn* Window();
    // Imports a macro, action or library file into the front window; false when it cannot.
    // Mode 0 imports disabled, 1 enabled, 2 as the modifier keys say.
    static bool ImportFromURL(const QString& path, int mode);
    // New macro statistics arrived: a list sorted by use sorts again.
    static void DoResortForMacroStatsChanged();
    // Every committed edit: the save follows 1.0 s after the last change ("DeferredSaveAllMacros").
    static void NoteChange(const QString& undoTitle, const MacrosWindowChange& change);
    static constexpr double kDeferredSaveDelay = 1.0;

    // Offered first every paste into a text view: true when the macro window took it (as copied
    // actions or macros). Until the window pastes in its own way the hook answers false.
    static bool TryPasteForView(QObject* view);
    static void SetTryPasteForViewHook(std::function<bool(QObject*)> hook);
};
