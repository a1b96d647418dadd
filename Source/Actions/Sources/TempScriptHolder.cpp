#include "Actions/Sources/TempScriptHolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <string_view>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>
#include <QUuid>

#include "Platform/Folders.h"
#include "Platform/Processes.h"
#include "XCAF/XErrorHandler.h"

namespace
{
bool WriteAll(int fd, const QByteArray& bytes)
{
    for (qsizetype done = 0; done < bytes.size();)
    {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}
// Empties and removes the folder `name` inside the folder open as `parent`, through descriptors
// only, so that a link put in place of anything is removed rather than followed.
bool RemoveFolderIn(int parent, const char* name)
{
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    DIR* folder = ::fdopendir(fd);
    if (!folder)
    {
        ::close(fd);
        return false;
    }
    while (const dirent* entry = ::readdir(folder))
    {
        const char* child = entry->d_name;
        if (std::strcmp(child, ".") == 0 || std::strcmp(child, "..") == 0)
            continue;
        // Only files were ever written here; anything else is left, and so is the folder.
        ::unlinkat(fd, child, 0);
    }
    ::closedir(folder);
    return ::unlinkat(parent, name, AT_REMOVEDIR) == 0;
}
// The process id in a folder name "Quavrel-<pid>-<six letters or digits>"; -1 for any other name.
// Read by hand: this runs at every engine start, where a regular expression would bring the whole
// expression library into every engine.
qint64 FolderProcess(const char* name)
{
    constexpr std::string_view kPrefix = "Quavrel-";
    const std::string_view text(name);
    if (!text.starts_with(kPrefix))
        return -1;
    size_t at = kPrefix.size();
    qint64 pid = 0;
    const size_t digits = at;
    while (at < text.size() && at - digits < 11 && text[at] >= '0' && text[at] <= '9')
        pid = pid * 10 + (text[at++] - '0');
    if (at == digits || at - digits > 10 || at >= text.size() || text[at] != '-')
        return -1;
    const std::string_view tail = text.substr(at + 1);
    const auto alphanumeric = [](char c)
    { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (tail.size() != 6 || !std::all_of(tail.begin(), tail.end(), alphanumeric))
        return -1;
    return pid;
}
// The folder this process writes its temporary files in, made on first use and kept open, so
// that a file is always made inside the folder that was made (a folder put at the same path later
// is never written to).
struct ProcessFolder
{
    QString path;
    int fd = -1;
};
std::mutex gFolderMutex;
ProcessFolder gFolder;

// Under gFolderMutex. `renew`: the folder open now is no longer usable.
bool OpenProcessFolder(bool renew)
{
    if (gFolder.fd >= 0 && !renew)
        return true;
    if (gFolder.fd >= 0)
        ::close(gFolder.fd);
    gFolder = ProcessFolder();
    // mkdtemp makes the folder 0700 under a name nobody could have taken before.
    QByteArray folder =
        (Platform::TemporaryFolder() + QStringLiteral("/Quavrel-%1-XXXXXX").arg(qint64(::getpid()))).toLocal8Bit();
    if (!::mkdtemp(folder.data()))
    {
        QVLog("always", "Could not make a folder for a temporary file: %@",
              QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    gFolder.fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (gFolder.fd < 0)
    {
        QVLog("always", "Could not make a folder for a temporary file: %@",
              QString::fromLocal8Bit(strerror(errno)));
        ::rmdir(folder.constData());
        return false;
    }
    gFolder.path = QString::fromLocal8Bit(folder);
    return true;
}
} // namespace

int TempScriptHolder::RemoveAbandonedFolders()
{
    const QByteArray base = Platform::TemporaryFolder().toLocal8Bit();
    const int parent = ::open(base.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return 0;
    DIR* listing = ::fdopendir(::dup(parent));
    if (!listing)
    {
        ::close(parent);
        return 0;
    }
    QList<QByteArray> abandoned;
    while (const dirent* entry = ::readdir(listing))
    {
        const qint64 pid = FolderProcess(entry->d_name);
        if (pid < 0)
            continue;
        // A process that runs (ours, another user's, or a stranger with a reused id) keeps its
        // folder; only a process that has ended for certain, a zombie included, has left one
        // behind.
        if (pid <= 0 || pid == ::getpid() || pid > std::numeric_limits<pid_t>::max() ||
            Platform::ProcessIsAlive(pid, Platform::ProcessOwner::AnyUser))
            continue;
        struct stat info
        {
        };
        if (::fstatat(parent, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(info.st_mode) ||
            info.st_uid != ::getuid())
            continue;
        abandoned.append(QByteArray(entry->d_name));
    }
    ::closedir(listing);
    int removed = 0;
    for (const QByteArray& name : std::as_const(abandoned))
        if (RemoveFolderIn(parent, name.constData()))
            ++removed;
    ::close(parent);
    if (removed > 0)
        QVLog("always", "Removed %d temporary folders left by processes that no longer run", removed);
    return removed;
}

TempScriptHolder::~TempScriptHolder()
{
    if (mIsUserFile || !mPath)
        return;
    // Only what this holder made: the file (never a folder that took its place) and its folder.
    const QByteArray file = mPath->toLocal8Bit();
    struct stat info
    {
    };
    if (::lstat(file.constData(), &info) == 0 && S_ISDIR(info.st_mode))
        QVLog("display", "Refusing to delete a folder %@", *mPath);
    else
        ::unlink(file.constData());
}

std::unique_ptr<TempScriptHolder> TempScriptHolder::WithScript(const QString& script, const QString& baseName,
                                                               const QString& extension)
{
    QString text = script;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return Write(text.toUtf8(), baseName, extension, 0700);
}

std::unique_ptr<TempScriptHolder>
TempScriptHolder::WithContents(const QByteArray& bytes, const QString& baseName, const QString& extension)
{
    return Write(bytes, baseName, extension, 0600);
}

std::unique_ptr<TempScriptHolder> TempScriptHolder::Write(const QByteArray& bytes, const QString& baseName,
                                                          const QString& extension, mode_t mode)
{
    std::unique_ptr<TempScriptHolder> holder(new TempScriptHolder());
    QString name = baseName + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    if (!extension.isEmpty())
        name += QLatin1Char('.') + extension;
    const QByteArray fileName = name.toLocal8Bit();

    std::lock_guard lock(gFolderMutex);
    int fd = -1;
    // A folder that has gone since (a cleaner of old temporary files) cannot take new files
    // through its descriptor: a new folder is made, once.
    for (int attempt = 0; attempt < 2 && fd < 0; ++attempt)
    {
        if (!OpenProcessFolder(attempt > 0))
            return holder;
        fd = ::openat(gFolder.fd, fileName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0 && errno != ENOENT)
            break;
    }
    if (fd < 0)
    {
        QVLog("always", "Could not write a temporary file: %@", QString::fromLocal8Bit(strerror(errno)));
        return holder;
    }
    const bool written = WriteAll(fd, bytes);
    ::close(fd);
    if (!written)
    {
        QVLog("always", "Could not write a temporary file: %@", gFolder.path + QLatin1Char('/') + name);
        ::unlinkat(gFolder.fd, fileName.constData(), 0);
        return holder;
    }
    holder->mPath = gFolder.path + QLatin1Char('/') + name;
    return holder;
}

void TempScriptHolder::RemoveProcessFolder()
{
    std::lock_guard lock(gFolderMutex);
    if (gFolder.fd < 0)
        return;
    ::close(gFolder.fd);
    gFolder.fd = -1;
    // Only when empty: a file still in use stays, and so does the folder, until the next start
    // clears what this process left.
    ::rmdir(gFolder.path.toLocal8Bit().constData());
    gFolder.path.clear();
}

std::unique_ptr<TempScriptHolder> TempScriptHolder::WithPath(const std::optional<QString>& path)
{
    std::unique_ptr<TempScriptHolder> holder(new TempScriptHolder());
    holder->mPath = path;
    holder->mIsUserFile = true;
    return holder;
}

QString TempScriptHolder::DisplayName() const
{
    if (mDisplayName)
        return *mDisplayName;
    if (mIsUserFile && mPath)
        return QFileInfo(*mPath).fileName();
    return QString();
}

std::unique_ptr<TempScriptHolder> TempScriptHolder::WithShellCommand(const QString& command)
{
    std::unique_ptr<TempScriptHolder> holder(new TempScriptHolder());
    holder->mShellCommand = command;
    return holder;
}

QString TempScriptHolder::ShellQuotedPath() const
{
    if (!mPath)
        return QString();
    return QLatin1Char('\'') + QString(*mPath).replace(QLatin1String("'"), QLatin1String("'\"'\"'")) +
           QLatin1Char('\'');
}
