#include "Utility/Files/QVPathExtension.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QLocale>

#include "Platform/Folders.h"
#include "Platform/Workspace.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVStringEncoding.h"
#include "Utility/Text/QVRegexExtension.h"
#include "XCAF/XErrorHandler.h"

namespace
{

QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

bool StatPath(const QString& path, struct stat* info)
{
    return !path.isEmpty() && stat(Native(path).constData(), info) == 0;
}

QString StripTrailingSlashes(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

QString LastPathComponent(const QString& path)
{
    const QString stripped = StripTrailingSlashes(path);
    if (stripped == QLatin1String("/"))
        return stripped;
    return stripped.mid(stripped.lastIndexOf(QLatin1Char('/')) + 1);
}

QString ParentPath(const QString& path)
{
    const QString stripped = StripTrailingSlashes(path);
    const qsizetype slash = stripped.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QString(QLatin1String(""));
    if (slash == 0)
        return QStringLiteral("/");
    return stripped.left(slash);
}

QString DeletingPathExtension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || dot == name.size() - 1)
        return name;
    return name.left(dot);
}

// The localised Name of a desktop entry, or a null text.
QString DesktopEntryName(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    const QString locale = QLocale().name();
    const QString language = locale.section(QLatin1Char('_'), 0, 0);
    QString plain;
    QString forLanguage;
    bool inEntry = false;
    while (!file.atEnd())
    {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('[')))
        {
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inEntry)
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (key == QLatin1String("Name"))
            plain = value;
        else if (key == QStringLiteral("Name[%1]").arg(locale))
            return value;
        else if (key == QStringLiteral("Name[%1]").arg(language))
            forLanguage = value;
    }
    return !forLanguage.isEmpty() ? forLanguage : plain.isEmpty() ? QString() : plain;
}

// The file operations answer only the new path; their callers word their own failure.
std::optional<QString> NewPath(QVResult<QString> moved)
{
    if (!moved)
        return std::nullopt;
    return std::move(moved).value();
}

} // namespace

namespace qvr
{

int fileKind(const QString& path)
{
    struct stat info
    {
    };
    if (!StatPath(path, &info))
        return kQVFileKindNone;
    if (!S_ISDIR(info.st_mode))
        return kQVFileKindFile;
    return Platform::IsPackageFolder(path) ? kQVFileKindPackage : kQVFileKindFolder;
}

std::optional<QString> existsPath(const QString& path)
{
    struct stat info
    {
    };
    if (StatPath(path, &info))
        return path;
    return std::nullopt;
}

std::optional<QString> qvr_existsDirectory(const QString& path)
{
    struct stat info
    {
    };
    if (StatPath(path, &info) && S_ISDIR(info.st_mode))
        return path;
    return std::nullopt;
}

uint64_t qvr_fileSize(const QString& path)
{
    struct stat info
    {
    };
    return StatPath(path, &info) ? uint64_t(info.st_size) : 0;
}

bool qvr_pathIsAbsolute(const QString& path)
{
    return path.size() >= 2 && path.startsWith(QLatin1Char('/'));
}

QString displayName(const QString& path)
{
    return DeletingPathExtension(LastPathComponent(path));
}

QString bundleName(const QString& path)
{
    if (path.endsWith(QLatin1String(".desktop")))
    {
        const QString name = DesktopEntryName(path);
        if (!name.isEmpty())
            return name;
    }
    return displayName(path);
}

QString fileDisplayName(const QString& path)
{
    const QString name = LastPathComponent(path);
    return name.isEmpty() ? QStringLiteral("Unknown") : name;
}

QString qvr_nameWithoutAppSuffix(const QString& name)
{
    QString result = name;
    if (result.endsWith(QLatin1String(".app")))
        result.chop(4);
    if (result.endsWith(QLatin1String(".xpc")))
        result.chop(4);
    return result;
}

bool qvr_nameHasAppSuffix(const QString& name)
{
    return name.endsWith(QLatin1String(".app")) || name.endsWith(QLatin1String(".xpc"));
}

QString qvr_saferFileName(const QString& name)
{
    return stringByReplacingOccurrencesOfRegex(name, QStringLiteral(R"([!,;:/\\\r\n])"), QStringLiteral("-"))
        .left(200);
}

bool getFileTypeCode(const QString& path, uint32_t* typeCode, uint32_t* creatorCode)
{
    // Files here carry no type and creator codes: every readable item has none.
    struct stat info
    {
    };
    const bool readable = !path.isEmpty() && lstat(Native(path).constData(), &info) == 0;
    if (typeCode)
        *typeCode = 0;
    if (creatorCode)
        *creatorCode = 0;
    return readable;
}

bool qvr_setFileMode(const QString& path, unsigned mode)
{
    return !path.isEmpty() && chmod(Native(path).constData(), mode_t(mode & 07777)) == 0;
}

unsigned qvr_fileMode(const QString& path)
{
    struct stat info
    {
    };
    return StatPath(path, &info) ? unsigned(info.st_mode & 07777) : 0;
}

bool deleteFile(const QString& path)
{
    struct stat info
    {
    };
    if (path.isEmpty() || lstat(Native(path).constData(), &info) != 0)
        return false;
    if (S_ISDIR(info.st_mode))
    {
        QVLog("display", "Refusing to delete a folder %@", path);
        return false;
    }
    return unlink(Native(path).constData()) == 0;
}

bool createFolder(const QString& path)
{
    return !path.isEmpty() && mkdir(Native(path).constData(), 0700) == 0;
}

std::optional<QString> trashFile(const QString& path)
{
    return NewPath(Platform::MoveToTrash(path));
}

void qvr_unlinkFile(const QString& path)
{
    if (!path.isEmpty())
        unlink(Native(path).constData());
}

std::optional<QString> moveFileToFolder(const QString& path, const QString& folder)
{
    const QString name = LastPathComponent(path);
    if (name.isEmpty() || name == QLatin1String("/") || folder.isEmpty())
        return std::nullopt;
    return NewPath(Platform::MoveItem(path, StripTrailingSlashes(folder) + QLatin1Char('/') + name));
}

std::optional<QString> renameFile(const QString& path, const QString& name)
{
    // A name with a slash or a dot-dot would move the item out of its folder.
    if (path.isEmpty() || name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".") ||
        name == QLatin1String(".."))
        return std::nullopt;
    const QString parent = ParentPath(path);
    const QString target = parent.isEmpty()               ? name
                           : parent == QLatin1String("/") ? QLatin1Char('/') + name
                                                          : parent + QLatin1Char('/') + name;
    return NewPath(Platform::MoveItem(path, target));
}

QString tempFileWithBasename(const QString& baseName)
{
    return Platform::TemporaryFolder() + QLatin1Char('/') + QVFormat("%@-%@", baseName, QVUUIDString());
}

QString tempFileWithBasename(const QString& baseName, const QString& extension)
{
    return Platform::TemporaryFolder() + QLatin1Char('/') +
           QVFormat("%@-%@.%@", baseName, QVUUIDString(), extension);
}

QUrl urlForPath(const QString& path)
{
    return QUrl::fromLocalFile(path);
}

int pathStandardCompare(const QString& path, const QString& other)
{
    return QVLocalizedStandardCompare(path, other);
}

// ---- Four-character codes -----------------------------------------------------------------------

QString stringWithOSType(uint32_t code)
{
    const char bytes[4] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
    if (std::optional<QString> text = stringWithData(QByteArray(bytes, 4), kQVMacOSRomanStringEncoding))
        return *text;
    return QStringLiteral("????");
}

uint32_t osType(const QString& text)
{
    const std::optional<QByteArray> bytes = dataUsingEncoding(text, kQVMacOSRomanStringEncoding);
    if (!bytes)
        return 0;
    uint32_t code = 0;
    for (int i = 0; i < 4; ++i)
        code = (code << 8) | (i < bytes->size() ? uint8_t((*bytes)[i]) : 0);
    return code;
}

bool qvr_isASCIITypeCode(const QString& text)
{
    return isMatchedByRegex(text, QStringLiteral("^[ -~][ -~][ -~][ -~]$"));
}

} // namespace qvr
