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

private:
    void Flush();

    QString mPath;
    std::optional<QString> mTemporaryPath;
    int mFileDescriptor = -1;
    // Chunk writers emit many small pieces; gathering them saves a system call per piece.
    QByteArray mBuffer;
};
