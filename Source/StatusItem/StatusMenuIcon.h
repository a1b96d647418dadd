// The status item's icon sets: folders in "Status Menu Icons" of the application-support folder,
// one per set, holding "StatusItem" (the resting frame) and "StatusItem1", "StatusItem2", ...
// (the executing animation) as TIFF or PNG images, or their "Template" forms, which are drawn
// in the panel's own text colour.
#pragma once

#include <optional>
#include <vector>

#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QString>
#include <QStringList>

struct StatusMenuIconFrame
{
    QImage image;
    bool isTemplate = false;
};

// One set offered to the user: its name, its resting image and whether it is the chosen one.
struct StatusMenuIconOptionEntry
{
    QString name;
    StatusMenuIconFrame image;
    bool current = false;
};

class StatusMenuIcon
{
public:
    // The set chosen when the preference names none, or names one without a folder.
    static QString DefaultSetName();
    // The sets the application carries, each as an archive, in the order they are offered.
    static const QStringList& IncludedSetNames();
    // Every usable installed set (the included ones installed first where missing), sorted by
    // name ignoring case; the chosen one, else the default one, marked current.
    static std::vector<StatusMenuIconOptionEntry> Options();
    // The chosen set (the default one when the chosen one has no folder), marked current;
    // installs nothing.
    static StatusMenuIconOptionEntry Current();
    // Frame 0 first; never empty (the product icon when the set has no frame 0). A chosen set
    // without a folder gives way to the default set, installed when its folder is missing.
    static std::vector<StatusMenuIconFrame> CurrentIcons();
    // The frames of one set's folder, up to the first missing frame number.
    static std::vector<StatusMenuIconFrame> FramesInFolder(const QString& folder);
    // The image at `basePath` + ".tiff", else + ".png"; none when neither is a readable image
    // of at most 1 MiB.
    static std::optional<QImage> ImageForBasepathRaw(const QString& basePath);
    // Installs a set the application carries when `name` is one and its folder is missing:
    // whatever else is at its path goes to the trash and the set's archive is unpacked there.
    // Whether the set's folder is there afterwards (false for any other name).
    static bool SetupIncludedIconOption(const QString& name);
    // Whether an archive's listing looks like it holds a set (the zip importer asks first).
    static bool UnzipLikelyContains(const QString& listing);
    // Installs the unpacked folder `path` as the set named by its last component, replacing a
    // set of that name (moved to the trash), makes it the chosen set and announces that. Only
    // its image files move in. A folder without a resting image, or whose name is no folder
    // name of its own (empty, with "/", or starting with "."), is refused with the alert
    // "Imported status menu item invalid". Whether the set was installed.
    static bool ImportUnzipped(const QString& path);
    // The folder holding the sets (made when missing).
    static QString SetsFolder();
    // A template frame drawn in `colour`, keeping its shape.
    static QImage Tinted(const QImage& image, const QColor& colour);
};
