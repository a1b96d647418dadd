#include "MFramework/QVAppDetails.h"

#include "Defines/QVPreferences.h"
#include "XCAF/XErrorHandler.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QSaveFile>

namespace
{
constexpr double kSecondsFrom1970To2001 = 978307200.0;
QByteArray gDetails;
} // namespace

QByteArray QVAppDetails::Read(const QString& programPath)
{
    struct stat info;
    if (::stat(programPath.toUtf8().constData(), &info) != 0)
        return QByteArray();
    const double modified = double(info.st_mtim.tv_sec) + double(info.st_mtim.tv_nsec) * 1e-9 - kSecondsFrom1970To2001;
    const int64_t size = info.st_size;
    QByteArray bytes(16, Qt::Uninitialized);
    std::memcpy(bytes.data(), &modified, 8);
    std::memcpy(bytes.data() + 8, &size, 8);
    return bytes;
}

void QVAppDetails::Start()
{
    gDetails = Read(QCoreApplication::applicationFilePath());
}

void QVAppDetails::Stop()
{
    QFile::remove(ExportPath());
}

QByteArray QVAppDetails::Current()
{
    return gDetails;
}

QString QVAppDetails::ExportPath()
{
    return QVPreferences::FilePath(QStringLiteral("Running Engine Details"),
                                   QString::number(QCoreApplication::applicationPid()));
}

void QVAppDetails::RemoveStaleExports()
{
    const QFileInfo own(ExportPath());
    const QDir folder = own.dir();
    for (const QString& name : folder.entryList(QDir::Files | QDir::System | QDir::Hidden))
    {
        bool isNumber = false;
        const qint64 pid = name.toLongLong(&isNumber);
        if (!isNumber || pid <= 0 || pid > std::numeric_limits<pid_t>::max() || name != QString::number(pid))
            continue;
        // Only a process that no longer exists has certainly left its file behind.
        if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            QFile::remove(folder.filePath(name));
    }
}

bool QVAppDetails::Export()
{
    if (gDetails.size() != 16)
        return false;
    RemoveStaleExports();
    QSaveFile file(ExportPath());
    // Private like the folder it is in, whatever the umask.
    if (!file.open(QIODevice::WriteOnly) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(gDetails) != gDetails.size() || !file.commit())
    {
        QVLog("always", "Could not write the running engine details to %@", ExportPath());
        return false;
    }
    return true;
}
