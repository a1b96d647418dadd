// The engine's reload of the macro file: the whole domain is rebuilt from a file's bytes
// whenever something changes, bracketed by the deferrals that keep palettes, menus and the
// remote-trigger connection from flickering. Also the engine's copy of a changed sync file into
// the incoming shared-macro file for the editor. Main thread, except where noted.
#pragma once

#include <functional>

#include <QByteArray>
#include <QString>

class MMacroPreferenceFile
{
public:
    static QString MacroFilePath();          // "Quavrel Macros.plist"
    static QString SharedIncomingFilePath(); // "Quavrel Macros From Shared.plist"

    // Rebuilds the domain from `data`; with none, from the incoming shared-macro file while
    // sharing is on and it exists, else from the macro file. A request made while a reload
    // runs is carried out when that reload ends. A file the domain refuses leaves the
    // previous macros in force.
    static void LoadOrReloadAllMacros(const QByteArray* data = nullptr);
    static bool IsReloading();
    // Waits until the parsed trees of earlier reloads, freed away from the main thread, are gone
    // (measurements).
    static void WaitForReleasedFilesForTesting();
    // Runs `job` where the parsed trees are freed, ahead of the trees handed over after it: a job
    // that waits keeps them from going, as a slow release does (tests).
    static void RunWhereFilesAreReleasedForTesting(std::function<void()> job);

    // At start-up, before monitoring starts: copies the sync file once when sharing is on.
    static void InitialLaunchCopySharedFile();
    // Queues a copy of the sync file at `path` towards the editor; new content is written to
    // the incoming file under its semaphore, loaded, and announced with
    // QV_SharingIncomingChange. Any thread.
    static void CopyRemoteMacroShareTowardsEditor(const QString& path);
    // Waits until the queued copies have run and their results reached the main queue (tests).
    static void WaitForCopiesForTesting();
};
