// The engine's reload of the macro file: the whole domain is rebuilt from a file's bytes
// whenever something changes, bracketed by the deferrals that keep palettes, menus and the
// remote-trigger connection from flickering. Also the engine's copy of a changed sync file into
// the incoming shared-macro file for the editor. Main thread, except where noted.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "Platform/QVResult.h"

class MMacroPreferenceFile
{
public:
    static QString MacroFilePath();          // "Quavrel Macros.plist"
    static QString SharedIncomingFilePath(); // "Quavrel Macros From Shared.plist"
    // Every read of a macro file, revision or sync file: opened without blocking and checked as
    // opened (a regular file of this user, at most `largest` bytes), so that a FIFO, a device or
    // a huge file in its place neither holds the thread nor exhausts memory. `missing` is set
    // when the path names nothing.
    static QVResult<QByteArray> ReadMacroFileBytes(const QString& path, qint64 largest,
                                                   bool refuseWritableByOthers = false, bool* missing = nullptr);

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

    // ---- The editor's half (MMacroPreferenceFileEditor.cpp): the editor is the file's only
    // writer. It loads the file once at start-up, rewrites it whole on request through one
    // serial queue ("com.tollmere.quavrel.MacroData"), keeps the bytes last saved, and tells the
    // engine to reload after every write once start-up has settled the engine.

    // What the editor's shell does for the file, installed by the editor (defaults: log, or
    // nothing). All run on the main thread.
    struct EditorHooks
    {
        // The yellow banner: whether `code` was shown already, and showing one. An empty
        // button title means no button.
        std::function<bool(const QString& code)> bannerSeen;
        std::function<void(const QString& code, const QString& text, const QString& helpURL,
                           const QString& buttonTitle, std::function<void()> button)>
            displayBanner;
        // Saves changed what the scripting objects and windows show.
        std::function<void()> macrosSaved;
        // Undo, redo or a revert replaced the file: the windows reload from the domain.
        std::function<void()> reloadWindows;
        std::function<bool()> isTerminating;
        // The failed-write banner's button: show the folder, then quit.
        std::function<void(const QString& path)> revealPath;
        std::function<void()> terminate;
        // The sync file comes from a newer version of the program: the warning with its three
        // choices (check for an update, stop sharing, ignore).
        std::function<void()> sharingNewerVersionAlert;
        // Drops the parameters that execute-subroutine actions keep for subroutines that no
        // longer declare them (the editor's action layer; nothing by default).
        std::function<void()> eraseExtraneousSubroutineParameters;
    };
    static void SetEditorHooks(EditorHooks hooks);

    // When the save that loading asks for is made: at once, or by RunStartUpSave (the editor
    // program: its window is shown first, since the file on disk is whole until then anyway).
    enum class StartUpSave
    {
        Now,
        Deferred,
    };
    // At start-up, before the engine is launched: loads the macro file into the domain, saving
    // when loading changed anything. A file that cannot be read as a macro file is kept beside it
    // as "Quavrel Macros Unreadable <date-time>.plist" and the editor starts empty.
    static void InitialLoadAllMacros(StartUpSave when = StartUpSave::Now);
    // The deferred start-up save, if it is still owed; nothing otherwise. Every save, the last
    // saved bytes, undo and reload make it first, so nothing observes the model unsaved.
    static void RunStartUpSave();
    static bool StartUpSavePending();
    // With a deferred start-up, the first export to the desktop's search index waits too: it
    // reads every macro, which would hold the window back. This runs what is still owed of both.
    static void RunStartUpWork();
    static bool StartUpWorkPending();
    static bool IsInitialLoadAllMacros();
    static void SetLoadAllMacrosNeedsSave();
    // Writes the whole domain (the coalesced save, start-up, quit).
    static void SaveAllMacros();
    // The bytes last saved (or read when loading saved nothing): what the file holds once the
    // save queue has drained.
    static QByteArray SavedData();
    // Undo and redo: writes `data` as it is and waits for the write.
    static void UndoRedoMacroData(const QByteArray& data);
    // Rebuilds the domain from the last saved bytes and posts QV_ReloadAllMacros in-process.
    static void ReloadAllMacros();
    // At quit: the last save (unless the user chose to quit after a failed write), then waits
    // for every write and tells the engine.
    static void FinalSaveAllMacros();
    static void WaitForSavesToFinish();
    // Once start-up has launched or found the engine: from now on each save tells the engine at
    // once, and a save that finished before gets its one QV_LoadMacroFiles now.
    static void InitialEngineFinishedRelaunching();
    // The unreadable copy's name for a time (absolute seconds), and where unreadable copies go.
    static QString UnreadableFileName(double absoluteTime);
    // ---- Revisions: whole copies of the macro file in "Revisions Version 11", one per day on
    // which the macros were saved, and a few taken at special moments (see MMacroDomain's names).

    // The revision names in `folder` (ten characters, oldest first); nothing else in the folder.
    static QStringList Revisions(const QString& folder);
    static QString RevisionsFolder();
    // At start-up: at most three dated revisions go when there are eight or more, and then down to
    // 21; "0000" and "9999" names and today's are kept.
    static void CullRevisions();
    // Makes that revision the macro file (a local save that keeps what it replaces as
    // "9999_01_02"); nothing when it cannot be read.
    static void RevertToRevision(const QString& name);
    // The revert menu's entries: dated and "9999" names in order, then a separator and the "0000"
    // names. The menu itself is the application's.
    struct RevertMenuEntry
    {
        QString title;
        QString name; // empty for the separator
        bool separator = false;
    };
    static std::vector<RevertMenuEntry> FillRevertMenu();

    // ---- Sharing through a sync file (the editor's half; see MMacroSharing).

    // Writes the last saved bytes to `path`; on success a newer sync file no longer holds the
    // exchange back.
    static bool CopyMacroShareFileToRemote(const QString& path);
    // Makes `data` the macro file (from the sync file) and reloads the windows; waits for it.
    static void SaveRemoteMacroShareFileData(const QByteArray& data);
    // The engine wrote the incoming file: takes it under the lock and makes it the macro file
    // unless it is from a newer version or was seen before. Asynchronous.
    static void ProcessSharingIncomingChange();
    // Waits until the incoming changes asked for so far have been handled (tests).
    static void WaitForIncomingChangesForTesting();
    static bool SharingDisabledBecauseOfNewerVersion();

    // Where the built-in library files are read from (tests point it elsewhere).
    static void SetBuiltInLibraryFolderForTesting(const QString& folder);

    // Forgets the editor half's state: saved bytes, flags, hooks (tests). Waits for the queue.
    static void ResetEditorForTesting();
    // Queues `job` on the save queue, behind the saves asked for so far (tests hold the queue).
    static void RunOnSaveQueueForTesting(std::function<void()> job);
};
