#include "ThemeEditor/ThemeEditorBackgroundImageSet.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImageReader>

#include "Platform/Folders.h"
#include "ThemeEditor/ThemeEditorActivationView.h"
#include "XCAF/XErrorHandler.h"

namespace
{
const QString kSolid = QStringLiteral("solid");
} // namespace

QStringList ThemeEditorBackgroundImageSet::SystemDataFolders()
{
    QStringList folders;
    for (const QString& data : Platform::DataFolders())
        folders.append(QDir(data).filePath(QStringLiteral("backgrounds")));
    return folders;
}

bool ThemeEditorBackgroundImageSet::GoodImagePath(const QString& relativePath)
{
    if (relativePath.startsWith(QLatin1Char('.')) || relativePath.contains(QLatin1String("/.")))
        return false;
    const qsizetype dot = relativePath.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || relativePath.indexOf(QLatin1Char('/'), dot) >= 0)
        return false;
    const QString extension = relativePath.mid(dot + 1);
    for (const char* good : {"png", "jpg", "jpeg", "tiff"})
        if (extension == QLatin1String(good))
            return true;
    return false;
}

ThemeEditorBackgroundImageSet ThemeEditorBackgroundImageSet::FromFolders(const QStringList& folders, bool solid)
{
    QStringList entries;
    for (const QString& folder : folders)
    {
        const QString root = solid ? QDir(folder).filePath(kSolid) : folder;
        if (!QFileInfo(root).isDir())
            continue;
        QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext() && entries.size() < kMaximumEntries)
        {
            const QString path = it.next();
            const QString relative = QDir(root).relativeFilePath(path);
            if (!solid && (relative == kSolid || relative.startsWith(kSolid + QLatin1Char('/'))))
                continue;
            if (GoodImagePath(relative))
                entries.append(path);
        }
    }
    return ThemeEditorBackgroundImageSet(entries);
}

ThemeEditorBackgroundImageSet ThemeEditorBackgroundImageSet::DesktopPictures(const QStringList& dataFolders)
{
    ThemeEditorBackgroundImageSet set = FromFolders(dataFolders, false);
    QVLog("ThemeEditorBackgroundView", "Pictures: %ld", long(set.i_entries.size()));
    return set;
}

ThemeEditorBackgroundImageSet ThemeEditorBackgroundImageSet::DesktopColors(const QStringList& dataFolders)
{
    ThemeEditorBackgroundImageSet set = FromFolders(dataFolders, true);
    QVLog("ThemeEditorBackgroundView", "Solid Colors: %ld", long(set.i_entries.size()));
    return set;
}

ThemeEditorBackgroundImageSet::ThemeEditorBackgroundImageSet(QStringList entries) : i_entries(std::move(entries))
{
    i_index = i_entries.isEmpty() ? 0 : qsizetype(ThemeEditorActivationView::RandomBelow(uint32_t(i_entries.size())));
}

std::optional<QImage> ThemeEditorBackgroundImageSet::nextImage()
{
    while (!i_entries.isEmpty())
    {
        if (i_index >= i_entries.size())
            i_index = 0;
        QImageReader reader(i_entries.at(i_index));
        const QSize size = reader.size();
        QImage image;
        // Refused before decoding: a picture far beyond any screen costs memory and shows nothing more.
        if (size.isValid() && qint64(size.width()) * size.height() <= kMaximumPixels)
        {
            reader.setAllocationLimit(int(kMaximumPixels * 4 / (1024 * 1024)) + 1);
            image = reader.read();
        }
        if (image.isNull())
        {
            i_entries.removeAt(i_index);
            continue;
        }
        ++i_index;
        return image;
    }
    return std::nullopt;
}
