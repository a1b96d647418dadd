// The Macros windows' settings across a quit, as a user meets them: the editor started on a macro
// file that another program (Python's plistlib) writes, a divider dragged and the other
// double-clicked with xdotool, more windows opened from the menu bar, the editor told to quit
// over the session bus and started again. The frames and stacking are read from the X server
// (xwininfo, xdotool, xprop), the columns' places over AT-SPI as a screen reader reads them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include <QRegularExpression>

#include "AccessibleTestApplication.h"
#include "Defines/QVPreferences.h"
#include "LogTestSupport.h"
#include "MFramework/XAXApplicationElement.h"
#include "OutsidePrograms.h"
#include "Platform/Atspi/AtspiAccessibility.h"
#include "PrivateXServer.h"
#include "RealRunSupport.h"
#include "StartEngine.h"
#include "TestSupport.h"
#include "XCAF/XNotificationCenter.h"

namespace
{
using TestSupport::RunMainLoopUntil;

const char kMwsWriteMacros[] = R"PY(
import plistlib, sys
def macro(n, name):
    return {"UID": "0E1D7A11-0000-4000-8000-0000000007B%d" % n, "Name": name, "CreationDate": 788000000.0,
            "ModificationDate": 788000000.0, "Triggers": [],
            "Actions": [{"MacroActionType": "Comment", "ActionUID": 700 + n, "Title": "Step of " + name, "Text": ""}]}
root = {
    "MacroGroups": [
        {"UID": "0E1D7A11-0000-4000-8000-000000000701", "Name": "Global Macro Group", "CreationDate": 788000000.0,
         "Macros": []},
        {"UID": "0E1D7A11-0000-4000-8000-000000000702", "Name": "Kitchen", "CreationDate": 788000000.0,
         "Macros": [macro(1, "Boil Water"), macro(2, "Slice Bread")]},
    ],
    "FavoriteActions": [],
    "MacroDefaultsVersion": 102,
    "MacroPreferencesVersion": 102,
    "PreferenceSavedDate": "2026_12_01",
    "PreferenceSaveUUID": "0E1D7A11-0000-4000-8000-00000000F701",
    "Version": "1.0",
}
with open(sys.argv[1], "wb") as f:
    plistlib.dump(root, f, fmt=plistlib.FMT_BINARY)
)PY";

// The editor's Macros windows the X server shows, by window identifier.
QStringList MwsEditorWindows(const QString& display)
{
    const TestSupport::OutsideRun found =
        TestSupport::RunOnDisplay(display, TestSupport::OutsideProgram("xdotool"),
                                  {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                   QStringLiteral("^Quavrel Editor( \u2014 |$)")});
    return found.exitCode == 0 ? found.output.split(u'\n', Qt::SkipEmptyParts) : QStringList();
}

// A window's place and size on the screen as xwininfo reports them: x, y, width, height.
std::vector<int> MwsFrame(const QString& display, const QString& window)
{
    const TestSupport::OutsideRun info = TestSupport::RunToEnd(
        TestSupport::OutsideProgram("xwininfo"), {QStringLiteral("-display"), display, QStringLiteral("-id"), window});
    std::vector<int> frame;
    for (const char* label : {"Absolute upper-left X:", "Absolute upper-left Y:", "Width:", "Height:"})
    {
        const QRegularExpressionMatch match =
            QRegularExpression(QRegularExpression::escape(QString::fromUtf8(label)) + QStringLiteral("\\s*(-?\\d+)"))
                .match(info.output);
        if (!match.hasMatch())
            return {};
        frame.push_back(match.captured(1).toInt());
    }
    return frame;
}

// The editor's windows in the window manager's stacking order, bottom first.
QStringList MwsStacking(const QString& display)
{
    const QStringList editors = MwsEditorWindows(display);
    const TestSupport::OutsideRun stacking = TestSupport::RunOnDisplay(
        display, TestSupport::OutsideProgram("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    QStringList order;
    for (const QRegularExpressionMatch& match : QRegularExpression(QStringLiteral("0x[0-9a-fA-F]+")).globalMatch(stacking.output))
    {
        const QString decimal = QString::number(match.captured(0).toULongLong(nullptr, 16));
        if (editors.contains(decimal))
            order << decimal;
    }
    return order;
}

// The group list, the macro list and the detail area as a screen reader finds them, in one walk
// of the program's elements that ends once it has all three; empty until it has.
std::vector<XAXUIElement> MwsColumnElements(qint64 pid)
{
    const QString titles[] = {QStringLiteral("Groups"), QStringLiteral("Macros"), QStringLiteral("Details")};
    std::optional<XAXUIElement> found[3];
    int visited = 0;
    const auto all = [&] { return found[0] && found[1] && found[2]; };
    const std::function<void(const XAXUIElement&, int)> walk = [&](const XAXUIElement& element, int depth) {
        if (depth > 14 || ++visited > 500 || all())
            return;
        const QString title = element.GetTitle(QString()).value_or(QString());
        for (int index = 0; index < 3; ++index)
            if (!found[index] && title == titles[index])
                found[index] = element;
        const std::optional<QVariantList> children = element.CopyAttributeValueAsArray(QStringLiteral("AXChildren"));
        if (!children)
            return;
        for (const QVariant& child : *children)
            if (child.canConvert<Platform::AccessibleElement>())
                walk(XAXUIElement(child.value<Platform::AccessibleElement>()), depth + 1);
    };
    walk(XAXApplicationElement(pid), 0);
    if (!all())
        return {};
    return {*found[0], *found[1], *found[2]};
}

// Where the three columns start: the left edges of the elements found, read now; empty while a
// column has no place or no width.
std::vector<int> MwsColumns(const std::vector<XAXUIElement>& elements)
{
    std::vector<int> columns;
    for (const XAXUIElement& element : elements)
    {
        QPointF position;
        QSizeF size;
        if (!element.GetPosition(position) || !element.GetSize(size) || size.width() <= 0)
            return {};
        columns.push_back(qRound(position.x()));
    }
    return columns;
}

// The columns of the program's Macros window once a screen reader finds all three with a place.
::testing::AssertionResult MwsFindColumns(qint64 pid, std::vector<XAXUIElement>& elements)
{
    if (RunMainLoopUntil(
            [&] {
                elements = MwsColumnElements(pid);
                return MwsColumns(elements).size() == 3;
            },
            20))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no columns to read";
}

std::string MwsText(const std::vector<int>& values)
{
    QStringList texts;
    for (int value : values)
        texts << QString::number(value);
    return texts.join(u' ').toStdString();
}

// From another X client: a press on the point, moves to `toX` in steps and the release; or a
// double click, or a click, there.
::testing::AssertionResult MwsMouse(const QString& display, int x, int y, int toX, bool doubleClick = false,
                                    bool click = false)
{
    QStringList arguments{QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(x), QString::number(y)};
    if (click)
        arguments << QStringLiteral("click") << QStringLiteral("1");
    else if (doubleClick)
        arguments << QStringLiteral("click") << QStringLiteral("--repeat") << QStringLiteral("2") << QStringLiteral("1");
    else
    {
        arguments << QStringLiteral("mousedown") << QStringLiteral("1");
        for (int step = 1; step <= 4; ++step)
            arguments << QStringLiteral("mousemove") << QStringLiteral("--sync")
                      << QString::number(x + (toX - x) * step / 4) << QString::number(y);
        arguments << QStringLiteral("mouseup") << QStringLiteral("1");
    }
    const TestSupport::OutsideRun run =
        TestSupport::RunOnDisplay(display, TestSupport::OutsideProgram("xdotool"), arguments);
    if (run.exitCode != 0)
        return ::testing::AssertionFailure() << "xdotool: " << run.output.toStdString();
    return ::testing::AssertionSuccess();
}

// Tells the running editor over the session bus to quit and waits until it has ended.
::testing::AssertionResult MwsQuitOverTheBus(TestSupport::EditorOnX11& editor)
{
    XNotificationCenter::PostNotification(QStringLiteral("QV_QuitEditor"));
    if (!RunMainLoopUntil([&] { return editor.Process().state() == QProcess::NotRunning; }, 20))
        return ::testing::AssertionFailure() << "the editor did not quit when told over the bus";
    if (editor.Process().exitStatus() != QProcess::NormalExit || editor.Process().exitCode() != 0)
        return ::testing::AssertionFailure() << "the editor ended with " << editor.Process().exitCode();
    return ::testing::AssertionSuccess();
}

// The macro file both runs start the editor on, written as another program would, and the
// editor told to leave the engine alone: the windows are the editor's own. No window settings are
// left from an earlier test.
::testing::AssertionResult MwsPrepare(QString& written)
{
    written = TestSupport::TestRoot() + QStringLiteral("/window-settings.plist");
    const TestSupport::OutsideRun wrote = TestSupport::RunToEnd(
        TestSupport::OutsideProgram("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(kMwsWriteMacros), written});
    if (wrote.exitCode != 0)
        return ::testing::AssertionFailure() << wrote.output.toStdString();
    QVPreferences::SetBoolean(QVPreferences::kLeaveEngineAloneID, true);
    QVPreferences::Remove(QVPreferences::kMacrosWindowControllerSettingsID);
    return ::testing::AssertionSuccess();
}

struct MwsRestore
{
    ~MwsRestore()
    {
        QVPreferences::Remove(QVPreferences::kLeaveEngineAloneID);
        QVPreferences::Remove(QVPreferences::kMacrosWindowControllerSettingsID);
    }
};
} // namespace

// The columns are found once per run and only their places read while the test waits: a walk of
// every element per read keeps a loaded machine busy for longer than the test may take.
TEST(MacrosWindowSettingsRun, TheFrameAndDividersComeBackAfterAQuit)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    QString written;
    MwsRestore restore;
    ASSERT_TRUE(MwsPrepare(written));

    std::vector<int> frame;
    std::vector<int> columns;
    {
        // A reader per run, let go of before the editor quits, so that no call to it is left
        // waiting.
        TestSupport::ScreenReaderAccessibility accessibility;
        ASSERT_TRUE(accessibility) << "libatspi could not reach the accessibility bus";
        ASSERT_TRUE(Platform::Accessibility::Current().SetEnabled(true));
        TestSupport::EditorOnX11 editor;
        ASSERT_TRUE(TestSupport::StartEditorOnX11(editor, {.path = written}));
        ASSERT_TRUE(editor.WaitUntilLaunched());
        const qint64 pid = editor.Process().processId();
        ASSERT_TRUE(RunMainLoopUntil([&] { return TestSupport::EditorWindowViewable(display); }, 20))
            << "the Macros window never mapped";
        std::vector<XAXUIElement> elements;
        ASSERT_TRUE(MwsFindColumns(pid, elements));
        const std::vector<int> before = MwsColumns(elements);
        ASSERT_EQ(before.size(), 3u);
        const QStringList windows = MwsEditorWindows(display);
        ASSERT_EQ(windows.size(), 1);

        // Divider 0 dragged 80 points right: the macro list starts further right.
        const int middle = [&] {
            QPointF position;
            QSizeF size;
            return elements[2].GetPosition(position) && elements[2].GetSize(size) ? int(position.y() + size.height() / 2) : 0;
        }();
        ASSERT_GT(middle, 0);
        // A divider is the point just left of the column it ends.
        const int divider0 = before[1] - 1;
        ASSERT_TRUE(MwsMouse(display, divider0, middle, divider0 + 80));
        std::vector<int> dragged;
        ASSERT_TRUE(RunMainLoopUntil(
            [&] {
                dragged = MwsColumns(elements);
                return dragged.size() == 3 && dragged[1] >= before[1] + 70;
            },
            20))
            << "the drag moved nothing: " << MwsText(dragged);

        // Divider 1 double-clicked: the macro list, narrowed by the drag, takes its ideal width.
        const int divider1 = dragged[2] - 1;
        ASSERT_TRUE(MwsMouse(display, divider1, middle, divider1, true));
        ASSERT_TRUE(RunMainLoopUntil(
            [&] {
                columns = MwsColumns(elements);
                return columns.size() == 3 && columns[2] != dragged[2];
            },
            20))
            << "the double click changed nothing: " << MwsText(columns);

        // The window moved and made larger by another X client.
        const std::vector<int> placed = MwsFrame(display, windows.front());
        ASSERT_EQ(placed.size(), 4u);
        ASSERT_EQ(TestSupport::RunOnDisplay(display, TestSupport::OutsideProgram("xdotool"),
                                            {QStringLiteral("windowsize"), QStringLiteral("--sync"), windows.front(),
                                             QString::number(placed[2] + 60), QString::number(placed[3] + 40),
                                             QStringLiteral("windowmove"), QStringLiteral("--sync"), windows.front(),
                                             QStringLiteral("40"), QStringLiteral("30")})
                      .exitCode,
                  0);
        ASSERT_TRUE(RunMainLoopUntil(
            [&] {
                frame = MwsFrame(display, windows.front());
                return frame.size() == 4 && frame[2] == placed[2] + 60 && frame != placed;
            },
            20))
            << MwsText(frame);
        // Widened, the columns are placed again in proportion.
        const std::vector<int> doubleClicked = columns;
        ASSERT_TRUE(RunMainLoopUntil(
            [&] {
                columns = MwsColumns(elements);
                return columns.size() == 3 && columns[0] != doubleClicked[0];
            },
            20))
            << MwsText(columns);

        accessibility.Stop();
        ASSERT_TRUE(MwsQuitOverTheBus(editor));
    }

    // Started again: the window comes back with its frame and its dividers.
    {
        TestSupport::ScreenReaderAccessibility accessibility;
        ASSERT_TRUE(accessibility) << "libatspi could not reach the accessibility bus";
        ASSERT_TRUE(Platform::Accessibility::Current().SetEnabled(true));
        TestSupport::EditorOnX11 editor;
        ASSERT_TRUE(TestSupport::StartEditorOnX11(editor, {.path = written}));
        ASSERT_TRUE(editor.WaitUntilLaunched());
        const qint64 pid = editor.Process().processId();
        ASSERT_TRUE(RunMainLoopUntil([&] { return TestSupport::EditorWindowViewable(display); }, 20));
        const QStringList windows = MwsEditorWindows(display);
        ASSERT_EQ(windows.size(), 1);
        std::vector<int> now;
        EXPECT_TRUE(RunMainLoopUntil([&] { return (now = MwsFrame(display, windows.front())) == frame; }, 20))
            << MwsText(now) << " where the quit left " << MwsText(frame);
        std::vector<XAXUIElement> elements;
        ASSERT_TRUE(MwsFindColumns(pid, elements));
        EXPECT_TRUE(RunMainLoopUntil([&] { return (now = MwsColumns(elements)) == columns; }, 20))
            << MwsText(now) << " where the quit left " << MwsText(columns) << "; the editor logged:\n"
            << TestSupport::EditorLogLines().join(u'\n').right(3000).toStdString();
        accessibility.Stop();
        ASSERT_TRUE(MwsQuitOverTheBus(editor));
    }
}

TEST(MacrosWindowSettingsRun, ThreeWindowsComeBackInTheirStackingOrder)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    QString written;
    MwsRestore restore;
    ASSERT_TRUE(MwsPrepare(written));
    {
        TestSupport::ScreenReaderAccessibility accessibility;
        ASSERT_TRUE(accessibility) << "libatspi could not reach the accessibility bus";
        ASSERT_TRUE(Platform::Accessibility::Current().SetEnabled(true));
        TestSupport::EditorOnX11 editor;
        ASSERT_TRUE(TestSupport::StartEditorOnX11(editor, {.path = written}));
        ASSERT_TRUE(editor.WaitUntilLaunched());
        const qint64 pid = editor.Process().processId();
        ASSERT_TRUE(RunMainLoopUntil([&] { return TestSupport::EditorWindowViewable(display); }, 20));
        const QStringList windows = MwsEditorWindows(display);
        ASSERT_EQ(windows.size(), 1);

        // Two more windows from the front window's menu bar, each in front of the last. The
        // windows share their menus, so a screen reader places the menu titles in the first
        // window's bar: the title is clicked at the same place in the front window, and its item
        // once the open menu is reported under it.
        // The window maps before a screen reader can read its menu bar.
        std::optional<XAXUIElement> file;
        ASSERT_TRUE(RunMainLoopUntil(
            [&]
            {
                file = TestSupport::ElementTitled(pid, QStringLiteral("File"));
                return file.has_value();
            },
            20))
            << "a screen reader never found the File menu";
        QPointF filePosition;
        QSizeF fileSize;
        ASSERT_TRUE(file->GetPosition(filePosition) && file->GetSize(fileSize));
        const std::vector<int> firstFrame = MwsFrame(display, windows.front());
        ASSERT_EQ(firstFrame.size(), 4u);
        for (int count = 2; count <= 3; ++count)
        {
            const QStringList order = MwsStacking(display);
            ASSERT_EQ(order.size(), count - 1);
            const std::vector<int> front = MwsFrame(display, order.back());
            ASSERT_EQ(front.size(), 4u);
            const QPointF title(filePosition.x() - firstFrame[0] + front[0], filePosition.y() - firstFrame[1] + front[1]);
            ASSERT_TRUE(MwsMouse(display, int(title.x() + fileSize.width() / 2), int(title.y() + fileSize.height() / 2),
                                 int(title.x() + fileSize.width() / 2), false, true));
            std::optional<XAXUIElement> item;
            ASSERT_TRUE(RunMainLoopUntil(
                [&] {
                    item = TestSupport::ElementTitled(pid, QStringLiteral("New Editor Window"));
                    QPointF position;
                    return item && item->GetPosition(position) && position.y() >= title.y() + fileSize.height() - 1 &&
                           std::abs(position.x() - title.x()) < 10;
                },
                20))
                << "the File menu never opened in the front window";
            ASSERT_TRUE(TestSupport::ClickOnElement(display, *item));
            ASSERT_TRUE(RunMainLoopUntil([&] { return MwsStacking(display).size() == count; }, 20))
                << "window " << count << " never mapped";
        }
        // The frames bottom first: the windows of the next run are new X windows, told apart by
        // their frames, which New Window offsets from one another.
        const auto stackedFrames = [&] {
            std::vector<std::vector<int>> frames;
            for (const QString& window : MwsStacking(display))
                frames.push_back(MwsFrame(display, window));
            return frames;
        };
        const std::vector<std::vector<int>> stacked = stackedFrames();
        ASSERT_EQ(stacked.size(), 3u);
        EXPECT_NE(stacked[0], stacked[2]);
        accessibility.Stop();
        ASSERT_TRUE(MwsQuitOverTheBus(editor));

        // Started again: the three windows stand in the order they stood in.
        TestSupport::EditorOnX11 again;
        ASSERT_TRUE(TestSupport::StartEditorOnX11(again, {.path = written}));
        ASSERT_TRUE(again.WaitUntilLaunched());
        ASSERT_TRUE(RunMainLoopUntil([&] { return stackedFrames() == stacked; }, 20))
            << "the windows came back as " << stackedFrames().size() << " windows in another order";
        ASSERT_TRUE(again.Quit());
    }
}
