#include "Utility/Files/QVSystemFolderExtension.h"

#include "Platform/Folders.h"
#include "XCAF/XRegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvr
{

QString pathForSystemFolder(int code)
{
    const auto join = [](const QString& base, const char* name) { return base + QLatin1Char('/') + QLatin1String(name); };
    switch (code)
    {
    case kQVTemporaryFolder:
        return Platform::TemporaryFolder();
    case kQVSystemApplicationsFolder:
        return join(Platform::DataFolders().constLast(), "applications");
    case kQVApplicationsFolder:
        return join(Platform::DataFolders().constFirst(), "applications");
    case kQVUserApplicationsFolder:
        return join(Platform::DataHomeFolder(), "applications");
    case kQVSystemUtilitiesFolder:
    case kQVUtilitiesFolder:
    case kQVUserUtilitiesFolder:
        return join(pathForSystemFolder(code - 3), "Utilities");
    case kQVUserLogsFolder:
        return Platform::StateHomeFolder();
    case kQVUserPreferencesFolder:
        return Platform::ConfigHomeFolder();
    case kQVUserApplicationSupportFolder:
    case kQVUserLibraryFolder:
        return Platform::DataHomeFolder();
    case kQVUserCachesFolder:
        return Platform::CacheHomeFolder();
    default:
        return QString();
    }
}

QString pathForSystemFolder(int code, const QString& subfolder, bool create)
{
    const QString base = pathForSystemFolder(code);
    if (base.isNull())
        return QString();
    const QString path = subfolder.isEmpty() ? base : base + QLatin1Char('/') + subfolder;
    if (create)
        ::mkdir(path.toUtf8().constData(), 0700);
    return path;
}

bool appendToFile(const QString& text, const QString& path, QVStringEncoding encoding)
{
    // Only a regular file, opened without blocking: a FIFO put at the path (even between the
    // check and the open) would otherwise hold the caller until someone reads it.
    QVResult<XRegularFile> opened = XRegularFile::Open(path, O_WRONLY | O_APPEND, XRegularFile::Links::Follow);
    if (!opened)
    {
        struct stat info;
        if (::lstat(path.toUtf8().constData(), &info) == 0)
            return false;
        opened = XRegularFile::Open(path, O_WRONLY | O_APPEND | O_CREAT | O_EXCL, XRegularFile::Links::Refuse, 0644);
        if (!opened)
            return false;
    }
    const int fd = opened->Descriptor();
    const QByteArray bytes = dataUsingEncoding(text, encoding).value_or(QByteArray());
    bool ok = true;
    qsizetype written = 0;
    while (written < bytes.size())
    {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            ok = false;
            break;
        }
        written += n;
    }
    return ok;
}

} // namespace qvr
