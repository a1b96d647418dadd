// Icon sets read from their folders: which files become frames, TIFF over PNG, template frames,
// files too big to be icons, a chosen set without a folder, the shipped sets unpacked from their
// archives, and the sets offered to choose from.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "Defines/QVPreferences.h"
#include "Platform/Workspace.h"
#include "StatusItem/StatusMenuIcon.h"
#include "TestSupport.h"

namespace
{

// A 4x4 image of one colour, so a test can tell which file a frame came from.
void WriteImage(const QString& path, QColor colour, const char* format)
{
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(path, format)) << path.toStdString();
}

QString FreshFolder(const QString& name)
{
    QDir root(TestSupport::TestRoot());
    root.mkpath(name);
    QDir folder(root.filePath(name));
    folder.removeRecursively();
    root.mkpath(name);
    return root.filePath(name);
}

struct FileSpec
{
    const char* name;
    const char* format;
    QRgb colour;
};

struct SetCase
{
    const char* label;
    std::vector<FileSpec> files;
    std::vector<QRgb> frameColours;
    std::vector<bool> templates;
};

TEST(StatusMenuIconSets, ReadsFramesUpToTheFirstMissingOne)
{
    const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255);
    const SetCase cases[] = {
        {"one frame", {{"StatusItem.png", "PNG", red}}, {red}, {false}},
        {"PNG 0, 1 and 3: two frames",
         {{"StatusItem.png", "PNG", red}, {"StatusItem1.png", "PNG", green}, {"StatusItem3.png", "PNG", blue}},
         {red, green},
         {false, false}},
        {"TIFF wins over PNG", {{"StatusItem.png", "PNG", red}, {"StatusItem.tiff", "TIFF", blue}}, {blue}, {false}},
        {"template form", {{"StatusItemTemplate.png", "PNG", green}}, {green}, {true}},
        {"plain form before the template", {{"StatusItemTemplate.png", "PNG", green}, {"StatusItem.png", "PNG", red}},
         {red}, {false}},
        {"no frame 0", {{"StatusItem1.png", "PNG", red}}, {}, {}},
        {"not an image", {}, {}, {}},
    };
    int index = 0;
    for (const SetCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        const QString folder = FreshFolder(QStringLiteral("icon-set-%1").arg(index++));
        for (const FileSpec& file : c.files)
            WriteImage(QDir(folder).filePath(QString::fromUtf8(file.name)), QColor(file.colour), file.format);
        if (c.files.empty())
            TestSupport::WriteFile(QDir(folder).filePath(QStringLiteral("StatusItem.png")), "not a png");
        const std::vector<StatusMenuIconFrame> frames = StatusMenuIcon::FramesInFolder(folder);
        ASSERT_EQ(frames.size(), c.frameColours.size());
        for (size_t i = 0; i < frames.size(); ++i)
        {
            EXPECT_EQ(frames[i].image.pixel(1, 1) & 0xFFFFFFu, c.frameColours[i] & 0xFFFFFFu) << i;
            EXPECT_EQ(frames[i].isTemplate, c.templates[i]) << i;
        }
    }
}

TEST(StatusMenuIconSets, SkipsFilesTooBigToBeIcons)
{
    const QString folder = FreshFolder(QStringLiteral("icon-set-big"));
    QImage big(1200, 1200, QImage::Format_ARGB32);
    // Noise so that the compressed file stays above the bound.
    for (int y = 0; y < big.height(); ++y)
        for (int x = 0; x < big.width(); ++x)
            big.setPixel(x, y, qRgba((x * 7919 + y * 104729) & 255, (x * 31 + y * 17) & 255, (x ^ y) & 255, 255));
    ASSERT_TRUE(big.save(QDir(folder).filePath(QStringLiteral("StatusItem.tiff")), "TIFF"));
    ASSERT_GT(QFileInfo(QDir(folder).filePath(QStringLiteral("StatusItem.tiff"))).size(), 1024 * 1024);
    WriteImage(QDir(folder).filePath(QStringLiteral("StatusItem.png")), QColor(Qt::red), "PNG");
    const std::vector<StatusMenuIconFrame> frames = StatusMenuIcon::FramesInFolder(folder);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].image.width(), 4);
}

// The default set: a resting frame and eight animation frames, all drawn in the panel's colour.
constexpr size_t kDefaultSetFrames = 9;

QString DefaultSetFolder()
{
    return QDir(StatusMenuIcon::SetsFolder()).filePath(StatusMenuIcon::DefaultSetName());
}

void ExpectTheShippedSet(const std::vector<StatusMenuIconFrame>& frames)
{
    ASSERT_EQ(frames.size(), kDefaultSetFrames);
    for (const StatusMenuIconFrame& frame : frames)
    {
        EXPECT_TRUE(frame.isTemplate);
        EXPECT_EQ(frame.image.size(), QSize(16, 16));
    }
    // The frames differ: the animation moves.
    EXPECT_NE(frames[1].image, frames[2].image);
}

TEST(StatusMenuIconSets, AMissingChosenSetFallsBackToTheDefault)
{
    for (const char* chosen : {"No Such Set", "../escape"})
    {
        SCOPED_TRACE(chosen);
        QVPreferences::Set(QVPreferences::kStatusMenuIconID, QString::fromUtf8(chosen));
        ExpectTheShippedSet(StatusMenuIcon::CurrentIcons());
        EXPECT_EQ(QVPreferences::Get(QVPreferences::kStatusMenuIconID), StatusMenuIcon::DefaultSetName());
        EXPECT_FALSE(QFileInfo::exists(QDir(StatusMenuIcon::SetsFolder()).filePath(QStringLiteral("No Such Set"))));
    }
}

TEST(StatusMenuIconSets, TheDefaultSetIsUnpackedWhereverItsFolderIsMissing)
{
    enum class Before { Nothing, AFileInTheWay, DeletedWhileChosen, NoSetsFolder };
    const struct
    {
        const char* label;
        Before before;
    } cases[] = {
        {"never installed", Before::Nothing},
        {"a file in the way", Before::AFileInTheWay},
        {"deleted while chosen", Before::DeletedWhileChosen},
        {"no sets folder at all", Before::NoSetsFolder},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        QDir(DefaultSetFolder()).removeRecursively();
        QFile::remove(DefaultSetFolder());
        QVPreferences::Set(QVPreferences::kStatusMenuIconID, StatusMenuIcon::DefaultSetName());
        switch (c.before)
        {
        case Before::Nothing:
            break;
        case Before::AFileInTheWay:
            TestSupport::WriteFile(DefaultSetFolder(), "in the way");
            break;
        case Before::DeletedWhileChosen:
            ExpectTheShippedSet(StatusMenuIcon::CurrentIcons());
            ASSERT_TRUE(QDir(DefaultSetFolder()).removeRecursively());
            break;
        case Before::NoSetsFolder:
            ASSERT_TRUE(QDir(StatusMenuIcon::SetsFolder()).removeRecursively());
            break;
        }
        ExpectTheShippedSet(StatusMenuIcon::CurrentIcons());
        EXPECT_TRUE(QFileInfo(DefaultSetFolder()).isDir());
        EXPECT_EQ(QVPreferences::Get(QVPreferences::kStatusMenuIconID), StatusMenuIcon::DefaultSetName());
        // Nothing of the unpacking is left beside the sets.
        EXPECT_EQ(QDir(StatusMenuIcon::SetsFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                      .filter(QStringLiteral(".unpacking")),
                  QStringList{});
        if (c.before == Before::AFileInTheWay)
        {
            QFile trashed(QDir(Platform::TrashFolder()).filePath(QStringLiteral("files/") + StatusMenuIcon::DefaultSetName()));
            ASSERT_TRUE(trashed.open(QIODevice::ReadOnly));
            EXPECT_EQ(trashed.readAll(), QByteArray("in the way"));
        }
    }
}

TEST(StatusMenuIconSets, WithoutUnzipTheProductIconRestsAlone)
{
    QDir(DefaultSetFolder()).removeRecursively();
    const QString emptyFolder = FreshFolder(QStringLiteral("no-programs"));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", emptyFolder.toUtf8());
    QVPreferences::Set(QVPreferences::kStatusMenuIconID, StatusMenuIcon::DefaultSetName());
    const std::vector<StatusMenuIconFrame> frames = StatusMenuIcon::CurrentIcons();
    qputenv("PATH", path);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_FALSE(frames[0].isTemplate);
    EXPECT_FALSE(QFileInfo::exists(DefaultSetFolder()));
    EXPECT_EQ(QDir(StatusMenuIcon::SetsFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                  .filter(QStringLiteral(".unpacking")),
              QStringList{});
    // With unzip back, the next reading installs the set.
    ExpectTheShippedSet(StatusMenuIcon::CurrentIcons());
}

TEST(StatusMenuIconSets, AnInstalledSetAndOtherNamesAreLeftAlone)
{
    // The user's own change to the installed default set survives the next reading.
    ASSERT_TRUE(StatusMenuIcon::SetupIncludedIconOption(StatusMenuIcon::DefaultSetName()));
    ASSERT_TRUE(QFile::remove(QDir(DefaultSetFolder()).filePath(QStringLiteral("StatusItemTemplate.png"))));
    WriteImage(QDir(DefaultSetFolder()).filePath(QStringLiteral("StatusItem.png")), QColor(Qt::red), "PNG");
    EXPECT_TRUE(StatusMenuIcon::SetupIncludedIconOption(StatusMenuIcon::DefaultSetName()));
    QVPreferences::Set(QVPreferences::kStatusMenuIconID, StatusMenuIcon::DefaultSetName());
    const std::vector<StatusMenuIconFrame> frames = StatusMenuIcon::CurrentIcons();
    ASSERT_EQ(frames.size(), kDefaultSetFrames);
    EXPECT_FALSE(frames[0].isTemplate);
    EXPECT_EQ(frames[0].image.pixel(1, 1) & 0xFFFFFFu, qRgb(255, 0, 0) & 0xFFFFFFu);

    // Only the shipped sets have archives: another name installs nothing.
    EXPECT_FALSE(StatusMenuIcon::SetupIncludedIconOption(QStringLiteral("Not Shipped")));
    EXPECT_FALSE(QFileInfo::exists(QDir(StatusMenuIcon::SetsFolder()).filePath(QStringLiteral("Not Shipped"))));
}

// What an archive holds: its entries, each inside the set's own folder.
QStringList ArchiveEntries(const QString& name)
{
    QFile resource(QStringLiteral(":/Icons/") + name + QStringLiteral("StatusMenuIcon.zip"));
    QTemporaryDir scratch(TestSupport::TestRoot() + QStringLiteral("/archive-XXXXXX"));
    const QString path = scratch.filePath(QStringLiteral("set.zip"));
    if (!resource.open(QIODevice::ReadOnly) || !TestSupport::WriteFile(path, resource.readAll()))
        return {};
    QProcess list;
    list.start(QStringLiteral("unzip"), {QStringLiteral("-Z1"), path});
    if (!list.waitForFinished(-1) || list.exitCode() != 0)
        return {};
    return QString::fromUtf8(list.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

TEST(StatusMenuIconSets, EveryShippedArchiveUnpacksToAValidSet)
{
    static const QRegularExpression frameName(QStringLiteral("^StatusItem(\\d*)(Template)?\\.(tiff|png)$"));
    ASSERT_EQ(StatusMenuIcon::IncludedSetNames().size(), 6);
    ASSERT_TRUE(StatusMenuIcon::IncludedSetNames().contains(StatusMenuIcon::DefaultSetName()));
    for (const QString& name : StatusMenuIcon::IncludedSetNames())
    {
        SCOPED_TRACE(name.toStdString());
        const QStringList entries = ArchiveEntries(name);
        ASSERT_FALSE(entries.isEmpty());
        for (const QString& entry : entries)
            EXPECT_TRUE(entry.startsWith(name + QLatin1Char('/'))) << entry.toStdString();

        const QString folder = QDir(StatusMenuIcon::SetsFolder()).filePath(name);
        QDir(folder).removeRecursively();
        ASSERT_TRUE(StatusMenuIcon::SetupIncludedIconOption(name));
        const QFileInfoList files = QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        std::vector<bool> numbers(size_t(files.size()), false);
        std::optional<bool> templates;
        for (const QFileInfo& file : files)
        {
            const QRegularExpressionMatch match = frameName.match(file.fileName());
            ASSERT_TRUE(match.hasMatch() && file.isFile()) << file.fileName().toStdString();
            EXPECT_LE(file.size(), 1024 * 1024);
            const int number = match.captured(1).isEmpty() ? 0 : match.captured(1).toInt();
            // Frame 0 is "StatusItem" itself, never "StatusItem0".
            EXPECT_NE(match.captured(1), QStringLiteral("0"));
            ASSERT_LT(number, int(numbers.size())) << "frames not contiguous";
            EXPECT_FALSE(numbers[size_t(number)]) << "frame " << number << " twice";
            numbers[size_t(number)] = true;
            const bool isTemplate = !match.captured(2).isEmpty();
            EXPECT_EQ(templates.value_or(isTemplate), isTemplate) << "a set mixes template and plain frames";
            templates = isTemplate;
        }
        const std::vector<StatusMenuIconFrame> frames = StatusMenuIcon::FramesInFolder(folder);
        ASSERT_EQ(frames.size(), size_t(files.size())) << "every file is a frame";
        ASSERT_GE(frames.size(), 2u) << "a resting frame and an animation";
        for (const StatusMenuIconFrame& frame : frames)
        {
            EXPECT_EQ(frame.image.size(), QSize(16, 16));
            EXPECT_EQ(frame.isTemplate, *templates);
        }
        // The animation moves.
        EXPECT_NE(frames[1].image, frames[2 % frames.size()].image);
    }
}

TEST(StatusMenuIconSets, EachShippedSetCanBeChosen)
{
    QDir(StatusMenuIcon::SetsFolder()).removeRecursively();
    QVPreferences::Remove(QVPreferences::kStatusMenuIconID);
    // A set of the user's own in template form, and a folder that is no set.
    const QString own = QDir(StatusMenuIcon::SetsFolder()).filePath(QStringLiteral("aMine"));
    QDir().mkpath(own);
    WriteImage(QDir(own).filePath(QStringLiteral("StatusItemTemplate.png")), QColor(Qt::black), "PNG");
    QDir().mkpath(QDir(StatusMenuIcon::SetsFolder()).filePath(QStringLiteral("Not A Set")));
    TestSupport::WriteFile(QDir(StatusMenuIcon::SetsFolder()).filePath(QStringLiteral("Not A Set/Readme.txt")), "x");

    // Offering the sets installs the shipped ones; with nothing chosen the default is current.
    const std::vector<StatusMenuIconOptionEntry> options = StatusMenuIcon::Options();
    QStringList names, current;
    for (const StatusMenuIconOptionEntry& entry : options)
    {
        names << entry.name;
        if (entry.current)
            current << entry.name;
        EXPECT_FALSE(entry.image.image.isNull()) << entry.name.toStdString();
    }
    QStringList expected = StatusMenuIcon::IncludedSetNames();
    expected << QStringLiteral("aMine");
    std::sort(expected.begin(), expected.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(names, expected);
    EXPECT_EQ(current, QStringList{StatusMenuIcon::DefaultSetName()});
    const auto mine = std::find_if(options.begin(), options.end(),
                                   [](const auto& entry) { return entry.name == QLatin1String("aMine"); });
    ASSERT_NE(mine, options.end());
    EXPECT_TRUE(mine->image.isTemplate);

    // Choosing each one gives its own frames, the chosen one marked in the offer.
    for (const QString& name : StatusMenuIcon::IncludedSetNames())
    {
        SCOPED_TRACE(name.toStdString());
        QVPreferences::Set(QVPreferences::kStatusMenuIconID, name);
        const QString folder = QDir(StatusMenuIcon::SetsFolder()).filePath(name);
        const std::vector<StatusMenuIconFrame> expectedFrames = StatusMenuIcon::FramesInFolder(folder);
        const std::vector<StatusMenuIconFrame> frames = StatusMenuIcon::CurrentIcons();
        ASSERT_EQ(frames.size(), expectedFrames.size());
        ASSERT_EQ(frames.size(), size_t(QDir(folder).entryList(QDir::Files).size()));
        for (size_t i = 0; i < frames.size(); ++i)
            EXPECT_EQ(frames[i].image, expectedFrames[i].image) << i;
        EXPECT_EQ(QVPreferences::Get(QVPreferences::kStatusMenuIconID), name);
        EXPECT_EQ(StatusMenuIcon::Current().name, name);
        EXPECT_EQ(StatusMenuIcon::Current().image.image, frames[0].image);
        for (const StatusMenuIconOptionEntry& entry : StatusMenuIcon::Options())
            EXPECT_EQ(entry.current, entry.name == name) << entry.name.toStdString();
    }

    // A chosen set that has gone: both the offer and the current entry show the default set, and
    // the current entry installs nothing.
    QVPreferences::Set(QVPreferences::kStatusMenuIconID, QStringLiteral("aMine"));
    ASSERT_TRUE(QDir(own).removeRecursively());
    EXPECT_EQ(StatusMenuIcon::Current().name, StatusMenuIcon::DefaultSetName());
    for (const StatusMenuIconOptionEntry& entry : StatusMenuIcon::Options())
        EXPECT_EQ(entry.current, entry.name == StatusMenuIcon::DefaultSetName()) << entry.name.toStdString();
    ASSERT_TRUE(QDir(QDir(StatusMenuIcon::SetsFolder()).filePath(QStringLiteral("Classic"))).removeRecursively());
    QVPreferences::Set(QVPreferences::kStatusMenuIconID, QStringLiteral("Classic"));
    EXPECT_EQ(StatusMenuIcon::Current().name, StatusMenuIcon::DefaultSetName());
    EXPECT_FALSE(QFileInfo::exists(QDir(StatusMenuIcon::SetsFolder()).filePath(QStringLiteral("Classic"))));
}

TEST(StatusMenuIconSets, TheChosenSetIsRead)
{
    const QString folder = QDir(StatusMenuIcon::SetsFolder()).filePath(QStringLiteral("Two"));
    QDir().mkpath(folder);
    WriteImage(QDir(folder).filePath(QStringLiteral("StatusItem.png")), QColor(Qt::red), "PNG");
    WriteImage(QDir(folder).filePath(QStringLiteral("StatusItem1.png")), QColor(Qt::blue), "PNG");
    QVPreferences::Set(QVPreferences::kStatusMenuIconID, QStringLiteral("Two"));
    EXPECT_EQ(StatusMenuIcon::CurrentIcons().size(), 2u);
    EXPECT_EQ(QVPreferences::Get(QVPreferences::kStatusMenuIconID), QStringLiteral("Two"));
}

TEST(StatusMenuIconSets, TemplatesTakeThePanelColourAndKeepTheirShape)
{
    QImage shape(2, 1, QImage::Format_ARGB32);
    shape.setPixel(0, 0, qRgba(0, 0, 0, 255));
    shape.setPixel(1, 0, qRgba(0, 0, 0, 0));
    const QImage tinted = StatusMenuIcon::Tinted(shape, QColor(Qt::white));
    EXPECT_EQ(tinted.pixelColor(0, 0), QColor(Qt::white));
    EXPECT_EQ(tinted.pixelColor(1, 0).alpha(), 0);
}

} // namespace
