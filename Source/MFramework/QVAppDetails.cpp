#include "MFramework/QVAppDetails.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include "Defines/QVPreferences.h"
#include "MFramework/ApplicationURLs.h"
#include "Platform/Processes.h"
#include "Platform/Workspace.h"
#include "XCAF/XErrorHandler.h"

namespace
{

constexpr double kSecondsFrom1970To2001 = 978307200.0;
const QString kFolderName = QStringLiteral("Running Engine Details");
bool gStarted = false;

// A name of digits only names a process; nullopt for any other name. A number too large for
// any process stays a process identifier that no process has.
std::optional<qint64> ProcessIdentifierOfName(const QString& name)
{
    if (name.isEmpty() ||
        !std::all_of(name.begin(), name.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    bool ok = false;
    const qint64 value = name.toLongLong(&ok);
    return ok ? value : std::numeric_limits<qint64>::max();
}

void Trash(const QString& folder, const QString& name)
{
    QVLog("display", "Unknown file %@/%@, trashing", folder, name);
    if (auto trashed = Platform::MoveToTrash(QDir(folder).filePath(name)); !trashed)
        QVLog("display", "Could not trash %@/%@: %@", folder, name, trashed.error());
}

} // namespace

QString QVAppDetails::FolderPath()
{
    return QVPreferences::FolderPath() + QLatin1Char('/') + kFolderName;
}

QString QVAppDetails::ExportPath()
{
    return QVPreferences::FilePath(kFolderName, QString::number(QCoreApplication::applicationPid()));
}

void QVAppDetails::Start()
{
    const QString folder = FolderPath();
    QVPreferences::FilePath(kFolderName, QString()); // creates the folder, private
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::System | QDir::Hidden |
                                                      QDir::NoDotAndDotDot))
    {
        const std::optional<qint64> process = ProcessIdentifierOfName(name);
        if (!process || *process < 2)
            Trash(folder, name);
        // An engine that has ended leaves its record, however long its parent takes to collect
        // it; another user's process under the number is not our engine.
        else if (!Platform::ProcessIsAlive(*process, Platform::ProcessOwner::ThisUser))
        {
            QVLog("AppDetails", "Delete old file %@/%@", folder, name);
            QFile::remove(QDir(folder).filePath(name));
        }
        else
            QVLog("display", "Old engine details remains a running process %@/%@", folder, name);
    }
    gStarted = true;
}

void QVAppDetails::Stop()
{
    QFile::remove(ExportPath());
}

QVAppDetails::OpaqueAppDetails QVAppDetails::ReadProgram(const QString& programPath)
{
    struct stat info;
    if (programPath.isEmpty() || ::stat(QFile::encodeName(programPath).constData(), &info) != 0)
        return {};
    return {double(info.st_mtim.tv_sec) + double(info.st_mtim.tv_nsec) * 1e-9 - kSecondsFrom1970To2001,
            int64_t(info.st_size)};
}

QVAppDetails::OpaqueAppDetails QVAppDetails::GetCurrent()
{
    QVAssertText(gStarted, "gStarted");
    return ReadProgram(ApplicationURLs::GetEngineBundlePath());
}

QByteArray QVAppDetails::Encode(const OpaqueAppDetails& details)
{
    quint64 date = 0;
    std::memcpy(&date, &details.modificationDate, sizeof date);
    QByteArray bytes(16, Qt::Uninitialized);
    qToLittleEndian(date, bytes.data());
    qToLittleEndian(quint64(details.size), bytes.data() + 8);
    return bytes;
}

std::optional<QVAppDetails::OpaqueAppDetails> QVAppDetails::Decode(const QByteArray& bytes)
{
    if (bytes.size() != 16)
        return std::nullopt;
    const quint64 date = qFromLittleEndian<quint64>(bytes.constData());
    OpaqueAppDetails details;
    std::memcpy(&details.modificationDate, &date, sizeof date);
    details.size = qint64(qFromLittleEndian<quint64>(bytes.constData() + 8));
    return details;
}

std::optional<QVAppDetails::OpaqueAppDetails> QVAppDetails::ReadExported(qint64 processIdentifier)
{
    QFile file(QDir(FolderPath()).filePath(QString::number(processIdentifier)));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // One byte more than a record: a longer file is not one.
    return Decode(file.read(17));
}

bool QVAppDetails::Export(const OpaqueAppDetails& details)
{
    const QByteArray bytes = Encode(details);
    QSaveFile file(ExportPath());
    // Private like the folder it is in, whatever the umask.
    if (!file.open(QIODevice::WriteOnly) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(bytes) != bytes.size() || !file.commit())
    {
        QVLog("always", "Could not write the running engine details to %@", ExportPath());
        return false;
    }
    return true;
}
