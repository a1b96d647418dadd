#include "MFramework/QVIconRegistry.h"

#include <mutex>

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QStandardPaths>

#include "Defines/QVPreferences.h"
#include "MFramework/QVIconDrawings.h"
#include "MFramework/XIcon.h"
#include "Platform/ApplicationIcons.h"
#include "Platform/FileOpener.h"
#include "XCAF/XErrorHandler.h"

const char* const kQVIconRegistryNames[] = {
#define QV_ICON(Number, Name, Source, Argument) #Name,
#include "MFramework/QVIconRegistry.def"
#undef QV_ICON
    nullptr,
};

namespace
{

enum class IconSource
{
    None,
    Bundle,
    Browser,
    Handler,
    Pane,
    Extension,
    Named,
    Resource,
    TypeCode,
    Character,
    Drawn,
};

struct IconRow
{
    int32_t number;
    IconSource source;
    const char* argument;
};

constexpr IconRow kRows[] = {
#define QV_ICON(Number, Name, Source, Argument) {Number, IconSource::Source, Argument},
#include "MFramework/QVIconRegistry.def"
#undef QV_ICON
};
static_assert(std::size(kRows) == kQVIconRegistryEntryCount);

constexpr bool RowsInOrder()
{
    for (int32_t i = 0; i < kQVIconRegistryEntryCount; ++i)
        if (kRows[i].number != i)
            return false;
    return true;
}
static_assert(RowsInOrder(), "the rows of QVIconRegistry.def are in number order");

std::mutex gIconImagesMutex;

QHash<int32_t, QVImage>& IconImages()
{
    static QHash<int32_t, QVImage>* images = [] {
        QVAssertText(QLatin1StringView(kQVIconRegistryNames[int32_t(QVIconRegistry::kCOUNT)]) ==
                         QLatin1StringView("COUNT"),
                     "kQVIconRegistryNames[kCOUNT] == COUNT");
        return new QHash<int32_t, QVImage>;
    }();
    return *images;
}

std::optional<QVImage> ImageFromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    std::optional<QVImage> image = QVImage::FromEncodedData(file.readAll());
    if (!image || !image->HasPixels())
        return std::nullopt;
    return image;
}

std::optional<QVImage> ThemedImage(const QString& iconName)
{
    if (auto file = Platform::IconFileForName(iconName))
        return ImageFromFile(*file);
    return std::nullopt;
}

std::optional<QVImage> ResourceImage(const QString& resourceName)
{
    std::optional<QVImage> image = ImageFromFile(QStringLiteral(":/Icons/") + resourceName + QStringLiteral(".png"));
    return image ? std::optional(image->WithName(resourceName)) : std::nullopt;
}

QString DesktopEntryForID(const QString& identifier);

// A settings pane of the other system is a panel of the desktop's settings program here, each a
// desktop entry of its own, and the pane's icon is that entry's icon. Entries are looked for as
// the desktop looks for applications, the user's folder first, and a panel that is not
// installed is passed over. A desktop without a settings program still has the themed icons
// that settings panels show, so those stand in next; with neither there is no image. Which
// panels and icon names stand for which pane stays a table: nothing here is named after the
// other system's pane files.
std::optional<QVImage> ImageWithPreferencePane(const QString& pane)
{
    struct PaneStandIns
    {
        QStringList panels; // desktop-file IDs: GNOME, KDE, Xfce
        QStringList icons;  // themed icon names
    };
    static const QHash<QString, PaneStandIns> kPanes{
        {QStringLiteral("Appearance.prefPane"),
         {{QStringLiteral("gnome-background-panel"), QStringLiteral("kcm_lookandfeel"), QStringLiteral("xfce-ui-settings")},
          {QStringLiteral("preferences-desktop-theme"), QStringLiteral("preferences-desktop-appearance"),
           QStringLiteral("preferences-desktop")}}},
        {QStringLiteral("Notifications.prefPane"),
         {{QStringLiteral("gnome-notifications-panel"), QStringLiteral("kcm_notifications"),
           QStringLiteral("xfce4-notifyd-config")},
          {QStringLiteral("preferences-system-notifications")}}},
        {QStringLiteral("Keyboard.prefPane"),
         {{QStringLiteral("gnome-keyboard-panel"), QStringLiteral("kcm_keyboard"), QStringLiteral("xfce-keyboard-settings")},
          {QStringLiteral("preferences-desktop-keyboard"), QStringLiteral("input-keyboard")}}},
        {QStringLiteral("Displays.prefPane"),
         {{QStringLiteral("gnome-display-panel"), QStringLiteral("kcm_kscreen"), QStringLiteral("xfce-display-settings")},
          {QStringLiteral("preferences-desktop-display")}}},
    };
    const PaneStandIns standIns = kPanes.value(pane);
    for (const QString& panel : standIns.panels)
    {
        const QString entry = DesktopEntryForID(panel);
        if (entry.isEmpty())
            continue;
        if (auto file = Platform::DesktopEntryIconFile(entry))
            if (std::optional<QVImage> image = ImageFromFile(*file))
                return image;
    }
    for (const QString& name : standIns.icons)
        if (std::optional<QVImage> image = ThemedImage(name))
            return image;
    return std::nullopt;
}

// The icon of the desktop's default application for `mimeType`; none when it has none.
std::optional<QVImage> DefaultHandlerImage(const QString& mimeType)
{
    const std::optional<QString> handler = Platform::DefaultApplicationID(mimeType);
    if (!handler || DesktopEntryForID(*handler).isEmpty())
        return std::nullopt;
    return QVIconRegistryImageWithApplicationBundleID(*handler, std::nullopt);
}

// The browsers of the web-browser actions: the application the preference names when it is
// installed; for the Chrome entry, the desktop-file IDs that browser and its open build install
// under; else the desktop's default web browser; else the generic application.
std::optional<QVImage> BrowserImage(int32_t number)
{
    const bool chrome = number == int32_t(QVIconRegistry::kGoogleChrome);
    QStringList identifiers{chrome ? QVPreferences::Get(QVPreferences::kAppleScriptGoogleChromeBundleIDID)
                                   : QVPreferences::Get(QVPreferences::kAppleScriptSafariBundleIDID)};
    if (chrome)
        identifiers << QStringLiteral("google-chrome") << QStringLiteral("chromium") << QStringLiteral("chromium-browser");
    for (const QString& identifier : identifiers)
        if (!DesktopEntryForID(identifier).isEmpty())
            return QVIconRegistryImageWithApplicationBundleID(identifier, std::nullopt);
    if (std::optional<QVImage> image = DefaultHandlerImage(QStringLiteral("x-scheme-handler/http")))
        return image;
    return QVIconRegistryImageWithApplicationBundleID(std::nullopt, std::nullopt);
}

std::optional<QVImage> ImageWithMimeType(const QMimeType& type)
{
    if (!type.isValid())
        return std::nullopt;
    if (std::optional<QVImage> image = ThemedImage(type.iconName()))
        return image;
    return ThemedImage(type.genericIconName());
}

std::optional<QVImage> ImageWithExtension(const QString& extension)
{
    const QMimeDatabase mimes;
    const QMimeType type = mimes.mimeTypeForFile(QStringLiteral("file.") + extension, QMimeDatabase::MatchExtension);
    if (!type.isDefault())
        if (std::optional<QVImage> image = ImageWithMimeType(type))
            return image;
    return QVIconRegistryImageWithName(QVIconRegistry::kGenericDocument);
}

std::optional<QVImage> ProduceImage(int32_t number)
{
    const IconRow& row = kRows[number];
    const QString argument = QString::fromUtf8(row.argument);
    switch (row.source)
    {
    case IconSource::None:
        return std::nullopt;
    case IconSource::Bundle:
        return QVIconRegistryImageWithApplicationBundleID(argument, std::nullopt);
    case IconSource::Browser:
        return BrowserImage(number);
    case IconSource::Handler:
        if (std::optional<QVImage> image = DefaultHandlerImage(argument))
            return image;
        return QVIconRegistryImageWithApplicationBundleID(std::nullopt, std::nullopt);
    case IconSource::Pane:
        return ImageWithPreferencePane(argument);
    case IconSource::Extension:
        return ImageWithExtension(argument);
    case IconSource::Named:
        return argument.isEmpty() ? ResourceImage(QStringLiteral("Quavrel")) : ThemedImage(argument);
    case IconSource::Resource:
        return ResourceImage(argument);
    case IconSource::TypeCode:
        return ThemedImage(argument);
    case IconSource::Character:
        return (number == int32_t(QVIconRegistry::kPlainText) ? XIcon::PlainTextIcon() : XIcon::StyledTextIcon())
            .GetImageForDisplay();
    case IconSource::Drawn:
        return QVIconRegistryDrawnImage(QVIconRegistry(number));
    }
    return std::nullopt;
}

QString DesktopEntryForID(const QString& identifier)
{
    if (identifier.isEmpty() || identifier.contains(u'/'))
        return QString();
    return QStandardPaths::locate(QStandardPaths::ApplicationsLocation, identifier + QStringLiteral(".desktop"));
}

} // namespace

std::optional<QVIconRegistry> QVIconRegistryFromName(const QString& name)
{
    for (int32_t i = 0; kQVIconRegistryNames[i]; ++i)
        if (name == QLatin1StringView(kQVIconRegistryNames[i]))
            return QVIconRegistry(i);
    return std::nullopt;
}

QString QVIconRegistryName(QVIconRegistry entry)
{
    const auto number = int32_t(entry);
    if (number < 0 || number >= kQVIconRegistryEntryCount)
        return QString();
    return QString::fromLatin1(kQVIconRegistryNames[number]);
}

std::optional<QVImage> QVIconRegistryImageWithName(QVIconRegistry entry)
{
    const auto number = int32_t(entry);
    {
        std::lock_guard lock(gIconImagesMutex);
        if (auto it = IconImages().constFind(number); it != IconImages().constEnd())
            return *it;
    }
    if (number < 1 || number > int32_t(QVIconRegistry::kCOUNT))
        return std::nullopt;
    if (entry == QVIconRegistry::kCOUNT)
    {
        QVAssertFailed("false");
        return std::nullopt;
    }
    std::optional<QVImage> image = ProduceImage(number);
    if (!image)
        return std::nullopt;
    if (image->Name().isEmpty())
        image = image->WithName(QString::fromLatin1(kQVIconRegistryNames[number]));
    std::lock_guard lock(gIconImagesMutex);
    // Two threads may have produced it at once: the first stored is the one everybody gets.
    if (auto it = IconImages().constFind(number); it != IconImages().constEnd())
        return *it;
    return *IconImages().insert(number, *image);
}

std::optional<QVImage> QVWorkspaceIconForFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    // An application's desktop entry is its bundle: it names its own icon.
    if (info.isFile() && path.endsWith(QLatin1String(".desktop")))
        if (auto file = Platform::DesktopEntryIconFile(path))
            if (std::optional<QVImage> image = ImageFromFile(*file))
                return image;
    const QMimeDatabase mimes;
    if (std::optional<QVImage> image = ImageWithMimeType(mimes.mimeTypeForFile(info)))
        return image;
    return QVIconRegistryImageWithName(info.isDir() ? QVIconRegistry::kGenericFolder : QVIconRegistry::kGenericDocument);
}

std::optional<QVImage> QVIconRegistryImageWithApplicationBundleID(const std::optional<QString>& bundleIdentifier,
                                                                 const std::optional<QString>& path)
{
    static std::mutex cacheMutex;
    static QHash<QString, QVImage> cache;
    const QString nothing = QStringLiteral("(null)");
    const QString key = bundleIdentifier.value_or(nothing) + u':' + path.value_or(nothing);
    {
        std::lock_guard lock(cacheMutex);
        if (auto it = cache.constFind(key); it != cache.constEnd())
            return *it;
    }
    QString location;
    if (bundleIdentifier && !bundleIdentifier->isEmpty())
    {
        location = DesktopEntryForID(*bundleIdentifier);
        if (location.isEmpty() && *bundleIdentifier == QLatin1String("com.apple.iChat"))
            location = DesktopEntryForID(QStringLiteral("com.apple.MobileSMS"));
    }
    else if (path && !path->isEmpty())
        location = *path;
    std::optional<QVImage> image;
    if (!location.isEmpty())
        image = QVWorkspaceIconForFile(location);
    if (!image)
    {
        const QString identifier = bundleIdentifier.value_or(QString());
        QVIconRegistry fallback = QVIconRegistry::kGenericApplication;
        if (identifier == QLatin1String("com.apple.preference.notifications"))
        {
            image = ImageWithPreferencePane(QStringLiteral("Notifications.prefPane"));
            fallback = QVIconRegistry::kPreferencePane;
        }
        else if (identifier == QLatin1String("com.apple.preference.keyboard"))
        {
            image = ImageWithPreferencePane(QStringLiteral("Keyboard.prefPane"));
            fallback = QVIconRegistry::kPreferencePane;
        }
        else if (identifier == QLatin1String("com.apple.preference.displays"))
        {
            image = ImageWithPreferencePane(QStringLiteral("Displays.prefPane"));
            fallback = QVIconRegistry::kWindow;
        }
        if (!image)
            image = QVIconRegistryImageWithName(fallback);
        if (!image)
            return std::nullopt;
    }
    std::lock_guard lock(cacheMutex);
    cache.insert(key, *image);
    return image;
}
