#include "Platform/ApplicationIcons.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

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

// The "Icon" key of the entry's [Desktop Entry] group.
QString IconKey(const QString& desktopEntryPath)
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

QStringList IconBases()
{
    QStringList bases{DataHomeFolder() + QStringLiteral("/icons"), HomeFolder() + QStringLiteral("/.icons")};
    for (const QString& data : DataFolders())
        bases << data + QStringLiteral("/icons");
    return bases;
}

// The size of the bitmaps a theme folder such as "48x48" holds; -1 for any other folder.
int FolderSize(const QString& name)
{
    static const QRegularExpression sized(QStringLiteral("^(\\d+)x\\d+(@\\d+)?$"));
    const QRegularExpressionMatch match = sized.match(name);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QString SearchHicolor(const QString& name)
{
    QString best;
    int bestSize = -1;
    for (const QString& base : IconBases())
    {
        const QDir theme(base + QStringLiteral("/hicolor"));
        if (!theme.exists())
            continue;
        for (const QString& sizeFolder : theme.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        {
            const int size = FolderSize(sizeFolder);
            if (size < 0 || size > 256)
                continue;
            const QString candidate =
                theme.filePath(sizeFolder + QStringLiteral("/apps/") + name + QStringLiteral(".png"));
            if (size > bestSize && QFileInfo(candidate).isFile())
            {
                best = candidate;
                bestSize = size;
            }
        }
    }
    return best;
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
    if (auto it = Found().constFind(iconName); it != Found().constEnd())
        return *it;
    QString file = SearchHicolor(iconName);
    if (file.isEmpty())
        if (const QString candidate =
                QStringLiteral("/usr/share/pixmaps/") + iconName + QStringLiteral(".png");
            QFileInfo(candidate).isFile())
            file = candidate;
    if (file.isEmpty())
        return QVFailure(QStringLiteral("No icon named %1 in the icon themes").arg(iconName));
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
    Found().clear();
}

} // namespace Platform
