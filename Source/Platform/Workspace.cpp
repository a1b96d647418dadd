#include "Platform/Workspace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "Platform/Folders.h"

namespace Platform
{

namespace
{

QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

bool Exists(const QString& path)
{
    struct stat info
    {
    };
    return lstat(Native(path).constData(), &info) == 0;
}

QString SystemError(const char* what, int error)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(error)));
}

// "name", then "name.2", "name.3"… keeping a final extension last ("file.2.txt").
QString CandidateName(const QString& name, int attempt)
{
    if (attempt == 1)
        return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return QStringLiteral("%1.%2").arg(name).arg(attempt);
    return QStringLiteral("%1.%2%3").arg(name.left(dot)).arg(attempt).arg(name.mid(dot));
}

QString Unquote(QString value)
{
    value = value.trimmed();
    if (value.size() >= 2 && (value.startsWith(QLatin1Char('"')) || value.startsWith(QLatin1Char('\''))) &&
        value.endsWith(value[0]))
        value = value.mid(1, value.size() - 2);
    value.replace(QLatin1String("\\\""), QLatin1String("\""));
    value.replace(QLatin1String("\\\\"), QLatin1String("\\"));
    return value;
}

} // namespace

bool IsPackageFolder(const QString& path)
{
    QString name = path;
    while (name.size() > 1 && name.endsWith(QLatin1Char('/')))
        name.chop(1);
    if (!name.endsWith(QLatin1String(".app"), Qt::CaseInsensitive) &&
        !name.endsWith(QLatin1String(".AppDir"), Qt::CaseInsensitive))
        return false;
    struct stat info
    {
    };
    return stat(Native(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

QString TrashFolder()
{
    return DataHomeFolder() + QLatin1String("/Trash");
}

namespace
{
// Puts the item under the trash's "files" with its info beside, by a rename, or else by a second
// (hard) link that leaves the item at its path too.
QVResult<QString> PutInTrash(const QString& path, bool keepAtPath)
{
    auto fail = [](const QString& message) { return QVFailure(message); };
    if (path.isEmpty())
        return fail(QStringLiteral("empty path"));
    QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (absolute == QLatin1String("/"))
        return fail(QStringLiteral("the root folder cannot be trashed"));
    if (!Exists(absolute))
        return fail(SystemError("nothing to trash", errno));

    const QString trash = TrashFolder();
    if (absolute == trash || absolute.startsWith(trash + QLatin1Char('/')) ||
        trash.startsWith(absolute + QLatin1Char('/')))
        return fail(QStringLiteral("the trash cannot be trashed"));
    const QString files = trash + QLatin1String("/files");
    const QString info = trash + QLatin1String("/info");
    if (!CreateFolderWithParents(files, 0700) || !CreateFolderWithParents(info, 0700))
        return fail(QStringLiteral("the trash folder cannot be created"));

    const QString name = QFileInfo(absolute).fileName();
    const QByteArray contents =
        QByteArray("[Trash Info]\nPath=") + QUrl::toPercentEncoding(Native(absolute), "/") +
        "\nDeletionDate=" +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toUtf8() + "\n";
    for (int attempt = 1; attempt < 10000; ++attempt)
    {
        const QString candidate = CandidateName(name, attempt);
        const QString infoPath = info + QLatin1Char('/') + candidate + QLatin1String(".trashinfo");
        // Creating the info file exclusively reserves the name against other trashing processes.
        const int fd = open(Native(infoPath).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
        {
            if (errno == EEXIST)
                continue;
            return fail(SystemError("cannot write the trash information", errno));
        }
        const bool written = write(fd, contents.constData(), size_t(contents.size())) == contents.size();
        const bool closed = close(fd) == 0;
        const QString target = files + QLatin1Char('/') + candidate;
        if (!written || !closed)
        {
            unlink(Native(infoPath).constData());
            return fail(QStringLiteral("cannot write the trash information"));
        }
        if (Exists(target))
        {
            // A left-over item without its info file: keep it and try the next name.
            unlink(Native(infoPath).constData());
            continue;
        }
        const bool put = keepAtPath ? linkat(AT_FDCWD, Native(absolute).constData(), AT_FDCWD,
                                             Native(target).constData(), 0) == 0
                                    : RenameNoReplace(absolute, target);
        if (!put)
        {
            const int saved = errno;
            if (saved == EEXIST)
            {
                unlink(Native(infoPath).constData());
                continue;
            }
            unlink(Native(infoPath).constData());
            return fail(SystemError(saved == EXDEV ? "the item is on another file system than the trash"
                                                   : "cannot move the item to the trash",
                                    saved));
        }
        return target;
    }
    return fail(QStringLiteral("no free name in the trash"));
}
} // namespace

QVResult<QString> MoveToTrash(const QString& path)
{
    return PutInTrash(path, false);
}

QVResult<QString> LinkIntoTrash(const QString& path)
{
    return PutInTrash(path, true);
}

bool RenameNoReplace(const QString& from, const QString& to)
{
    if (renameat2(AT_FDCWD, Native(from).constData(), AT_FDCWD, Native(to).constData(), RENAME_NOREPLACE) ==
        0)
        return true;
    if (errno != EINVAL)
        return false;
    // A file system without the no-replace rename: check, then rename.
    if (Exists(to))
    {
        errno = EEXIST;
        return false;
    }
    return rename(Native(from).constData(), Native(to).constData()) == 0;
}

QVResult<QString> MoveItem(const QString& from, const QString& to)
{
    if (RenameNoReplace(from, to))
        return to;
    const int saved = errno;
    struct stat info
    {
    };
    if (saved == EXDEV && lstat(Native(from).constData(), &info) == 0 && S_ISREG(info.st_mode))
    {
        // Another file system: a plain file is copied (QFile::copy never overwrites) and the
        // original removed only once the copy is complete.
        if (QFile::copy(from, to))
        {
            chmod(Native(to).constData(), info.st_mode & 07777);
            if (unlink(Native(from).constData()) == 0)
                return to;
            const int unlinkError = errno;
            unlink(Native(to).constData());
            return QVFailure(SystemError("cannot remove the original", unlinkError));
        }
        return QVFailure(QStringLiteral("cannot copy the file to the other file system"));
    }
    return QVFailure(SystemError("cannot move the item", saved));
}

QString ComputerName()
{
    QFile machineInfo(QStringLiteral("/etc/machine-info"));
    if (machineInfo.open(QIODevice::ReadOnly | QIODevice::Text))
    {
        while (!machineInfo.atEnd())
        {
            const QString line = QString::fromUtf8(machineInfo.readLine()).trimmed();
            if (line.startsWith(QLatin1String("PRETTY_HOSTNAME=")))
            {
                const QString value = Unquote(line.mid(16));
                if (!value.isEmpty())
                    return value;
            }
        }
    }
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0 && host[0])
        return QString::fromUtf8(host);
    return QString();
}

} // namespace Platform
