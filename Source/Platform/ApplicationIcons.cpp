#include "Platform/ApplicationIcons.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <mutex>

#include <sys/stat.h>

#include "Platform/Folders.h"

namespace Platform
{

namespace
{

QHash<QString, QString>& Found()
{
    static QHash<QString, QString> found;
    return found;
}

std::mutex& FoundMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The "Icon" keys read so far, each with what the file's status said when it was read (its
// inode, size, and modification and change times): a list of hundreds of applications shown
// again reads none of their entries twice, and an entry written since, in place or replaced, is
// read again.
struct EntryStatus
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec modified{};
    timespec changed{};
    bool operator==(const EntryStatus& other) const
    {
        return device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
               changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
};
struct ReadIconKey
{
    EntryStatus status;
    QString key;
};
constexpr qsizetype kMaxReadIconKeys = 4096;

QHash<QString, ReadIconKey>& ReadIconKeys()
{
    static QHash<QString, ReadIconKey> keys;
    return keys;
}

// The "Icon" key of the entry's [Desktop Entry] group, read from the file.
QString ReadIconKeyFrom(const QString& desktopEntryPath)
{
    QFile file(desktopEntryPath);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    bool inEntry = false;
    while (!file.atEnd())
    {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(u'['))
            inEntry = line == QLatin1String("[Desktop Entry]");
        else if (inEntry && line.startsWith(QLatin1String("Icon=")))
            return line.mid(5).trimmed();
    }
    return QString();
}

// The "Icon" key of the entry, read again only when the file changed since.
QString IconKey(const QString& desktopEntryPath)
{
    struct stat info{};
    if (::stat(QFile::encodeName(desktopEntryPath).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return QString();
    const EntryStatus status{info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
    {
        std::lock_guard lock(FoundMutex());
        if (auto it = ReadIconKeys().constFind(desktopEntryPath);
            it != ReadIconKeys().constEnd() && it->status == status)
            return it->key;
    }
    QString key = ReadIconKeyFrom(desktopEntryPath);
    std::lock_guard lock(FoundMutex());
    if (ReadIconKeys().size() >= kMaxReadIconKeys)
        ReadIconKeys().clear();
    ReadIconKeys().insert(desktopEntryPath, {status, key});
    return key;
}

QStringList IconBases()
{
    QStringList bases{DataHomeFolder() + QStringLiteral("/icons"), HomeFolder() + QStringLiteral("/.icons")};
    for (const QString& data : DataFolders())
        bases << data + QStringLiteral("/icons");
    return bases;
}

// The size of the bitmaps a theme folder such as "48x48" or "48x48@2" holds; -1 for any other
// folder. Read by hand: the engine looks for icons at start, and a regular expression there would
// bring the whole expression library into every engine.
int FolderSize(const QString& name)
{
    const auto digitsFrom = [&](qsizetype at)
    {
        while (at < name.size() && name[at].isDigit())
            ++at;
        return at;
    };
    const qsizetype width = digitsFrom(0);
    if (width == 0 || width == name.size() || name[width] != u'x')
        return -1;
    const qsizetype height = digitsFrom(width + 1);
    if (height == width + 1)
        return -1;
    if (height < name.size())
    {
        if (name[height] != u'@')
            return -1;
        const qsizetype scale = digitsFrom(height + 1);
        if (scale == height + 1 || scale != name.size())
            return -1;
    }
    return name.left(width).toInt();
}

// The icon theme the user chose in the toolkit settings file, as GTK programs read it.
QString UserIconTheme()
{
    for (const char* version : {"gtk-4.0", "gtk-3.0"})
    {
        QFile file(ConfigHomeFolder() + u'/' + QLatin1String(version) + QStringLiteral("/settings.ini"));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        while (!file.atEnd())
        {
            const QString line = QString::fromUtf8(file.readLine()).trimmed();
            if (!line.startsWith(QLatin1String("gtk-icon-theme-name")))
                continue;
            const qsizetype equals = line.indexOf(u'=');
            QString theme = equals < 0 ? QString() : line.mid(equals + 1).trimmed();
            theme.remove(u'"');
            // A theme name is one folder name: it never leaves the icons folders.
            if (!theme.isEmpty() && !theme.contains(u'/') && theme != QLatin1String("..") && theme != QLatin1String("."))
                return theme;
        }
    }
    return QString();
}

// One theme's best file for `name`: the largest bitmap up to 256 pixels, else the smallest larger
// one, else a scalable picture; in any context folder ("apps", "places", "legacy", ...).
QString SearchTheme(const QString& themeName, const QString& name)
{
    QString best;
    int bestSize = -1;
    QString larger;
    int largerSize = 0;
    QString scalable;
    for (const QString& base : IconBases())
    {
        const QDir theme(base + u'/' + themeName);
        if (!theme.exists())
            continue;
        for (const QString& sizeFolder : theme.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        {
            const int size = FolderSize(sizeFolder);
            const bool isScalable = sizeFolder == QLatin1String("scalable");
            if (size < 0 && !isScalable)
                continue;
            if (isScalable && !scalable.isEmpty())
                continue;
            if (!isScalable && size <= bestSize)
                continue;
            const QDir sized(theme.filePath(sizeFolder));
            const QString fileName = name + (isScalable ? QStringLiteral(".svg") : QStringLiteral(".png"));
            for (const QString& context : sized.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            {
                const QString candidate = sized.filePath(context + u'/' + fileName);
                if (!QFileInfo(candidate).isFile())
                    continue;
                if (isScalable)
                    scalable = candidate;
                else if (size <= 256)
                {
                    best = candidate;
                    bestSize = size;
                }
                else if (larger.isEmpty() || size < largerSize)
                {
                    larger = candidate;
                    largerSize = size;
                }
                break;
            }
        }
    }
    if (!best.isEmpty())
        return best;
    return larger.isEmpty() ? scalable : larger;
}

QString SearchThemes(const QString& name)
{
    QStringList themes;
    if (const QString user = UserIconTheme(); !user.isEmpty())
        themes << user;
    for (const QString& fallback : {QStringLiteral("Adwaita"), QStringLiteral("hicolor")})
        if (!themes.contains(fallback))
            themes << fallback;
    for (const QString& theme : themes)
        if (QString file = SearchTheme(theme, name); !file.isEmpty())
            return file;
    return QString();
}

} // namespace

QVResult<QString> IconFileForName(const QString& iconName)
{
    if (iconName.isEmpty())
        return QVFailure(QStringLiteral("No icon name"));
    if (iconName.startsWith(u'/'))
    {
        if (QFileInfo(iconName).isFile())
            return iconName;
        return QVFailure(QStringLiteral("No icon file %1").arg(iconName));
    }
    // An icon name is a file name: it never leaves the theme folders.
    if (iconName.contains(u'/'))
        return QVFailure(QStringLiteral("No icon named %1 in the icon themes").arg(iconName));
    {
        std::lock_guard lock(FoundMutex());
        if (auto it = Found().constFind(iconName); it != Found().constEnd())
            return *it;
    }
    QString file = SearchThemes(iconName);
    if (file.isEmpty())
        if (const QString candidate =
                QStringLiteral("/usr/share/pixmaps/") + iconName + QStringLiteral(".png");
            QFileInfo(candidate).isFile())
            file = candidate;
    if (file.isEmpty())
        return QVFailure(QStringLiteral("No icon named %1 in the icon themes").arg(iconName));
    std::lock_guard lock(FoundMutex());
    Found().insert(iconName, file);
    return file;
}

QVResult<QString> DesktopEntryIconFile(const QString& desktopEntryPath)
{
    const QString icon = IconKey(desktopEntryPath);
    if (icon.isEmpty())
        return QVFailure(QStringLiteral("The desktop entry %1 names no icon").arg(desktopEntryPath));
    return IconFileForName(icon);
}

void ForgetApplicationIcons()
{
    std::lock_guard lock(FoundMutex());
    Found().clear();
    ReadIconKeys().clear();
}

} // namespace Platform
