#include "StatusItem/StatusMenuIcon.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtGui/QPainter>

#include "Defines/QVPreferences.h"
#include "MFramework/XIcon.h"
#include "Platform/EngineEnvironment.h"
#include "Platform/Workspace.h"
#include "Utility/Files/QVSystemFolderExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"

namespace
{
// Icons are tiny: a bigger file is not a frame, and reading it would only cost memory.
constexpr qint64 kMostFrameBytes = 1024 * 1024;
// Enough for any animation; a folder of numbered files beyond it is not read further.
constexpr int kMostFrames = 200;

std::optional<QImage> ReadImage(const QString& path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || file.size() > kMostFrameBytes || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImage image;
    if (!image.loadFromData(file.read(kMostFrameBytes)))
        return std::nullopt;
    return image;
}

// Runs unzip to its end with an argument vector; whether it unpacked everything.
bool Unzip(const QString& archive, const QString& into)
{
    QProcess unzip;
    unzip.setProcessEnvironment(Platform::EngineEnvironment::ProcessEnvironment());
    unzip.setStandardInputFile(QProcess::nullDevice());
    unzip.setStandardOutputFile(QProcess::nullDevice());
    unzip.setStandardErrorFile(QProcess::nullDevice());
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-o"), QStringLiteral("-qq"), archive, QStringLiteral("-d"), into});
    if (!unzip.waitForStarted(-1))
    {
        QVLog("always", "unzip is not available on this system: the status menu icons are not installed");
        return false;
    }
    unzip.waitForFinished(-1);
    return unzip.exitStatus() == QProcess::NormalExit && unzip.exitCode() == 0;
}

QImage ProductIcon()
{
    if (const std::optional<QVImage> image = XIcon(QVIconRegistry::kQuavrel).GetImageForDisplay())
        if (!image->Representations().empty())
            return image->Representations().front().pixels.scaled(16, 16, Qt::KeepAspectRatio,
                                                                    Qt::SmoothTransformation);
    QImage blank(16, 16, QImage::Format_ARGB32);
    blank.fill(Qt::transparent);
    return blank;
}

// A set's resting image: "StatusItem", else its template form.
std::optional<StatusMenuIconFrame> ImageForBasepath(const QString& basePath)
{
    if (std::optional<QImage> image = StatusMenuIcon::ImageForBasepathRaw(basePath))
        return StatusMenuIconFrame{*image, false};
    if (std::optional<QImage> pattern = StatusMenuIcon::ImageForBasepathRaw(basePath + QStringLiteral("Template")))
        return StatusMenuIconFrame{*pattern, true};
    return std::nullopt;
}

// A name is one folder inside the sets folder, never a path out of it.
bool IsSetName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".") &&
           name != QLatin1String("..");
}
} // namespace

QString StatusMenuIcon::DefaultSetName()
{
    return QStringLiteral("Orbit Rotate");
}

const QStringList& StatusMenuIcon::IncludedSetNames()
{
    static const QStringList names{QStringLiteral("Orbit"),   QStringLiteral("Orbit Rotate"),
                                   QStringLiteral("Orbit Louder"), QStringLiteral("Orbit Clear"),
                                   QStringLiteral("Classic"), QStringLiteral("Command")};
    return names;
}

std::vector<StatusMenuIconOptionEntry> StatusMenuIcon::Options()
{
    for (const QString& name : IncludedSetNames())
        SetupIncludedIconOption(name);
    const QDir sets(SetsFolder());
    std::vector<StatusMenuIconOptionEntry> entries;
    for (const QString& name : sets.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (std::optional<StatusMenuIconFrame> image = ImageForBasepath(sets.filePath(name) + QStringLiteral("/StatusItem")))
            entries.push_back({name, *image, false});
    const QString chosen = QVPreferences::Get(QVPreferences::kStatusMenuIconID).value_or(DefaultSetName());
    auto current = std::find_if(entries.begin(), entries.end(), [&](const auto& entry) { return entry.name == chosen; });
    if (current == entries.end())
        current = std::find_if(entries.begin(), entries.end(),
                               [](const auto& entry) { return entry.name == DefaultSetName(); });
    if (current != entries.end())
        current->current = true;
    else
        QVAssertFailed("current");
    if (entries.size() < 2)
        QVAssertFailed("options.count >= 2");
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b)
                     { return a.name.compare(b.name, Qt::CaseInsensitive) < 0; });
    return entries;
}

StatusMenuIconOptionEntry StatusMenuIcon::Current()
{
    const QDir sets(SetsFolder());
    QString name = QVPreferences::Get(QVPreferences::kStatusMenuIconID).value_or(DefaultSetName());
    if (!IsSetName(name) || !QFileInfo(sets.filePath(name)).isDir())
        name = DefaultSetName();
    StatusMenuIconOptionEntry entry{name, {}, true};
    if (std::optional<StatusMenuIconFrame> image = ImageForBasepath(sets.filePath(name) + QStringLiteral("/StatusItem")))
        entry.image = *image;
    return entry;
}

std::optional<QImage> StatusMenuIcon::ImageForBasepathRaw(const QString& basePath)
{
    if (std::optional<QImage> tiff = ReadImage(basePath + QStringLiteral(".tiff")))
        return tiff;
    return ReadImage(basePath + QStringLiteral(".png"));
}

std::vector<StatusMenuIconFrame> StatusMenuIcon::FramesInFolder(const QString& folder)
{
    std::vector<StatusMenuIconFrame> frames;
    for (int number = 0; number < kMostFrames; ++number)
    {
        const QString base = QDir(folder).filePath(number == 0 ? QStringLiteral("StatusItem")
                                                               : QStringLiteral("StatusItem%1").arg(number));
        if (std::optional<QImage> image = ImageForBasepathRaw(base))
            frames.push_back({*image, false});
        else if (std::optional<QImage> pattern = ImageForBasepathRaw(base + QStringLiteral("Template")))
            frames.push_back({*pattern, true});
        else
            break;
    }
    return frames;
}

bool StatusMenuIcon::SetupIncludedIconOption(const QString& name)
{
    if (!IncludedSetNames().contains(name))
        return false;
    const QString sets = SetsFolder();
    const QString target = QDir(sets).filePath(name);
    if (QFileInfo(target).isDir())
        return true;
    if (QFileInfo(target).exists() || QFileInfo(target).isSymLink())
    {
        if (!Platform::MoveToTrash(target))
        {
            QVLog("StatusIcon", "%@ is in the way of the status menu icons %@ and cannot be moved to the trash", target, name);
            return false;
        }
    }
    QFile resource(QStringLiteral(":/Icons/") + name + QStringLiteral("StatusMenuIcon.zip"));
    if (!resource.open(QIODevice::ReadOnly))
    {
        QVAssertFailed("sourcePath");
        return false;
    }
    // Unpacked beside the sets, into a folder of its own, and moved into place only when whole:
    // a panel never reads a half-written set, and a failed unpacking leaves nothing behind.
    QTemporaryDir scratch(QDir(sets).filePath(QStringLiteral(".unpacking-XXXXXX")));
    if (!scratch.isValid())
        return false;
    const QString archive = QDir(scratch.path()).filePath(QStringLiteral("set.zip"));
    QFile copy(archive);
    if (!copy.open(QIODevice::WriteOnly) || copy.write(resource.readAll()) < 0 || !copy.flush())
        return false;
    copy.close();
    const QString unpacked = QDir(scratch.path()).filePath(QStringLiteral("set"));
    const QString unpackedSet = QDir(unpacked).filePath(name);
    if (!Unzip(archive, unpacked) || !QFileInfo(unpackedSet).isDir() || !QDir().rename(unpackedSet, target))
    {
        QVLog("StatusIcon", "The status menu icons %@ could not be unpacked into %@", name, sets);
        return false;
    }
    return true;
}

bool StatusMenuIcon::UnzipLikelyContains(const QString& listing)
{
    return listing.contains(QLatin1String("StatusItem"));
}

bool StatusMenuIcon::ImportUnzipped(const QString& path)
{
    QString cleaned = path;
    while (cleaned.size() > 1 && cleaned.endsWith(u'/'))
        cleaned.chop(1);
    const QString name = QFileInfo(cleaned).fileName();
    const bool named = !name.isEmpty() && !name.contains(u'/') && !name.startsWith(u'.');
    if (!named || !QFileInfo(cleaned).isDir() || !ImageForBasepath(cleaned + QStringLiteral("/StatusItem")))
    {
        XErrorHandler::Alert(QStringLiteral("Imported status menu item invalid"));
        return false;
    }
    const QString sets = SetsFolder();
    const QString destination = QDir(sets).filePath(name);
    // Gathered beside the sets and moved into place whole, so the engine never reads half a set.
    QTemporaryDir scratch(QDir(sets).filePath(QStringLiteral(".importing-XXXXXX")));
    if (!scratch.isValid())
    {
        QVAssertFailed("could not make the import folder");
        return false;
    }
    const QString gathered = QDir(scratch.path()).filePath(QStringLiteral("set"));
    QDir().mkpath(gathered);
    const QDir source(cleaned);
    for (const QFileInfo& file : source.entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::Hidden))
    {
        const QString suffix = file.suffix().toLower();
        if (suffix != QLatin1String("png") && suffix != QLatin1String("tiff") && suffix != QLatin1String("tif"))
            continue;
        const QString into = QDir(gathered).filePath(file.fileName());
        if (!QFile::rename(file.filePath(), into) && !(QFile::copy(file.filePath(), into) && QFile::remove(file.filePath())))
            QVLog("StatusIcon", "The image %@ of the imported set %@ could not be moved", file.filePath(), name);
    }
    if ((QFileInfo(destination).exists() || QFileInfo(destination).isSymLink()) && !Platform::MoveToTrash(destination))
    {
        QVAssertFailed("the set in the way goes to the trash");
        return false;
    }
    if (!QDir().rename(gathered, destination))
    {
        QVAssertFailed("the imported set moves into place");
        return false;
    }
    QVPreferences::Set(QVPreferences::kStatusMenuIconID, name);
    XNotificationCenter::PostNotification(QStringLiteral("QV_StatusMenuIconChanged"));
    return true;
}

QString StatusMenuIcon::SetsFolder()
{
    return qvr::pathForSystemFolder(kQVUserApplicationSupportFolder, QStringLiteral("Status Menu Icons"), true);
}

std::vector<StatusMenuIconFrame> StatusMenuIcon::CurrentIcons()
{
    const QString sets = SetsFolder();
    QString name = QVPreferences::Get(QVPreferences::kStatusMenuIconID).value_or(DefaultSetName());
    if (!IsSetName(name) || !QFileInfo(QDir(sets).filePath(name)).isDir())
    {
        name = DefaultSetName();
        SetupIncludedIconOption(name);
        QVPreferences::Set(QVPreferences::kStatusMenuIconID, name);
    }
    std::vector<StatusMenuIconFrame> frames = FramesInFolder(QDir(sets).filePath(name));
    if (frames.empty())
    {
        QVLog("StatusIcon", "The icon set %@ has no StatusItem image: the product icon is shown", name);
        frames.push_back({ProductIcon(), false});
    }
    return frames;
}

QImage StatusMenuIcon::Tinted(const QImage& image, const QColor& colour)
{
    QImage tinted = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&tinted);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(tinted.rect(), colour);
    return tinted;
}
