#include "Defines/QVMacroEnableOverrides.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QStringDecoder>

#include "Platform/Clock.h"
#include "Defines/QVPreferences.h"
#include "XCAF/XErrorHandler.h"

namespace
{

constexpr int kOpenAttempts = 100;
constexpr double kOpenRetryDelay = 0.0005;
constexpr mode_t kFileMode = 0660;

QString gTestPath;

// An open, exclusively locked descriptor of the file; closing releases the lock.
class LockedFile
{
public:
    LockedFile(const QString& path, bool create) : mPath(path.toLocal8Bit())
    {
        for (int attempt = 0; attempt < kOpenAttempts; ++attempt)
        {
            if (attempt > 0)
                Platform::Clock::Get().Sleep(kOpenRetryDelay);
            int flags = O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0);
            int fd = ::open(mPath.constData(), flags, kFileMode);
            if (fd < 0)
            {
                if (!create && errno == ENOENT)
                    return;
                continue;
            }
            if (::flock(fd, LOCK_EX) != 0)
            {
                ::close(fd);
                continue;
            }
            // A writer renames a new file over the path while we wait for the lock; the
            // lock on the replaced file protects nothing, so open the path again.
            struct stat held = {};
            struct stat named = {};
            if (::fstat(fd, &held) != 0 || ::stat(mPath.constData(), &named) != 0 || held.st_ino != named.st_ino ||
                held.st_dev != named.st_dev)
            {
                ::close(fd);
                if (!create && ::access(mPath.constData(), F_OK) != 0 && errno == ENOENT)
                    return;
                continue;
            }
            mFD = fd;
            mMode = held.st_mode & 07777;
            return;
        }
    }
    ~LockedFile()
    {
        if (mFD >= 0)
            ::close(mFD);
    }
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;

    bool IsOpen() const { return mFD >= 0; }

    std::optional<QByteArray> ReadAll() const
    {
        QByteArray bytes;
        char buffer[4096];
        if (::lseek(mFD, 0, SEEK_SET) < 0)
            return std::nullopt;
        for (;;)
        {
            ssize_t n = ::read(mFD, buffer, sizeof buffer);
            if (n < 0)
            {
                if (errno == EINTR)
                    continue;
                return std::nullopt;
            }
            if (n == 0)
                return bytes;
            bytes.append(buffer, n);
        }
    }

    // Writes `bytes` to a temporary file beside the path and renames it over the path while
    // the lock is still held, so readers see the old or the new file, never a partial one.
    bool Replace(const QByteArray& bytes) const
    {
        QByteArray temporary = mPath + ".XXXXXX";
        int fd = ::mkstemp(temporary.data());
        if (fd < 0)
            return false;
        bool ok = ::fchmod(fd, mMode ? mMode : kFileMode) == 0;
        qsizetype written = 0;
        while (ok && written < bytes.size())
        {
            ssize_t n = ::write(fd, bytes.constData() + written, bytes.size() - written);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                ok = false;
            else
                written += n;
        }
        ok = ok && ::fsync(fd) == 0;
        ok = ::close(fd) == 0 && ok;
        ok = ok && ::rename(temporary.constData(), mPath.constData()) == 0;
        if (!ok)
            ::unlink(temporary.constData());
        return ok;
    }

private:
    QByteArray mPath;
    int mFD = -1;
    mode_t mMode = 0;
};

std::optional<QString> DecodeUID(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

void LogDamaged(const QVMacroEnableOverrides::Scan& scan, const QString& path)
{
    if (scan.damaged > 0)
        QVLog("always", "Enable overrides file %@: skipped %d damaged record(s)", path, scan.damaged);
}

} // namespace

QVMacroEnableOverrides::Scan QVMacroEnableOverrides::ScanBytes(const QByteArray& bytes)
{
    Scan scan;
    qsizetype position = 0;
    const qsizetype size = bytes.size();
    while (position < size)
    {
        qsizetype end = bytes.indexOf('\0', position);
        if (end < 0)
        {
            // An unterminated tail (an interrupted append by an older writer): not a record.
            ++scan.damaged;
            break;
        }
        const qsizetype length = end - position;
        const char state = bytes.at(position);
        const qsizetype uidLength = length - 2;
        bool valid = length >= 3 && (state == '0' || state == '1') && bytes.at(position + 1) == ':' &&
                     uidLength <= kMaximumUIDBytes;
        if (valid)
        {
            auto uid = DecodeUID(QByteArrayView(bytes).sliced(position + 2, uidLength));
            if (uid)
                scan.records.push_back(Record{position, state != '0', *uid});
            else
                valid = false;
        }
        if (!valid)
            ++scan.damaged;
        position = end + 1;
        scan.goodLength = position;
    }
    return scan;
}

bool QVMacroEnableOverrides::Set(const QString& uid, bool enabled)
{
    const QByteArray cuid = uid.toUtf8();
    if (cuid.isEmpty() || cuid.size() > kMaximumUIDBytes || cuid.contains('\0'))
    {
        QVAssertFailed("cuid && strlen(cuid) < kBufferSize-3");
        return false;
    }

    const QString path = FilePath();
    LockedFile file(path, true);
    if (!file.IsOpen())
        return false;
    std::optional<QByteArray> bytes = file.ReadAll();
    if (!bytes)
        return false;

    Scan scan = ScanBytes(*bytes);
    LogDamaged(scan, path);
    // Damaged records are kept as they are (they are not ours to discard); only an
    // unterminated tail is dropped, since a record appended after it would be swallowed by it.
    QByteArray updated = bytes->left(scan.goodLength);
    const char stateByte = enabled ? '1' : '0';
    bool matched = false;
    for (const Record& record : scan.records)
    {
        if (record.uid == uid)
        {
            // Every record of the UID, so that a reader taking the last one sees the change.
            updated[record.offset] = stateByte;
            matched = true;
        }
    }
    if (!matched)
    {
        updated.append(stateByte);
        updated.append(':');
        updated.append(cuid);
        updated.append('\0');
    }
    if (updated == *bytes)
        return true;
    return file.Replace(updated);
}

std::optional<QVariantMap> QVMacroEnableOverrides::Get()
{
    const QString path = FilePath();
    LockedFile file(path, false);
    if (!file.IsOpen())
        return std::nullopt;
    std::optional<QByteArray> bytes = file.ReadAll();
    if (!bytes)
        return std::nullopt;
    Scan scan = ScanBytes(*bytes);
    LogDamaged(scan, path);
    QVariantMap overrides;
    for (const Record& record : scan.records)
        overrides.insert(record.uid, record.enabled);
    if (overrides.isEmpty())
        return std::nullopt;
    return overrides;
}

QString QVMacroEnableOverrides::FilePath()
{
    if (!gTestPath.isEmpty())
        return gTestPath;
    static const QString name = QVFormat("%@ Enable Overrides", QStringLiteral("Quavrel"));
    return QVPreferences::FilePath(name);
}

void QVMacroEnableOverrides::SetFilePathForTesting(const QString& path)
{
    gTestPath = path;
}
