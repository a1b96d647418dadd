// The engine's details: which program file a running engine was started from, so that the
// editor can tell whether a running engine is the build beside it. Each running engine writes
// them to a file named by its process identifier in "Running Engine Details" of the
// application-support folder: 16 bytes, little-endian, no header — the program file's
// modification time (a double, seconds since 1 January 2001 UTC), then its size (a 64-bit
// integer). The engine never reads the folder except to clean it at start.
#pragma once

#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QString>

class QVAppDetails
{
public:
    struct OpaqueAppDetails
    {
        double modificationDate = 0; // seconds since 1 January 2001 UTC
        int64_t size = 0;

        bool operator==(const OpaqueAppDetails&) const = default;
    };

    // Once per process: removes the files of engines that no longer run and moves files that
    // are not an engine's to the trash.
    static void Start();
    // Removes this engine's file.
    static void Stop();
    // The details of the engine's program file; zeros when it cannot be read. Calling it
    // before Start is a caller error.
    static OpaqueAppDetails GetCurrent();
    // Writes the 16 bytes atomically (mode 0600) to this engine's file, creating the folder;
    // false when the write fails.
    static bool Export(const OpaqueAppDetails& details);

    // The details of any program file; zeros when its attributes cannot be read.
    static OpaqueAppDetails ReadProgram(const QString& programPath);
    static QByteArray Encode(const OpaqueAppDetails& details);
    // Anything but exactly 16 bytes counts as no details.
    static std::optional<OpaqueAppDetails> Decode(const QByteArray& bytes);
    // What the running engine with this process identifier exported, as the editor reads it.
    static std::optional<OpaqueAppDetails> ReadExported(qint64 processIdentifier);

    static QString FolderPath();
    static QString ExportPath();
};
