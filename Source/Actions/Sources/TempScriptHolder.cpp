#include "Actions/Sources/TempScriptHolder.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>
#include <QUuid>

#include "Platform/Folders.h"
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
} // namespace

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
    ::rmdir(mFolder.toLocal8Bit().constData());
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

    // mkdtemp makes the folder 0700 under a name nobody could have taken before.
    QByteArray folder = (Platform::TemporaryFolder() + QStringLiteral("/Quavrel-XXXXXX")).toLocal8Bit();
    if (!::mkdtemp(folder.data()))
    {
        QVLog("always", "Could not make a folder for a temporary file: %@",
              QString::fromLocal8Bit(strerror(errno)));
        return holder;
    }
    QString name = baseName + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    if (!extension.isEmpty())
        name += QLatin1Char('.') + extension;
    const QString folderPath = QString::fromLocal8Bit(folder);
    const QString path = folderPath + QLatin1Char('/') + name;
    const QByteArray file = path.toLocal8Bit();
    const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0)
    {
        QVLog("always", "Could not write a temporary file: %@", QString::fromLocal8Bit(strerror(errno)));
        ::rmdir(folder.constData());
        return holder;
    }
    const bool written = WriteAll(fd, bytes);
    ::close(fd);
    if (!written)
    {
        QVLog("always", "Could not write a temporary file: %@", path);
        ::unlink(file.constData());
        ::rmdir(folder.constData());
        return holder;
    }
    holder->mPath = path;
    holder->mFolder = folderPath;
    return holder;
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
