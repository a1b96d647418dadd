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
};

class MMacroSharing
{
public:
    // The sync-file path of the editor preference MacroSharingFile; nullopt when sharing is off.
    static std::optional<QString> SyncFilePath();
    static bool IsSharingOn() { return SyncFilePath().has_value(); }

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
