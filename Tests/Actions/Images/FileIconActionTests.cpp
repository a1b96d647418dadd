// Set File Icon: the ".directory" entry it writes, and runs through the executor: a folder gets
// the icon whether or not the desktop's metadata service runs, a file only where it does, and a
// ".directory" that is a symbolic link is replaced, never written through.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "Actions/Images/ASetFileIcon.h"
#include "Actions/Variables/VariableActionFixture.h"
#include "DesktopTestSupport.h"
#include "OutsidePrograms.h"
#include "TestSupport.h"
#include "Utility/Files/DirectoryIconEntry.h"

using TestSupport::OutsideProgram;

TEST(FileIconDirectoryEntry, SetsIconKeepingEveryOtherLine)
{
    const struct
    {
        const char* name;
        QByteArray before;
        QByteArray after;
    } cases[] = {
        {"no file", "", "[Desktop Entry]\nIcon=/i.png\n"},
        {"other group only", "[X-Other]\nA=1\n", "[X-Other]\nA=1\n\n[Desktop Entry]\nIcon=/i.png\n"},
        {"icon replaced", "[Desktop Entry]\nIcon=old\nName=N\n", "[Desktop Entry]\nIcon=/i.png\nName=N\n"},
        {"a repeated icon key goes", "[Desktop Entry]\nIcon=a\nIcon = b\n", "[Desktop Entry]\nIcon=/i.png\n"},
        {"added to the group, before the next",
         "[Desktop Entry]\nName=N\n\n[X-Other]\nIcon=keep\n",
         "[Desktop Entry]\nName=N\nIcon=/i.png\n\n[X-Other]\nIcon=keep\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DirectoryIconEntry::WithIcon(c.before, "/i.png"), c.after) << c.name;
}

class FileIconAction : public VariableActionFixture
{
protected:
    QVariantMap Icon(const QString& path, QVariantMap source = {})
    {
        QVariantMap keys{{"MacroActionType", "SetFileIcon"}, {"Path", path}};
        if (source.isEmpty())
        {
            ActionImageSource image;
            image.SetImage(ScreenPiece(0, 0, 32, 24));
            image.SaveToDictionary(keys);
        }
        for (auto it = source.cbegin(); it != source.cend(); ++it)
            keys.insert(it.key(), it.value());
        return keys;
    }
    static QString IconNamedIn(const QString& folder)
    {
        const QString text = QString::fromUtf8(TestSupport::ReadFile(folder + "/.directory"));
        for (const QString& line : text.split('\n'))
            if (line.startsWith("Icon="))
                return line.mid(5);
        return {};
    }
    // Whether the desktop's metadata service takes custom icons here.
    static bool MetadataRuns()
    {
        const QString probe = TestSupport::TestRoot() + "/probe";
        QFile(probe).open(QIODevice::WriteOnly);
        QProcess gio;
        gio.start(OutsideProgram("gio"),
                  {"set", "-t", "string", probe, "metadata::custom-icon", "file:///probe.png"});
        return gio.waitForFinished(10000) && gio.exitCode() == 0;
    }
};

TEST_F(FileIconAction, AFolderGetsItsIconAndALinkIsReplaced)
{
    const QString folder = TestSupport::TestRoot() + "/Icon Folder";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString outside = TestSupport::TestRoot() + "/outside.txt";
    {
        QFile file(outside);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\nName=Outside\n");
    }
    ASSERT_TRUE(QFile::link(outside, folder + "/.directory"));
    EXPECT_EQ(RunAction(Icon(folder)), std::nullopt);
    EXPECT_FALSE(QFileInfo(folder + "/.directory").isSymLink());
    EXPECT_EQ(TestSupport::ReadFile(outside), "[Desktop Entry]\nName=Outside\n");
    const QString icon = IconNamedIn(folder);
    ASSERT_FALSE(icon.isEmpty());
    EXPECT_TRUE(icon.contains("/Quavrel/File Icons/")) << icon.toStdString();
    const std::optional<QVImage> saved = QVImage::FromEncodedData(TestSupport::ReadFile(icon));
    ASSERT_TRUE(saved && saved->HasPixels());
    EXPECT_EQ(saved->PixelSize(), QSize(32, 24));

    // A source file that is no picture gives that file's icon.
    const QString text = TestSupport::TestRoot() + "/notes.txt";
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("plain words");
    }
    EXPECT_EQ(RunAction(Icon(folder, {{"ImageSource", "File"}, {"ImagePath", text}})), std::nullopt);
    const std::optional<QVImage> fromText = QVImage::FromEncodedData(TestSupport::ReadFile(IconNamedIn(folder)));
    ASSERT_TRUE(fromText && fromText->HasPixels());
}

TEST_F(FileIconAction, AFileNeedsTheMetadataServiceAndBadSourcesSayWhy)
{
    const QString file = TestSupport::TestRoot() + "/plain file";
    QFile(file).open(QIODevice::WriteOnly);
    const std::optional<QString> failure = RunAction(Icon(file));
    if (MetadataRuns())
        EXPECT_EQ(failure, std::nullopt);
    else
        EXPECT_EQ(failure, "Set File Icon failed set icon for “" + file + "” (it might require authentication)");

    ActionImageSource none;
    none.SetType(ActionImageSourceType::File);
    none.SetPath("/nonexistent/picture.png");
    QVariantMap missing{{"MacroActionType", "SetFileIcon"}, {"Path", file}};
    none.SaveToDictionary(missing);
    EXPECT_EQ(RunAction(missing), "Set File Icon failed to get source " + none.GetActionDescriptionString());
    EXPECT_EQ(RunAction(QVariantMap{{"MacroActionType", "SetFileIcon"}, {"Path", file}}),
              "Set File Icon failed to get source " + ActionImageSource().GetActionDescriptionString());
}
