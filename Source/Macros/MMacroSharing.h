// The engine's half of macro sharing between machines: while the user keeps the macros in a
// sync file in a shared folder (editor preference MacroSharingFile), the engine watches that
// file and hands new content to MMacroPreferenceFile, which copies it into the incoming
// shared-macro file and reloads from it. Main thread only, except ReadSyncFile.
#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

#include "Platform/QVResult.h"
#include "XCAF/XFileSemaphoreLock.h"

// Held while the incoming shared-macro file is written (engine) or read and deleted (editor);
// the semaphore is the one the preference MacroSharingLockSemaphoreName names.
class MMacroSharedIncomingFileLock : public XFileSemaphoreLock
{
public:
    MMacroSharedIncomingFileLock();
    ~MMacroSharedIncomingFileLock() override;

    // Gives the preference MacroSharingLockSemaphoreName its value once: "/QV" and eleven
    // random letters and digits. An existing name stays as it is. The editor, at start-up.
    static void InitializeSharingLockSemaphoreName();
    // The name made from eleven random numbers below 62 (tests).
    static QString SemaphoreNameFromDraws(const unsigned char (&draws)[11]);
};

class MMacroSharing
{
public:
    // The sync-file path of the editor preference MacroSharingFile; nullopt when sharing is off.
    static std::optional<QString> SyncFilePath();
    static bool IsSharingOn() { return SyncFilePath().has_value(); }

    // ---- The editor's half: turning sharing on and off. Main thread.
    static std::optional<QString> SharedFile() { return SyncFilePath(); }
    static bool IsSharing() { return IsSharingOn(); }
    // Copies the macro file out to a new sync file at `path` and shares it; a failed copy is
    // reported and leaves sharing off.
    static void StartSharingCreate(const QString& path);
    // Takes the sync file at `path` as the macro file and shares it. Returns what to tell the
    // user when that could not be done: "failed to read file" (including a file that is not a
    // macro file) or "shared file is from a newer version"; empty on success.
    static QString StartSharingOpen(const QString& path);
    static void StopSharing();

    // Start-up: observe QV_StartSharing and QV_StopSharing and start sharing. Quit: the reverse.
    static void StartMonitoring();
    static void StopMonitoring();
    // The path being watched; nullopt while not sharing.
    static std::optional<QString> MonitoredPath();

    // The sync file's bytes, read only when it is a regular file that belongs to this user and
    // is not writable by the group or others: another account that can write the file could
    // otherwise put macros into this user's engine. Fails with the reason when it cannot be read
    // or is refused. Any thread.
    static QVResult<QByteArray> ReadSyncFile(const QString& path);
};
