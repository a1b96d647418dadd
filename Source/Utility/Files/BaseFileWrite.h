// Writes a file through a temporary file in the target's own folder, which replaces the target
// only when every write succeeded: the target holds either all of its old contents or all of
// the new, also when the folder lies on another file system than the temporary folder.
#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

#include "Utility/Files/BaseWrite.h"

class BaseFileWrite : public BaseWrite
{
public:
    explicit BaseFileWrite(const QString& path);
    ~BaseFileWrite() override;

    void Write(const void* bytes, unsigned length) override;
    // Flushes, syncs and closes the temporary file, then renames it over the target. Any
    // failure on the way sets the error flag, removes the temporary file and leaves the target
    // as it was.
    void Close() override;
    bool IsOpen() override;

    // Removes the temporary files of writes to `path` that never finished ("<name>.XXXXXX": six
    // letters or digits, a regular file of ours, untouched for a minute, so a write under way in
    // another process is left alone).
    static void RemoveStaleTemporaries(const QString& path);

private:
    void Flush();

    QString mPath;
    std::optional<QString> mTemporaryPath;
    int mFileDescriptor = -1;
    // Chunk writers emit many small pieces; gathering them saves a system call per piece.
    QByteArray mBuffer;
};
