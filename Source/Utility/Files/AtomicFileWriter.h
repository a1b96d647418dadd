// Files written whole beside their destination, synced, and only then renamed into place: a
// reader, or a program stopped at any moment, finds the old file or the new one whole, never a
// part of one. The folder is synced after the rename too, so the rename itself outlives a crash.
// The macro file, the named clipboards and Write File all write through here.
#pragma once

#include <span>

#include <sys/types.h>

#include <QByteArray>
#include <QList>
#include <QString>

#include "Platform/QVResult.h"

// A finished item (a file, or a folder of files) under a temporary name beside its destination;
// removed unless it is put in place.
class PendingFile
{
public:
    PendingFile(QByteArray temporary, bool folder) : mTemporary(std::move(temporary)), mFolder(folder) {}
    PendingFile(PendingFile&& other) noexcept;
    PendingFile& operator=(PendingFile&& other) noexcept;
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    ~PendingFile();

    // Renames the item to `path`, which must be free by then: what appeared there meanwhile is
    // never replaced.
    QVResult<void> Place(const QString& path);
    // Renames the item over whatever file is at `path`, in one step.
    QVResult<void> Replace(const QString& path);
    bool IsFolder() const { return mFolder; }

private:
    void Discard();

    QByteArray mTemporary; // empty once placed
    bool mFolder = false;
};

namespace AtomicFileWriter
{
// "<folder>/.<name>.XXXXXX": a template for mkostemp or mkdtemp, for an item beside `path`.
QByteArray TemporaryTemplate(const QString& path);

// Removes what writes to `path` killed before their rename left beside it: files named `prefix`,
// the file's name, "." and six letters or digits, regular files of this user last changed
// before `before` (seconds since 1970), so that a write under way elsewhere keeps its file.
void RemoveTemporariesBefore(const QString& path, const QByteArray& prefix, time_t before);

// Writes every piece in order, handing over as many at a time as the system takes; a short write
// or an interrupted one goes on where it stopped. False with errno set on a failure.
bool WriteAll(int fd, std::span<const QByteArray> pieces);

// A new file beside `path` holding `pieces` in order, with exactly `mode` (whatever the umask),
// synced to disk before it is handed back.
QVResult<PendingFile> WriteBeside(const QString& path, std::span<const QByteArray> pieces, mode_t mode);

// `pieces` written beside `path` and renamed over it. A failure names the system's reason and
// leaves whatever was at `path` as it was.
QVResult<void> Write(const QString& path, std::span<const QByteArray> pieces, mode_t mode);
inline QVResult<void> Write(const QString& path, const QByteArray& bytes, mode_t mode)
{
    return Write(path, std::span<const QByteArray>(&bytes, 1), mode);
}
inline QVResult<void> Write(const QString& path, const QList<QByteArray>& pieces, mode_t mode)
{
    return Write(path, std::span<const QByteArray>(pieces.constData(), size_t(pieces.size())), mode);
}
} // namespace AtomicFileWriter
