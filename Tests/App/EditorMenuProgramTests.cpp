// The editor's menu bar and banner as a user meets them, in the editor program started as a user
// starts it: xdotool, another X client, opens the menu and chooses Quit Engine (the engine's
// process goes, as pgrep sees it), then Launch Engine (an engine is back), then About (its window
// maps, as xwininfo sees it). Then a save that cannot be written shows the failed-write banner
// once, read over AT-SPI, its yellow compared with ImageMagick in a picture of the screen. And
// Preferences opens the General pane, whose icon pop-up chooses the set the engine's status item
// shows, as a status-notifier host of the test's reads it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <unistd.h>

#include "AccessibleTestApplication.h"
#include "Defines/QVPreferences.h"
#include "FakeStatusNotifierHost.h"
#include "StatusItem/StatusMenuIcon.h"
#include "LogTestSupport.h"
#include "Macros/MMacroPreferenceFile.h"
#include "MFramework/XAXApplicationElement.h"
#include "OutsidePrograms.h"
#include "Platform/Atspi/AtspiAccessibility.h"
#include "PrivateXServer.h"
#include "RealRunSupport.h"
#include "StartEngine.h"
#include "TestSupport.h"

using Platform::AccessibleElement;
using TestSupport::OutsideProgram;
using TestSupport::RunMainLoopUntil;
using TestSupport::ChooseFromEditorMenu;
using TestSupport::FindShown;
using TestSupport::RunToEnd;
using TestSupport::ShownWindowCount;
using TestSupport::WaitForShown;

namespace
{
using MenuRun = TestSupport::OutsideRun;

const char kWriteMenuMacroFile[] = R"PY(
import plistlib, sys
def macro(uid, name, title, action_uid):
    return {"UID": uid, "Name": name, "CreationDate": 788000000.0, "ModificationDate": 788000000.0, "Triggers": [],
            "Actions": [{"MacroActionType": "Comment", "ActionUID": action_uid, "Title": title, "Text": ""}]}
root = {
    "MacroGroups": [{"UID": "0E1D7A11-0000-4000-8000-000000000021", "Name": "Global Macro Group",
                     "CreationDate": 788000000.0, "ToggleMacroUID": "0E1D7A11-0000-4000-8000-0000000000D2",
                     "Macros": [macro("0E1D7A11-0000-4000-8000-0000000000F1", "Menu Macro", "Say hello", 401)]}],
    "FavoriteActions": [], "MacroDefaultsVersion": 102, "MacroPreferencesVersion": 102,
    "PreferenceSavedDate": "2026_12_01", "PreferenceSaveUUID": "0E1D7A11-0000-4000-8000-00000000F021", "Version": "1.0",
}
with open(sys.argv[1], "wb") as f:
    plistlib.dump(root, f, fmt=plistlib.FMT_BINARY)
)PY";

// The engine processes pgrep finds by their program's name.
QList<qint64> EnginesByName()
{
    const MenuRun found = RunToEnd(OutsideProgram("pgrep"), {QStringLiteral("-x"), QStringLiteral("quavrel-engine")});
    QList<qint64> pids;
    for (const QString& line : found.output.split(u'\n', Qt::SkipEmptyParts))
        pids << line.trimmed().toLongLong();
    return pids;
}

QString WriteMenuMacros()
{
    const QString written = TestSupport::TestRoot() + QStringLiteral("/menu-macros.plist");
    const MenuRun wrote = RunToEnd(OutsideProgram("/usr/bin/python3"),
                                         {QStringLiteral("-c"), QString::fromUtf8(kWriteMenuMacroFile), written});
    EXPECT_EQ(wrote.exitCode, 0) << wrote.output.toStdString();
    return written;
}
} // namespace

TEST(EditorMenuProgram, QuitAndLaunchTheEngineAndShowAboutFromTheMenuBar)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    TestSupport::ScreenReaderAccessibility accessibility;
    ASSERT_TRUE(accessibility) << "libatspi could not reach the accessibility bus";
    ASSERT_TRUE(Platform::Accessibility::Current().SetEnabled(true));

    TestSupport::EditorOnX11 editor;
    ASSERT_TRUE(TestSupport::StartEditorOnX11(editor, {.path = WriteMenuMacros()}));
    ASSERT_TRUE(editor.WaitUntilLaunched());
    qint64 engine = 0;
    ASSERT_TRUE(editor.WaitForEngine(engine));
    const qint64 pid = editor.Process().processId();
    ASSERT_TRUE(EnginesByName().contains(engine));

    ASSERT_TRUE(ChooseFromEditorMenu(pid, display, QStringLiteral("Quavrel Editor"), QStringLiteral("Quit Engine")));
    EXPECT_TRUE(RunMainLoopUntil([&] { return !EnginesByName().contains(engine); }, 15)) << "the engine still runs";
    EXPECT_TRUE(RunMainLoopUntil([] { return TestSupport::EnginesOnThisBus().empty(); }, 15));

    ASSERT_TRUE(ChooseFromEditorMenu(pid, display, QStringLiteral("Quavrel Editor"), QStringLiteral("Launch Engine")));
    EXPECT_TRUE(RunMainLoopUntil([] { return TestSupport::EnginesOnThisBus().size() == 1; }, 20))
        << "no engine came back";
    const std::vector<qint64> back = TestSupport::EnginesOnThisBus();
    if (!back.empty())
    {
        EXPECT_TRUE(EnginesByName().contains(back.front()));
    }

    ASSERT_TRUE(
        ChooseFromEditorMenu(pid, display, QStringLiteral("Quavrel Editor"), QStringLiteral("About Quavrel Editor")));
    const auto aboutMapped = [&] { return TestSupport::WindowViewable(display, QStringLiteral("About Quavrel")); };
    EXPECT_TRUE(RunMainLoopUntil(aboutMapped, 20)) << "the About window never mapped";
    ASSERT_TRUE(editor.Quit());
}

// The program's windows the X server shows: an open menu is one of them (a screen reader is not
// told of a pop-up's menu window).
// A template or coloured frame as coverage alone: the panel's colour does not change its shape.
QImage Coverage(const QImage& image)
{
    return image.convertToFormat(QImage::Format_ARGB32).convertToFormat(QImage::Format_Alpha8);
}

TEST(EditorMenuProgram, TheGeneralPaneChoosesTheStatusItemsIconSet)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    TestSupport::ScreenReaderAccessibility accessibility;
    ASSERT_TRUE(accessibility) << "libatspi could not reach the accessibility bus";
    ASSERT_TRUE(Platform::Accessibility::Current().SetEnabled(true));
    TestSupport::FakeStatusNotifierHost host;
    ASSERT_TRUE(host.IsServing());

    TestSupport::EditorOnX11 editor;
    ASSERT_TRUE(TestSupport::StartEditorOnX11(editor, {.path = WriteMenuMacros()}));
    ASSERT_TRUE(editor.WaitUntilLaunched());
    qint64 engine = 0;
    ASSERT_TRUE(editor.WaitForEngine(engine));
    const qint64 pid = editor.Process().processId();
    ASSERT_TRUE(RunMainLoopUntil([&] { return host.Item().has_value(); }, 20));
    const auto shown = [&] { return Coverage(host.IconPixmap().value_or(QImage())); };
    const auto framesOf = [](const QString& set)
    { return StatusMenuIcon::FramesInFolder(QDir(StatusMenuIcon::SetsFolder()).filePath(set)); };
    const std::vector<StatusMenuIconFrame> defaults = framesOf(StatusMenuIcon::DefaultSetName());
    ASSERT_FALSE(defaults.empty());
    ASSERT_TRUE(RunMainLoopUntil([&] { return shown() == Coverage(defaults[0].image); }, 20));

    ASSERT_TRUE(ChooseFromEditorMenu(pid, display, QStringLiteral("Quavrel Editor"), QStringLiteral("Preferences…")));
    ASSERT_TRUE(RunMainLoopUntil([&] { return TestSupport::WindowViewable(display, QStringLiteral("Preferences: General")); }, 20))
        << "the Preferences window never mapped on its General pane";
    const std::optional<XAXUIElement> popUp = WaitForShown(pid, QStringLiteral("Status menu icons"));
    ASSERT_TRUE(popUp);
    // Opened, the pop-up offers the sets by name: Classic, Command, then the four Orbit sets. The
    // second is chosen from the keyboard.
    const int closed = ShownWindowCount(display, pid);
    ASSERT_TRUE(TestSupport::ClickOnElement(display, *popUp));
    ASSERT_TRUE(RunMainLoopUntil([&] { return ShownWindowCount(display, pid) > closed; }, 20)) << "the menu never opened";
    ASSERT_EQ(TestSupport::RunOnDisplay(display, OutsideProgram("xdotool"),
                                        {QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Down"),
                                         QStringLiteral("Return")})
                  .exitCode,
              0);
    ASSERT_TRUE(RunMainLoopUntil(
        [] { return QVPreferences::Get(QVPreferences::kStatusMenuIconID) == QStringLiteral("Command"); }, 20))
        << QVPreferences::Get(QVPreferences::kStatusMenuIconID).value_or(QStringLiteral("(none)")).toStdString();
    // Offering the sets installed them all.
    for (const QString& set : StatusMenuIcon::IncludedSetNames())
        EXPECT_FALSE(framesOf(set).empty()) << set.toStdString();

    // The engine heard of the choice: its item turns through the new set's frames, then rests on
    // the new set's first.
    const std::vector<StatusMenuIconFrame> chosen = framesOf(QStringLiteral("Command"));
    ASSERT_GE(chosen.size(), 2u);
    EXPECT_TRUE(RunMainLoopUntil(
        [&]
        {
            const QImage now = shown();
            for (size_t i = 1; i < chosen.size(); ++i)
                if (now == Coverage(chosen[i].image))
                    return true;
            return false;
        },
        20))
        << "no frame of the chosen set turned";
    EXPECT_TRUE(RunMainLoopUntil([&] { return shown() == Coverage(chosen[0].image); }, 20));
    ASSERT_TRUE(editor.Quit());
}

// The macro file's folder made unwritable after the editor has started. Root writes through any
// mode, so there a file takes the folder's place; anyone else gets a folder without write
// permission.
struct UnwritableFolder
{
    explicit UnwritableFolder(const QString& folder) : path(folder)
    {
        if (::geteuid() == 0)
        {
            moved = folder + QStringLiteral(".moved");
            ok = QDir().rename(folder, moved) && TestSupport::WriteFile(folder, "in the way");
        }
        else
            ok = QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    }
    ~UnwritableFolder()
    {
        if (!moved.isEmpty())
        {
            QFile::remove(path);
            QDir().rename(moved, path);
        }
        else
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString path;
    QString moved;
    bool ok = false;
};

TEST(EditorMenuProgram, AFailedSaveShowsTheYellowBannerOnce)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    TestSupport::ScreenReaderAccessibility accessibility;
    ASSERT_TRUE(accessibility) << "libatspi could not reach the accessibility bus";
    ASSERT_TRUE(Platform::Accessibility::Current().SetEnabled(true));

    TestSupport::EditorOnX11 editor;
    ASSERT_TRUE(TestSupport::StartEditorOnX11(editor, {.path = WriteMenuMacros()}));
    ASSERT_TRUE(editor.WaitUntilLaunched());
    const qint64 pid = editor.Process().processId();
    // The macro selected; each click of the window's Enable or Disable Macros button then
    // switches it and saves.
    ASSERT_TRUE(WaitForShown(pid, QStringLiteral("Menu Macro")));
    ASSERT_TRUE(TestSupport::ChooseInEditorWindow(display, pid, QStringLiteral("Menu Macro")));
    const std::optional<XAXUIElement> toggle = WaitForShown(pid, QStringLiteral("Enable or Disable Macros"));
    ASSERT_TRUE(toggle);
    QPointF togglePosition;
    QSizeF toggleSize;
    ASSERT_TRUE(toggle->GetPosition(togglePosition) && toggle->GetSize(toggleSize));
    // Where the button was at first, for both clicks.
    const auto clickBox = [&] {
        return TestSupport::RunOnDisplay(display, OutsideProgram("xdotool"),
                                         {QStringLiteral("mousemove"), QStringLiteral("--sync"),
                                          QString::number(int(togglePosition.x() + toggleSize.width() / 2)),
                                          QString::number(int(togglePosition.y() + toggleSize.height() / 2)),
                                          QStringLiteral("click"), QStringLiteral("1")})
            .exitCode;
    };
    const auto failures = [] {
        return TestSupport::EditorLogLines().filter(QStringLiteral("Preference write failed with error")).size();
    };
    const auto isBanner = [](const QString& title) { return title.startsWith(QStringLiteral("Quavrel could not save")); };

    UnwritableFolder unwritable(QFileInfo(MMacroPreferenceFile::MacroFilePath()).absolutePath());
    ASSERT_TRUE(unwritable.ok);
    ASSERT_EQ(clickBox(), 0);
    ASSERT_TRUE(RunMainLoopUntil([&] { return failures() >= 1; }, 10)) << "the save did not fail";
    std::optional<XAXUIElement> banner;
    ASSERT_TRUE(RunMainLoopUntil(
        [&] { return (banner = FindShown(XAXApplicationElement(pid), isBanner)).has_value(); }, 20))
        << "no banner shows the failed write";

    // Its yellow, in a picture of the screen: a strip inside the banner's right end, where no
    // text is, matches the fill.
    const std::optional<XAXUIElement> bannerField =
        FindShown(XAXApplicationElement(pid), [](const QString& title) { return title == QStringLiteral("Banner"); });
    ASSERT_TRUE(bannerField);
    QPointF fieldPosition;
    QSizeF fieldSize;
    ASSERT_TRUE(bannerField->GetPosition(fieldPosition) && bannerField->GetSize(fieldSize));
    const QString shot = TestSupport::TestRoot() + QStringLiteral("/banner.png");
    const QString swatch = TestSupport::TestRoot() + QStringLiteral("/swatch.png");
    // Between the message field and the help button, below the first line of text.
    const QString crop = QStringLiteral("6x4+%1+%2")
                             .arg(int(fieldPosition.x() + fieldSize.width()) + 1)
                             .arg(int(fieldPosition.y() + fieldSize.height()) + 2);
    ASSERT_EQ(TestSupport::RunOnDisplay(display, OutsideProgram("import"),
                                        {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("-crop"),
                                         crop, QStringLiteral("+repage"), shot})
                  .exitCode,
              0);
    ASSERT_EQ(RunToEnd(OutsideProgram("convert"),
                             {QStringLiteral("-size"), QStringLiteral("6x4"), QStringLiteral("xc:#FFDD00"), swatch})
                  .exitCode,
              0);
    const MenuRun compared = RunToEnd(OutsideProgram("compare"),
                                            {QStringLiteral("-metric"), QStringLiteral("AE"), QStringLiteral("-fuzz"),
                                             QStringLiteral("3%"), shot, swatch, QStringLiteral("null:")});
    EXPECT_EQ(compared.output.trimmed(), QStringLiteral("0")) << "pixels of another colour in the banner's fill";

    // Closed, and the next failed save shows no banner: each code once per run.
    const std::optional<XAXUIElement> close =
        FindShown(XAXApplicationElement(pid), [](const QString& title) { return title == QStringLiteral("Close"); });
    ASSERT_TRUE(close);
    ASSERT_TRUE(TestSupport::ClickOnElement(display, *close));
    ASSERT_TRUE(RunMainLoopUntil([&] { return !FindShown(XAXApplicationElement(pid), isBanner); }, 10));
    ASSERT_EQ(clickBox(), 0);
    ASSERT_TRUE(RunMainLoopUntil([&] { return failures() >= 2; }, 10)) << "the second save did not fail";
    // The failure's log line and the choice to show no banner are one step of the editor's, and a
    // banner shown is logged before it is drawn: the log says it all.
    EXPECT_FALSE(FindShown(XAXApplicationElement(pid), isBanner)) << "the banner showed a second time";
    EXPECT_EQ(TestSupport::EditorLogLines().filter(QStringLiteral("Banner FailedWritePreferences")).size(), 1);
    ASSERT_TRUE(editor.Quit());
}
