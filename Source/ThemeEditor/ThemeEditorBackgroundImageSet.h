// The desktop pictures the theme editor shows behind its preview: every image file under each
// `backgrounds` folder of the system's data folders (or solid colours from their `solid`
// subfolders), met in turn from a random start. At most kMaximumEntries files are listed; a
// file that does not decode as an image of at most kMaximumPixels is dropped from the set.
// Main thread only.
#pragma once

#include <optional>

#include <QImage>
#include <QStringList>

class ThemeEditorBackgroundImageSet
{
public:
    static constexpr qsizetype kMaximumEntries = 500;
    static constexpr qint64 kMaximumPixels = 64LL * 1000 * 1000;

    // Every accepted file under the folders, the `solid` subfolders left out (pictures), or of
    // the `solid` subfolders only (colours).
    static ThemeEditorBackgroundImageSet DesktopPictures(const QStringList& dataFolders);
    static ThemeEditorBackgroundImageSet DesktopColors(const QStringList& dataFolders);
    // The `backgrounds` folders of $XDG_DATA_DIRS, in order.
    static QStringList SystemDataFolders();

    // Whether a path relative to the folder names an image to show: no hidden part, and a
    // "png", "jpg", "jpeg" or "tiff" extension (exactly so).
    static bool GoodImagePath(const QString& relativePath);

    explicit ThemeEditorBackgroundImageSet(QStringList entries);
    // The next image that decodes, none once nothing is left.
    std::optional<QImage> nextImage();
    const QStringList& entries() const { return i_entries; }

private:
    static ThemeEditorBackgroundImageSet FromFolders(const QStringList& folders, bool solid);

    QStringList i_entries;
    qsizetype i_index = 0;
};
