#include "Actions/Images/ASetDesktopImage.h"

#include <QFile>
#include <QFileInfo>
#include <QtGui/QPainter>
#include <QStandardPaths>
#include <QUrl>

#include "Actions/Sources/SyncNSTask.h"
#include "MFramework/ScreenInfo.h"
#include "Platform/Desktop.h"
#include "Platform/EngineEnvironment.h"
#include "Utility/Files/FileReference.h"
#include "Utility/Images/QVImage.h"
#include "Utility/Images/QVImageExtensions.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kScalingKey = QStringLiteral("Scaling");
const QString kPathKey = QStringLiteral("Path");
const QString kScreenAreaKey = QStringLiteral("ScreenArea");
const QString kBackgroundSchema = QStringLiteral("org.gnome.desktop.background");
constexpr float kSetDesktopImageCredit = 5;

QString GSettingsProgram()
{
    const QStringList path = Platform::EngineEnvironment::Value(QStringLiteral("PATH"))
                                 .value_or(QString())
                                 .split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return QStandardPaths::findExecutable(QStringLiteral("gsettings"), path);
}

// GNOME and the desktops built on its settings name themselves so.
bool IsGNOMEFamily()
{
    const QString desktops = Platform::EngineEnvironment::Value(QStringLiteral("XDG_CURRENT_DESKTOP")).value_or(QString());
    for (const QString& name : desktops.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (name.compare(QLatin1String("GNOME"), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String("Unity"), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String("Budgie"), Qt::CaseInsensitive) == 0)
            return !GSettingsProgram().isEmpty();
    return false;
}

std::optional<QImage> LoadPicture(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Decoded under the readers' allocation limit: a picture too large to hold fails here.
    const std::optional<QVImage> image = QVImage::FromEncodedData(file.readAll());
    if (!image || !image->HasPixels() || image->PixelSize().isEmpty())
        return std::nullopt;
    const QImage pixels = qvr::copyAsImageRef(image->WithPointSize(QSizeF(image->PixelSize())));
    if (pixels.isNull())
        return std::nullopt;
    return pixels;
}
} // namespace

QV_DEFINE_ACTION_MAKER(ASetDesktopImage)
{
    Q_UNUSED(kind);
    return std::make_unique<ASetDesktopImage>();
}

const PlistFields<ASetDesktopImage>& ASetDesktopImage::Fields()
{
    static const PlistFields<ASetDesktopImage> fields{
        PlistKey<&ASetDesktopImage::mPath>(kPathKey, QString(""), PlistWrite::Always),
    };
    return fields;
}

void ASetDesktopImage::CopyOtherMembers(const ASetDesktopImage& from)
{
    mScaling = from.mScaling;
    mArea = from.mArea;
    mBackgroundColor = from.mBackgroundColor;
}

void ASetDesktopImage::SaveOtherKeys(QVariantMap& dictionary) const
{
    dictionary.insert(kScalingKey, kDesktopScalingTypes.StoredName(mScaling));
    dictionary.insert(kScreenAreaKey, mArea.CopyToPropertyList());
    if (UsesColour())
    {
        const QColor colour = SafeGetBackgroundColor();
        dictionary.insert(QStringLiteral("Red"), qint64(colour.red()));
        dictionary.insert(QStringLiteral("Green"), qint64(colour.green()));
        dictionary.insert(QStringLiteral("Blue"), qint64(colour.blue()));
    }
}

void ASetDesktopImage::LoadOtherKeys(const QVariantMap& dictionary)
{
    const std::optional<DesktopScalingType> scaling = kDesktopScalingTypes.Find(dictionary.value(kScalingKey));
    if (!scaling)
        throw XException(QStringLiteral("good"), __FILE__, __LINE__);
    mScaling = *scaling;
    mArea.LoadFromPropertyList(dictionary.value(kScreenAreaKey));
    mBackgroundColor.reset();
    if (UsesColour())
    {
        // Missing components are 0.
        const auto component = [&](const char* key)
        { return int(std::clamp<qint64>(PlistInteger(dictionary.value(QString::fromLatin1(key))).value_or(0), 0, 255)); };
        mBackgroundColor = QColor(component("Red"), component("Green"), component("Blue"));
    }
}

QColor ASetDesktopImage::SafeGetBackgroundColor() const
{
    return mBackgroundColor.value_or(QColor(0, 0, 0));
}

QString ASetDesktopImage::InternalGetActionDescriptionString() const
{
    return QVFormat(qvr::localized(QStringLiteral("qvSetDesktopImageTitleFormat")), mArea.GetDescription(false), mPath);
}

QStringList ASetDesktopImage::GetAddActionByNameExtraSearchString() const
{
    return {QStringLiteral("image"), QStringLiteral("picture")};
}

void ASetDesktopImage::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    searchee.Add(mPath);
    mArea.AddMatchStrings(searchee);
}

QImage ASetDesktopImage::Composed(const QImage& picture, QSize size, DesktopScalingType scaling, const QColor& background)
{
    QImage screen(size, QImage::Format_ARGB32);
    const bool coloured = scaling == DesktopScalingType::FitToScreen || scaling == DesktopScalingType::CenterUnscaled;
    screen.fill(coloured ? background : QColor(0, 0, 0));
    QPainter painter(&screen);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QSizeF drawn = picture.size();
    switch (scaling)
    {
    case DesktopScalingType::FillScreen:
        drawn = QSizeF(picture.size()).scaled(size, Qt::KeepAspectRatioByExpanding);
        break;
    case DesktopScalingType::FitToScreen:
        drawn = QSizeF(picture.size()).scaled(size, Qt::KeepAspectRatio);
        break;
    case DesktopScalingType::StretchToFillScreen:
        drawn = size;
        break;
    case DesktopScalingType::CenterUnscaled:
        break;
    }
    const QRectF target(QPointF((size.width() - drawn.width()) / 2, (size.height() - drawn.height()) / 2), drawn);
    painter.drawImage(target, picture);
    return screen;
}

QVResult<void> ASetDesktopImage::SetGNOMEPicture(const QString& path) const
{
    const QString program = GSettingsProgram();
    const QString uri = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    static const char* const kOptions[] = {"zoom", "scaled", "stretched", "centered"};
    QList<QStringList> settings{
        {QStringLiteral("picture-uri"), uri},
        {QStringLiteral("picture-uri-dark"), uri},
        {QStringLiteral("picture-options"), QString::fromLatin1(kOptions[int(mScaling)])},
    };
    if (UsesColour())
        settings.append({QStringLiteral("primary-color"), SafeGetBackgroundColor().name(QColor::HexRgb)});
    for (const QStringList& setting : settings)
    {
        // Through the argument vector: the path is only ever a value.
        if (!SyncNSTask::StringFromTask(program, {QStringLiteral("set"), kBackgroundSchema, setting[0], setting[1]}))
            return QVFailure(QStringLiteral("gsettings could not be run"));
    }
    return {};
}

QVResult<void> ASetDesktopImage::SetRootPicture(const QString& path, const std::vector<QRectF>& screens) const
{
    const std::optional<QImage> picture = LoadPicture(path);
    if (!picture)
        return QVFailure(QVFormat("the picture in “%@” cannot be read", path));
    QRectF bounds;
    for (const QRectF& screen : screens)
        bounds = bounds.united(screen);
    QImage root(bounds.size().toSize(), QImage::Format_ARGB32);
    root.fill(Qt::black);
    {
        QPainter painter(&root);
        for (const QRectF& screen : screens)
            painter.drawImage(screen.topLeft() - bounds.topLeft(),
                              Composed(*picture, screen.size().toSize(), mScaling, SafeGetBackgroundColor()));
    }
    Platform::DesktopBitmap bitmap;
    bitmap.width = root.width();
    bitmap.height = root.height();
    bitmap.bgra = QByteArray(reinterpret_cast<const char*>(root.constBits()), root.sizeInBytes());
    return Platform::XDesktop::Current().SetRootPicture(bitmap, bounds.topLeft());
}

float ASetDesktopImage::DoAction()
{
    const std::optional<QString> path = FileReference::PathToActualPath(mPath);
    if (!path || path->isEmpty() || !QFileInfo::exists(*path))
    {
        ThisActionFailed(QVFormat(qvr::localized(QStringLiteral("SetDesktopImageNonExistentPath")), path.value_or(mPath)));
        return kSetDesktopImageCredit;
    }
    const bool allScreens = mArea.GetType() == ScreenAreaType::ScreenAll;
    const auto failed = [&](const QString& error)
    {
        ThisActionFailed(allScreens ? QVFormat("Set Desktop Image failed for all screens with error %@", error)
                                    : QVFormat("Set Desktop Image failed with error %@", error));
    };
    std::optional<ScreenInfo::Display> one;
    if (!allScreens)
    {
        const QVResult<std::optional<ScreenInfo::Display>> screen = mArea.ReferencedScreen();
        if (!screen || !*screen)
        {
            failed(screen ? QStringLiteral("screen was not found") : screen.error());
            return kSetDesktopImageCredit;
        }
        one = **screen;
    }
    if (IsGNOMEFamily())
    {
        // One picture for every screen there.
        if (!allScreens)
            failed(QStringLiteral("A desktop picture per screen is not available on this system"));
        else if (const QVResult<void> set = SetGNOMEPicture(*path); !set)
            failed(set.error());
        return kSetDesktopImageCredit;
    }
    const QVResult<bool> desktopProgram = Platform::XDesktop::Current().HasDesktopProgram();
    if (!desktopProgram || *desktopProgram)
    {
        failed(QStringLiteral("Setting the desktop picture is not available on this system"));
        return kSetDesktopImageCredit;
    }
    std::vector<QRectF> screens;
    if (one)
        screens.push_back(one->screen.frame);
    else
        for (const ScreenInfo::Display& display : ScreenInfo::AllScreens())
            screens.push_back(display.screen.frame);
    if (screens.empty())
    {
        failed(QStringLiteral("there are no screens"));
        return kSetDesktopImageCredit;
    }
    if (const QVResult<void> set = SetRootPicture(*path, screens); !set)
        failed(set.error());
    return kSetDesktopImageCredit;
}
