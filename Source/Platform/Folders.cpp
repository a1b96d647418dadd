#include "Platform/Folders.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <set>
#include <sys/stat.h>

#include <QDir>

namespace Platform
{

namespace
{
QString AbsoluteEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || value[0] != '/')
        return QString();
    QString path = QString::fromUtf8(value);
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

QString UserBaseFolder(const char* variable, const char* fallback)
{
    QString path = AbsoluteEnvironment(variable);
    if (path.isEmpty())
        path = HomeFolder() + QLatin1String(fallback);
    static std::mutex mutex;
    static std::set<QString> created;
    std::lock_guard lock(mutex);
    if (created.insert(path).second)
        CreateFolderWithParents(path, 0700);
    return path;
}
} // namespace

QString HomeFolder()
{
    QString home = AbsoluteEnvironment("HOME");
    if (home.isEmpty())
        home = QDir::homePath();
    return home;
}

QString TemporaryFolder()
{
    QString tmp = AbsoluteEnvironment("TMPDIR");
    return tmp.isEmpty() ? QStringLiteral("/tmp") : tmp;
}

QString ConfigHomeFolder()
{
    return UserBaseFolder("XDG_CONFIG_HOME", "/.config");
}

QString DataHomeFolder()
{
    return UserBaseFolder("XDG_DATA_HOME", "/.local/share");
}

QString StateHomeFolder()
{
    return UserBaseFolder("XDG_STATE_HOME", "/.local/state");
}

QString CacheHomeFolder()
{
    return UserBaseFolder("XDG_CACHE_HOME", "/.cache");
}

namespace
{
// The absolute entries of a colon-separated folder list, trailing slashes dropped.
QStringList FolderList(const char* variable)
{
    QStringList folders;
    if (const char* value = std::getenv(variable))
    {
        for (QString entry : QString::fromUtf8(value).split(QLatin1Char(':'), Qt::SkipEmptyParts))
        {
            if (!entry.startsWith(QLatin1Char('/')))
                continue;
            while (entry.size() > 1 && entry.endsWith(QLatin1Char('/')))
                entry.chop(1);
            folders << entry;
        }
    }
    return folders;
}
} // namespace

QStringList DataFolders()
{
    QStringList folders = FolderList("XDG_DATA_DIRS");
    if (folders.isEmpty())
        folders << QStringLiteral("/usr/local/share") << QStringLiteral("/usr/share");
    return folders;
}

QStringList ConfigFolders()
{
    QStringList folders = FolderList("XDG_CONFIG_DIRS");
    if (folders.isEmpty())
        folders << QStringLiteral("/etc/xdg");
    return folders;
}

bool CreateFolderWithParents(const QString& path, unsigned mode)
{
    const QByteArray bytes = path.toUtf8();
    struct stat info;
    if (::stat(bytes.constData(), &info) == 0)
        return S_ISDIR(info.st_mode);
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash > 0 && !CreateFolderWithParents(path.left(slash), mode))
        return false;
    if (::mkdir(bytes.constData(), mode) == 0)
        return true;
    return errno == EEXIST && ::stat(bytes.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace Platform
