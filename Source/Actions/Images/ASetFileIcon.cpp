#include "Actions/Images/ASetFileIcon.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include "Defines/QVPreferences.h"
#include "MFramework/XClipboardDataSet.h"
#include "MFramework/XIcon.h"
#include "Platform/EngineEnvironment.h"
#include "Utility/Files/DirectoryIconEntry.h"
#include "Utility/Files/FileReference.h"
#include "Utility/Images/QVImageExtensions.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "XCAF/XErrorHandler.h"

namespace
{
const QString kIconsFolder = QStringLiteral("File Icons");
constexpr float kSetFileIconCredit = 5;

bool IsSymbolicLink(const QString& path)
{
    struct stat info{};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

// Runs gio with `arguments`; its complaint when it refuses, none when it did it.
std::optional<QString> Gio(const QStringList& arguments)
{
    const QStringList path = Platform::EngineEnvironment::Value(QStringLiteral("PATH"))
                                 .value_or(QString())
                                 .split(QLatin1Char(':'), Qt::SkipEmptyParts);
    const QString program = QStandardPaths::findExecutable(QStringLiteral("gio"), path);
    if (program.isEmpty())
        return QStringLiteral("gio is not available on this system");
    QProcess gio;
    gio.setProcessEnvironment(Platform::EngineEnvironment::ProcessEnvironment());
    gio.start(program, arguments);
    // gio answers at once: its metadata service replies or is known to be absent.
    if (!gio.waitForFinished(10000))
    {
        gio.kill();
        gio.waitForFinished();
        return QStringLiteral("gio did not answer");
    }
    if (gio.exitStatus() == QProcess::NormalExit && gio.exitCode() == 0)
        return std::nullopt;
    return QString::fromUtf8(gio.readAllStandardError()).trimmed();
}
} // namespace

QV_DEFINE_ACTION_MAKER(ASetFileIcon)
{
    Q_UNUSED(kind);
    return std::make_unique<ASetFileIcon>();
}

const PlistFields<ASetFileIcon>& ASetFileIcon::Fields()
{
    static const PlistFields<ASetFileIcon> fields{
        PlistKey<&ASetFileIcon::mPath>(QStringLiteral("Path"), QString(""), PlistWrite::Always),
    };
    return fields;
}

QString ASetFileIcon::InternalGetActionDescriptionString() const
{
    return QVFormat(qvr::localized(QStringLiteral("qvSetFileIconTitleFormat")), mPath,
                    mImageSource.GetActionDescriptionString());
}

void ASetFileIcon::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    searchee.Add(mPath);
    mImageSource.AddMatchStrings(searchee);
}

QVResult<void> ASetFileIcon::ReplaceFile(const QString& path, const QByteArray& bytes)
{
    const QFileInfo info(path);
    QByteArray temporary = QFile::encodeName(info.absolutePath() + QStringLiteral("/.quavrel-XXXXXX"));
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return QVFailure(QVFormat("cannot write in “%@”", info.absolutePath()));
    qsizetype written = 0;
    while (written < bytes.size())
    {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n <= 0)
            break;
        written += n;
    }
    ::fchmod(fd, 0644);
    const bool ok = written == bytes.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || ::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0)
    {
        ::unlink(temporary.constData());
        return QVFailure(QVFormat("cannot write “%@”", path));
    }
    return {};
}

float ASetFileIcon::DoAction()
{
    const QString path = FileReference::PathToActualPath(mPath).value_or(QString());
    const std::shared_ptr<XClipboardDataSet> set = mImageSource.GetSourceResultClipboard(false, true, true);
    std::optional<QVImage> image = set ? set->Image() : std::nullopt;
    // A file that is no picture gives its own icon.
    bool haveSource = set != nullptr;
    if (!image && mImageSource.GetType() == ActionImageSourceType::File)
        if (const std::optional<QString> file = FileReference::PathToActualPath(mImageSource.GetPath());
            file && QFileInfo::exists(*file))
        {
            haveSource = true;
            image = XIcon(*file, QVIconRegistry::kGenericDocument).GetImageForDisplay();
        }
    if (!haveSource)
    {
        ThisActionFailed(QVFormat("Set File Icon failed to get source %@", mImageSource.GetActionDescriptionString()));
        return kSetFileIconCredit;
    }
    const std::optional<QByteArray> png = image ? qvr::dataRepresentationOfType(*image, qvr::BitmapFileType::PNG)
                                                : std::nullopt;
    if (!png)
    {
        ThisActionFailed(
            QVFormat("Set File Icon failed to get source image %@", mImageSource.GetActionDescriptionString()));
        return kSetFileIconCredit;
    }
    const QString refused = QVFormat("Set File Icon failed set icon for “%@” (it might require authentication)", path);
    const QFileInfo target(path);
    if (path.isEmpty() || !target.exists())
    {
        ThisActionFailed(refused);
        return kSetFileIconCredit;
    }
    // One icon file per item, named by its path's digest, so no part of the path becomes a name.
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash(QFile::encodeName(target.absoluteFilePath()), QCryptographicHash::Md5).toHex());
    const QString iconPath = QVPreferences::FilePath(kIconsFolder, digest + QStringLiteral(".png"));
    if (const QVResult<void> written = ReplaceFile(iconPath, *png); !written)
    {
        QVLog("always", "Set File Icon: %@", written.error());
        ThisActionFailed(refused);
        return kSetFileIconCredit;
    }
    const std::optional<QString> gioRefused =
        Gio({QStringLiteral("set"), QStringLiteral("-t"), QStringLiteral("string"), target.absoluteFilePath(),
             QStringLiteral("metadata::custom-icon"), QUrl::fromLocalFile(iconPath).toString(QUrl::FullyEncoded)});
    if (gioRefused)
        QVLog("always", "Set File Icon: gio refused the icon of “%@”: %@", path, *gioRefused);
    bool iconSet = !gioRefused;
    if (target.isDir())
    {
        const QString directory = target.absoluteFilePath() + QStringLiteral("/.directory");
        QByteArray existing;
        // A link is replaced, never read or written through.
        if (!IsSymbolicLink(directory))
            if (QFile file(directory); file.open(QIODevice::ReadOnly))
                existing = file.read(1024 * 1024);
        if (const QVResult<void> written = ReplaceFile(directory, DirectoryIconEntry::WithIcon(existing, iconPath)); written)
            iconSet = true;
        else
            QVLog("always", "Set File Icon: %@", written.error());
    }
    if (!iconSet)
        ThisActionFailed(refused);
    return kSetFileIconCredit;
}

void ASetFileIcon::UpdateToDefaultValues(bool forNewAction)
{
    UpdateActionUID();
    mImageSource.UpdateClipboardReference(forNewAction);
}
