#include "Hoistling.h"

#include <cerrno>
#include <cstdlib>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <pwd.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include "Utility/Files/ApplicationSignature.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kApplicationName = QStringLiteral("Quavrel.app");
const QString kEditorIdentifier = QStringLiteral("com.tollmere.quavrel.editor");
constexpr int kMaximumDepth = 64;

QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

class FD
{
public:
    explicit FD(int fd = -1) : mFD(fd) {}
    ~FD()
    {
        if (mFD >= 0)
            ::close(mFD);
    }
    FD(const FD&) = delete;
    FD& operator=(const FD&) = delete;
    int get() const { return mFD; }

private:
    int mFD;
};

int OpenFolderAt(int parent, const char* name)
{
    return ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// To the system log, and to standard error for whoever ran the helper.
void Log(const QString& text)
{
    ::syslog(LOG_NOTICE, "%s", text.toUtf8().constData());
}

// Calls `each` for the names in a folder (without "." and ".."); false when it cannot be listed
// or `each` says stop.
template <typename Each>
bool ForEachName(int folder, Each each)
{
    const int listing = ::dup(folder);
    DIR* directory = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!directory)
    {
        if (listing >= 0)
            ::close(listing);
        return false;
    }
    std::unique_ptr<DIR, int (*)(DIR*)> closer(directory, ::closedir);
    while (const dirent* item = ::readdir(directory))
    {
        const QByteArray name(item->d_name);
        if (name == "." || name == "..")
            continue;
        if (!each(name))
            return false;
    }
    return true;
}

// What a copy may still take; `exceeded` names the bound it ran into.
struct Budget
{
    long long items = Hoistling::kMaximumItems;
    long long bytes = Hoistling::kMaximumBytes;
    const char* exceeded = nullptr;
};

bool CopyTree(int from, int to, int depth, Budget& budget)
{
    if (depth > kMaximumDepth)
        return false;
    return ForEachName(from, [&](const QByteArray& name) {
        if (--budget.items < 0)
        {
            budget.exceeded = "items";
            return false;
        }
        struct stat status;
        if (::fstatat(from, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            return false;
        const mode_t mode = status.st_mode & 0777;
        if (S_ISDIR(status.st_mode))
        {
            if (::mkdirat(to, name.constData(), 0700) != 0)
                return false;
            FD source(OpenFolderAt(from, name.constData()));
            FD target(OpenFolderAt(to, name.constData()));
            return source.get() >= 0 && target.get() >= 0 && CopyTree(source.get(), target.get(), depth + 1, budget) &&
                   ::fchmod(target.get(), mode) == 0;
        }
        if (S_ISLNK(status.st_mode))
        {
            QByteArray target(4097, '\0');
            const ssize_t size = ::readlinkat(from, name.constData(), target.data(), size_t(target.size()));
            if (size < 0 || size >= target.size())
                return false;
            target.truncate(size);
            return ::symlinkat(target.constData(), to, name.constData()) == 0;
        }
        if (!S_ISREG(status.st_mode))
            return false;
        FD source(::openat(from, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat opened;
        if (source.get() < 0 || ::fstat(source.get(), &opened) != 0 || !S_ISREG(opened.st_mode))
            return false;
        if (opened.st_size > budget.bytes)
        {
            budget.exceeded = "bytes";
            return false;
        }
        FD target(::openat(to, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (target.get() < 0)
            return false;
        char buffer[1 << 16];
        for (;;)
        {
            const ssize_t got = ::read(source.get(), buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return false;
            if (got == 0)
                break;
            // A file that grows while it is copied counts what was read.
            budget.bytes -= got;
            if (budget.bytes < 0)
            {
                budget.exceeded = "bytes";
                return false;
            }
            for (ssize_t done = 0; done < got;)
            {
                const ssize_t put = ::write(target.get(), buffer + done, size_t(got - done));
                if (put < 0 && errno == EINTR)
                    continue;
                if (put <= 0)
                    return false;
                done += put;
            }
        }
        return ::fchmod(target.get(), mode) == 0;
    });
}

// Removes a folder's contents without following any link.
void EmptyTree(int folder, int depth)
{
    if (depth > kMaximumDepth)
        return;
    ForEachName(folder, [&](const QByteArray& name) {
        struct stat status;
        if (::fstatat(folder, name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode))
        {
            FD inner(OpenFolderAt(folder, name.constData()));
            if (inner.get() >= 0)
                EmptyTree(inner.get(), depth + 1);
            ::unlinkat(folder, name.constData(), AT_REMOVEDIR);
        }
        else
            ::unlinkat(folder, name.constData(), 0);
        return true;
    });
}

void RemoveTree(const QString& path)
{
    {
        FD folder(::open(Native(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (folder.get() < 0)
            return;
        EmptyTree(folder.get(), 0);
    }
    ::rmdir(Native(path).constData());
}

// Gives every item beneath a folder, then the folder, the owner and group; a link itself, never
// what it points to. Single failures are passed over.
void ChownTree(int folder, uid_t owner, gid_t group, int depth)
{
    if (depth > kMaximumDepth)
        return;
    ForEachName(folder, [&](const QByteArray& name) {
        struct stat status;
        if (::fstatat(folder, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            return true;
        if (S_ISDIR(status.st_mode))
        {
            FD inner(OpenFolderAt(folder, name.constData()));
            if (inner.get() >= 0)
                ChownTree(inner.get(), owner, group, depth + 1);
        }
        ::fchownat(folder, name.constData(), owner, group, AT_SYMLINK_NOFOLLOW);
        return true;
    });
    ::fchown(folder, owner, group);
}

// "name", then "name.2", "name.3"… with a final extension kept last, as the engine names items
// in the Trash.
QByteArray CandidateName(const QByteArray& name, int attempt)
{
    if (attempt == 1)
        return name;
    const qsizetype dot = name.lastIndexOf('.');
    const QByteArray number = '.' + QByteArray::number(attempt);
    if (dot <= 0)
        return name + number;
    return name.left(dot) + number + name.mid(dot);
}

// The user's folder `name` inside `parent` (a folder of the user's), made when missing. Never
// through a link, and only a folder the user owns: the user may change anything beneath their
// home while the helper works, so each step is taken from the folder opened before it.
int UserFolderAt(int parent, const char* name, uid_t user, gid_t group, QString* why)
{
    int fd = OpenFolderAt(parent, name);
    if (fd < 0 && errno == ENOENT)
    {
        if (::mkdirat(parent, name, 0700) != 0 && errno != EEXIST)
        {
            *why = QStringLiteral("%1 cannot be made: %2").arg(QLatin1String(name), QString::fromLocal8Bit(strerror(errno)));
            return -1;
        }
        fd = OpenFolderAt(parent, name);
        struct stat made;
        // Made by the helper just now, so root's until it is handed over.
        if (fd >= 0 && ::fstat(fd, &made) == 0 && made.st_uid == 0 && ::fchown(fd, user, group) != 0)
        {
            ::close(fd);
            fd = -1;
        }
    }
    if (fd < 0)
    {
        *why = errno == ELOOP || errno == ENOTDIR
                   ? QStringLiteral("%1 is a link or not a folder").arg(QLatin1String(name))
                   : QStringLiteral("%1 cannot be opened: %2").arg(QLatin1String(name), QString::fromLocal8Bit(strerror(errno)));
        return -1;
    }
    struct stat status;
    if (::fstat(fd, &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != user)
    {
        ::close(fd);
        *why = QStringLiteral("%1 is not the user's own folder").arg(QLatin1String(name));
        return -1;
    }
    return fd;
}

// Moves `name` out of the root-only folder `from` into the invoking user's Trash
// (~/.local/share/Trash in the freedesktop layout) under the name `originalPath` had, handing it
// to the user first so that they can empty it. The home comes from the user database, not from
// the caller; below it nothing is followed through a link. Returns why it could not be done.
std::optional<QString> TrashForUser(int from, const QByteArray& name, const QString& originalPath, uid_t user)
{
    struct passwd entry;
    struct passwd* found = nullptr;
    QByteArray buffer(16384, '\0');
    if (::getpwuid_r(user, &entry, buffer.data(), size_t(buffer.size()), &found) != 0 || !found ||
        !found->pw_dir || found->pw_dir[0] != '/')
        return QStringLiteral("user %1 has no home folder").arg(user);
    const gid_t group = found->pw_gid;
    const QByteArray homePath(found->pw_dir);
    FD home(::open(homePath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat status;
    if (home.get() < 0 || ::fstat(home.get(), &status) != 0 || status.st_uid != user)
        return QStringLiteral("the home folder %1 is missing or not the user's").arg(QFile::decodeName(homePath));

    QString why;
    FD local(UserFolderAt(home.get(), ".local", user, group, &why));
    FD share(local.get() >= 0 ? UserFolderAt(local.get(), "share", user, group, &why) : -1);
    FD trash(share.get() >= 0 ? UserFolderAt(share.get(), "Trash", user, group, &why) : -1);
    FD files(trash.get() >= 0 ? UserFolderAt(trash.get(), "files", user, group, &why) : -1);
    FD info(files.get() >= 0 ? UserFolderAt(trash.get(), "info", user, group, &why) : -1);
    if (info.get() < 0)
        return QStringLiteral("the Trash in %1: %2").arg(QFile::decodeName(homePath), why);
    struct stat item, place;
    if (::fstatat(from, name.constData(), &item, AT_SYMLINK_NOFOLLOW) != 0 || ::fstat(files.get(), &place) != 0)
        return QStringLiteral("the folder cannot be read");
    if (item.st_dev != place.st_dev)
        return QStringLiteral("the Trash is on another file system");

    // Still in the root-only folder, so nobody can swap anything in it meanwhile.
    {
        FD folder(OpenFolderAt(from, name.constData()));
        if (folder.get() < 0)
            return QStringLiteral("the folder cannot be opened");
        ChownTree(folder.get(), user, group, 0);
    }
    const QByteArray contents = "[Trash Info]\nPath=" + QUrl::toPercentEncoding(originalPath, "/") +
                                "\nDeletionDate=" +
                                QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toUtf8() + '\n';
    for (int attempt = 1; attempt < 10000; ++attempt)
    {
        const QByteArray candidate = CandidateName(Native(QFileInfo(originalPath).fileName()), attempt);
        const QByteArray infoName = candidate + ".trashinfo";
        // O_EXCL never opens an existing name, a link included.
        FD written(::openat(info.get(), infoName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (written.get() < 0 && errno == EEXIST)
            continue;
        if (written.get() < 0 || ::fchown(written.get(), user, group) != 0 ||
            ::write(written.get(), contents.constData(), size_t(contents.size())) != contents.size())
        {
            const int error = errno;
            if (written.get() >= 0)
                ::unlinkat(info.get(), infoName.constData(), 0);
            return QStringLiteral("the Trash's information cannot be written: %1").arg(QString::fromLocal8Bit(strerror(error)));
        }
        if (::renameat2(from, name.constData(), files.get(), candidate.constData(), RENAME_NOREPLACE) == 0)
            return std::nullopt;
        const int error = errno;
        ::unlinkat(info.get(), infoName.constData(), 0);
        if (error != EEXIST)
            return QStringLiteral("the folder cannot be moved there: %1").arg(QString::fromLocal8Bit(strerror(error)));
    }
    return QStringLiteral("the Trash has no free name");
}

bool RenameNoReplace(const QString& from, const QString& to)
{
    return ::renameat2(AT_FDCWD, Native(from).constData(), AT_FDCWD, Native(to).constData(), RENAME_NOREPLACE) == 0;
}

bool Exists(const QString& path)
{
    struct stat status;
    return ::lstat(Native(path).constData(), &status) == 0;
}

std::optional<QString> Text(const QVariantMap& request, const char* key)
{
    const QVariant value = request.value(QString::fromLatin1(key));
    if (value.typeId() != QMetaType::QString || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}
} // namespace

bool Hoistling::IsQuavrelApplication(const QString& path)
{
    static const QRegularExpression pattern(QStringLiteral("^Quavrel.*\\.app$"));
    if (!pattern.match(QFileInfo(path).fileName()).hasMatch())
        return false;
    FD folder(::open(Native(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    FD contents(folder.get() >= 0 ? OpenFolderAt(folder.get(), "Contents") : -1);
    struct stat status;
    if (contents.get() < 0 || ::fstatat(contents.get(), "Info.plist", &status, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(status.st_mode))
        return false;
    const QVResult<QVariant> info = PlistReadFile(path + QStringLiteral("/Contents/Info.plist"), 1024 * 1024);
    if (!info || info->typeId() != QMetaType::QVariantMap)
        return false;
    const QVariant identifier = info->toMap().value(QStringLiteral("CFBundleIdentifier"));
    return identifier.typeId() == QMetaType::QString && identifier.toString() == kEditorIdentifier;
}

QString Hoistling::Replace(const QVariantMap& request, const QString& ownApplication, std::optional<uid_t> invokingUser)
{
    Log(QStringLiteral("replaceApplication %1 with %2")
            .arg(request.value(QStringLiteral("CurrentApplication")).toString(),
                 request.value(QStringLiteral("DownloadedApplication")).toString()));
    const std::optional<QString> current = Text(request, "CurrentApplication");
    const std::optional<QString> downloaded = Text(request, "DownloadedApplication");
    const std::optional<QString> target = Text(request, "Target");
    if (!current || !downloaded || !target)
        return QStringLiteral("Parameter error");
    if (ownApplication.isEmpty())
        return QStringLiteral("Current application does not look to be Quavrel");
    const QString parent = QFileInfo(ownApplication).absolutePath();
    const QString expectedTarget = parent + QLatin1Char('/') + kApplicationName;
    if (QDir::cleanPath(*target) != expectedTarget)
        return QStringLiteral("Parameter error");
    if (QFileInfo(*downloaded).fileName() != kApplicationName)
        return QStringLiteral("Downloaded application is not Quavrel.app");
    if (QFileInfo(*current).canonicalFilePath() != QFileInfo(ownApplication).canonicalFilePath() ||
        !IsQuavrelApplication(ownApplication))
        return QStringLiteral("Current application does not look to be Quavrel");
    if (!IsQuavrelApplication(*downloaded))
        return QStringLiteral("Downloaded application does not look to be Quavrel");
    if (Exists(expectedTarget) && !IsQuavrelApplication(expectedTarget))
        return QStringLiteral("Application being replaced does not look to be Quavrel");
    if (!invokingUser)
        return QStringLiteral("Invalid auth rights");

    struct stat owner;
    if (::lstat(Native(ownApplication).constData(), &owner) != 0)
        return QStringLiteral("Could not get ownership of original application");

    // The download is copied where only root can change it, and checked there: the caller's
    // folder could change between the check and the move.
    QByteArray pattern = Native(parent + QStringLiteral("/.Quavrel-Staging-XXXXXX"));
    if (!::mkdtemp(pattern.data()))
        return QStringLiteral("Trashing original application failed");
    const QString staging = QFile::decodeName(pattern);
    const auto answer = [&](const QString& text) {
        RemoveTree(staging);
        return text;
    };
    ::chmod(pattern.constData(), 0700);
    const QString staged = staging + QLatin1Char('/') + kApplicationName;
    {
        FD from(::open(Native(*downloaded).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        FD stagingFolder(::open(pattern.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (from.get() < 0 || stagingFolder.get() < 0 || ::mkdirat(stagingFolder.get(), "Quavrel.app", 0700) != 0)
            return answer(QStringLiteral("Downloaded application does not look to be Quavrel"));
        FD to(OpenFolderAt(stagingFolder.get(), "Quavrel.app"));
        Budget budget;
        if (to.get() < 0 || !CopyTree(from.get(), to.get(), 0, budget))
        {
            if (budget.exceeded)
                Log(QStringLiteral("The downloaded application holds more than %1 %2, more than any application")
                        .arg(QString::number(*budget.exceeded == 'i' ? kMaximumItems : kMaximumBytes),
                             QLatin1String(budget.exceeded)));
            return answer(QStringLiteral("Downloaded application does not look to be Quavrel"));
        }
        ::fchmod(to.get(), 0755);
    }
    const QString key = ownApplication + QLatin1Char('/') + QString::fromLatin1(ApplicationSignature::kPublicKeyPath);
    if (const auto refused = ApplicationSignature::VerifyWithKeyFile(staged, key))
    {
        // Said, so that whoever looks into a refused update learns which check it failed.
        Log(QStringLiteral("The downloaded application was refused: ") + refused->reason);
        return answer(QStringLiteral("Downloaded application does not look to be Quavrel: ") + refused->reason);
    }
    if (!IsQuavrelApplication(staged))
        return answer(QStringLiteral("Downloaded application does not look to be Quavrel"));

    // Set aside in the staging folder, the previous folders can come back with a rename.
    const QString previous = staging + QStringLiteral("/previous");
    const QString replaced = staging + QStringLiteral("/replaced");
    if (!RenameNoReplace(ownApplication, previous))
        return answer(QStringLiteral("Trashing original application failed"));
    const bool targetWasThere = Exists(expectedTarget);
    if (targetWasThere && !RenameNoReplace(expectedTarget, replaced))
    {
        RenameNoReplace(previous, ownApplication);
        return answer(QStringLiteral("Trashing original application failed"));
    }
    if (!RenameNoReplace(staged, expectedTarget))
    {
        if (targetWasThere)
            RenameNoReplace(replaced, expectedTarget);
        RenameNoReplace(previous, ownApplication);
        return answer(QStringLiteral("Moving downloaded application into place failed"));
    }
    FD placed(::open(Native(expectedTarget).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (placed.get() >= 0)
        ChownTree(placed.get(), owner.st_uid, owner.st_gid, 0);
    // Only now, with the new folder in place, do the old ones leave the staging folder: put back
    // from a Trash the user controls, a folder could come back changed. What cannot go to the
    // Trash is deleted with the staging folder.
    FD stagingFolder(::open(Native(staging).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    const auto trash = [&](const char* name, const QString& original) {
        if (stagingFolder.get() < 0)
            return;
        if (const std::optional<QString> why = TrashForUser(stagingFolder.get(), name, original, *invokingUser))
            Log(QStringLiteral("%1 is deleted rather than moved to the Trash: %2").arg(original, *why));
    };
    trash("previous", ownApplication);
    if (targetWasThere)
        trash("replaced", expectedTarget);
    return answer(QStringLiteral("OK"));
}
