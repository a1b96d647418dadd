// The engine program on a private X server with openbox and the accessibility bus, started on a
// macro file python3's plistlib wrote, while a test program (Qt Widgets, then GTK) has the
// keyboard in its text field: a hot key opens the clipboard history switcher over it, a screen
// reader finds its rows, xdotool types a search and Return, and the program's field reports the
// pasted clipboard, and so does Ctrl with a row's number. Then a row dragged to the top with
// xdotool's mouse becomes the clipboard xclip reads, and the named switcher adds a clipboard with
// its Add button, renames it from the row's menu and deletes it with the Delete key, as the named
// clipboards' file shows. A history row's gear deletes its row from its menu, the keys staying with
// the switcher, and a named row's gear renames it: Escape drops what was typed, Return keeps it.
// Everything is read as any other client reads it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QFileInfo>

#include "AccessibleTestApplication.h"
#include "Defines/QVPreferences.h"
#include "MFramework/CSClipboardDataSet.h"
#include "MFramework/CSClipboardDomain.h"
#include "Utility/Files/ChunkedFileRead.h"
#include "Utility/Files/ChunkedFileWrite.h"
#include "PrivateXServer.h"
#include "RealRunSupport.h"
#include "TestSupport.h"
#include "X11PromptTestSupport.h"
#include "XCAF/XNotificationCenter.h"

using TestSupport::AccessibleTestApplication;
using TestSupport::AccessibleToolkit;
using TestSupport::RunMainLoopUntil;

namespace X11EngineClipboardSwitcherTests
{
const QString kSwitcherHistoryTitle = QStringLiteral("Clipboard History Switcher");
const QString kSwitcherNamedTitle = QStringLiteral("Named Clipboard Switcher");
const QString kProgramTitle = QStringLiteral("Switcher Target");

// Waits until the window titled `title` shows and has the keyboard; its id, or 0.
uint32_t WaitForSwitcherWindow(const QString& display, const QString& title)
{
    uint32_t window = 0;
    RunMainLoopUntil(
        [&]
        {
            window = X11Prompt::ShownWindow(display, title);
            // The keyboard's focus too, or the first key still goes to the program behind.
            return window != 0 && X11Prompt::ActiveWindow(display) == window &&
                   X11Prompt::FocusWindow(display) == window;
        },
        20);
    return window;
}

::testing::AssertionResult SwitcherKeyboardBackIn(const QString& display, const QString& title, uint32_t program)
{
    if (RunMainLoopUntil(
            [&] { return X11Prompt::ShownWindow(display, title) == 0 && X11Prompt::ActiveWindow(display) == program; },
            15))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << title.toStdString() << " still shows or the keyboard is elsewhere";
}

// The screen places of the engine's elements titled `title`, as a screen reader finds them.
std::optional<QRectF> SwitcherPlaceOf(qint64 engine, const QString& title)
{
    const std::optional<XAXUIElement> element = TestSupport::ElementTitled(engine, title);
    QPointF position;
    QSizeF size;
    if (!element || !element->GetPosition(position) || !element->GetSize(size) || size.isEmpty())
        return std::nullopt;
    return QRectF(position, size);
}

// How many viewable windows titled `title` xwininfo's tree lists.
int SwitcherViewableCount(const QString& display, const QString& title)
{
    const QString tree = X11Prompt::Tool(display, OutsideProgram("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    const QRegularExpression line(QStringLiteral("^\\s*(0x[0-9a-fA-F]+) \"") + QRegularExpression::escape(title) +
                                      QStringLiteral("\":"),
                                  QRegularExpression::MultilineOption);
    int viewable = 0;
    for (auto it = line.globalMatch(tree); it.hasNext();)
        if (X11Prompt::Tool(display, OutsideProgram("xwininfo"), {QStringLiteral("-id"), it.next().captured(1)})
                .contains(QStringLiteral("Map State: IsViewable")))
            ++viewable;
    return viewable;
}

QString SwitcherClipboardText(const QString& display)
{
    return TestSupport::RunOnDisplay(display, OutsideProgram("xclip"),
                                     {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")})
        .output;
}

// The names of the named clipboards the file holds, in its order; nullopt without a file.
std::optional<QStringList> NamedClipboardsOnDisk()
{
    if (!QFileInfo::exists(CSClipboardDomain::FilePath()))
        return std::nullopt;
    const QByteArray bytes = TestSupport::ReadFile(CSClipboardDomain::FilePath());
    ChunkedFileRead reader(&bytes);
    QStringList names;
    while (!reader.Error() && reader.GetTag() != kChunkedFileEndTag)
        if (const std::shared_ptr<CSClipboardDataSet> named = CSClipboardDataSet::MakeShared(reader))
            names.append(named->GetDisplayName());
        else
            names.append(QString());
    return names;
}

// How many named clipboards the file holds; -1 without a file.
qsizetype NamedClipboardsOnDiskCount()
{
    const std::optional<QStringList> names = NamedClipboardsOnDisk();
    return names ? names->size() : -1;
}

// The engine beside the test program, which has the keyboard, with the clipboards seeded.
struct SwitcherDesktop
{
    explicit SwitcherDesktop(const QString& display, AccessibleToolkit toolkit)
        : display(display),
          program(display, {QStringLiteral("--focus-field"), QStringLiteral("--window-title"), kProgramTitle},
                  toolkit)
    {
    }
    ::testing::AssertionResult Start()
    {
        if (!reader)
            return ::testing::AssertionFailure() << "libatspi could not reach the accessibility bus";
        if (!Platform::Accessibility::Current().SetEnabled(true))
            return ::testing::AssertionFailure() << "accessibility could not be turned on";
        const QString path = X11Prompt::WriteMacroFile(QStringLiteral("make-clipboard-switcher-macros.py"));
        if (path.isEmpty())
            return ::testing::AssertionFailure() << "no macro file";
        if (!program.WaitUntilReady())
            return ::testing::AssertionFailure() << "the test program did not start";
        // The program's own window, by its title: on a server earlier tests used, another
        // client's window may be the active one until the program's takes over.
        if (!RunMainLoopUntil(
                [&]
                {
                    programWindow = X11Prompt::ShownWindow(display, kProgramTitle);
                    return programWindow != 0 && X11Prompt::ActiveWindow(display) == programWindow;
                },
                15))
            return ::testing::AssertionFailure() << "the test program never had the keyboard";
        if (!TestSupport::StartEngineOnX11(engine, {.path = path},
                                           QStringLiteral("HExecuteActionListEntry PasteKeystroke")) ||
            !engine.WaitUntilLaunched())
            return ::testing::AssertionFailure() << "the engine did not start";
        enginePid = engine.Process().processId();
        XNotificationCenter::PostNotification(QStringLiteral("QV_ExecuteMacro"),
                                              QVariantMap{{QStringLiteral("UID"),
                                                           QStringLiteral("5A1E4B00-0000-4000-8000-000000000020")}});
        if (!X11Prompt::Logged(QStringLiteral("Log: Seeded")))
            return ::testing::AssertionFailure() << "the clipboards were not seeded";
        if (!RunMainLoopUntil([&] { return X11Prompt::ActiveWindow(display) == programWindow; }, 15))
            return ::testing::AssertionFailure() << "the keyboard did not come back to the test program (active: "
                                                 << X11Prompt::ActiveWindow(display) << ", the program's: " << programWindow
                                                 << ")";
        return ::testing::AssertionSuccess();
    }
    ~SwitcherDesktop()
    {
        reader.Stop();
        EXPECT_TRUE(engine.Quit());
    }

    QString display;
    TestSupport::ScreenReaderAccessibility reader;
    AccessibleTestApplication program;
    TestSupport::EngineOnX11 engine;
    uint32_t programWindow = 0;
    qint64 enginePid = 0;
};

class X11EngineClipboardSwitcher : public ::testing::TestWithParam<AccessibleToolkit>
{
};

TEST_P(X11EngineClipboardSwitcher, ClipboardsArePastedIntoTheProgramInFront)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    if (GetParam() == AccessibleToolkit::Gtk)
    {
        QV_REQUIRE_GTK_TEST_PROGRAM();
    }
    SwitcherDesktop desktop(display, GetParam());
    ASSERT_TRUE(desktop.Start());
    AccessibleTestApplication& program = desktop.program;

    // A screen reader finds the rows; a search and Return paste the clipboard found into the
    // field that had the keyboard.
    X11Prompt::Key(display, QStringLiteral("F6"));
    ASSERT_NE(WaitForSwitcherWindow(display, kSwitcherHistoryTitle), 0u) << "active: " << X11Prompt::ActiveWindow(display);
    ASSERT_TRUE(RunMainLoopUntil(
        [&] { return SwitcherPlaceOf(desktop.enginePid, QStringLiteral("older words")).has_value(); }, 20))
        << "no row a screen reader can find";
    X11Prompt::Key(display, QStringLiteral("ctrl+f"));
    X11Prompt::Xdotool(display, {QStringLiteral("type"), QStringLiteral("pasted")});
    X11Prompt::Key(display, QStringLiteral("Down"));
    X11Prompt::Key(display, QStringLiteral("Return"));
    EXPECT_TRUE(program.WaitForLine(QStringLiteral("text pasted words"), 20))
        << program.Lines().join(" | ").toStdString();
    EXPECT_TRUE(SwitcherKeyboardBackIn(display, kSwitcherHistoryTitle, desktop.programWindow));

    // Ctrl and a digit paste the visible row of that number, counted from 0 at the top: the
    // pasted clipboard is now the newest, so 2 is the oldest. It goes in after the first paste.
    X11Prompt::Key(display, QStringLiteral("F6"));
    ASSERT_NE(WaitForSwitcherWindow(display, kSwitcherHistoryTitle), 0u) << "active: " << X11Prompt::ActiveWindow(display);
    ASSERT_TRUE(RunMainLoopUntil(
        [&] { return SwitcherPlaceOf(desktop.enginePid, QStringLiteral("older words")).has_value(); }, 20));
    X11Prompt::Key(display, QStringLiteral("ctrl+2"));
    EXPECT_TRUE(program.WaitForLine(QStringLiteral("text pasted wordsolder words"), 20))
        << program.Lines().join(" | ").toStdString();
    EXPECT_TRUE(SwitcherKeyboardBackIn(display, kSwitcherHistoryTitle, desktop.programWindow));

    EXPECT_EQ(X11Prompt::LogLinesWith(QStringLiteral("Log: History asked")), 2);
    // Each paste went out once the program had the keyboard back (a GTK program has it on a
    // window inside its own), not blind after the wait ran out.
    EXPECT_EQ(X11Prompt::LogLinesWith(QStringLiteral("sent regardless")), 0)
        << TestSupport::LogLines().filter(QStringLiteral("sent regardless")).join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Toolkits, X11EngineClipboardSwitcher,
                         ::testing::Values(AccessibleToolkit::Qt, AccessibleToolkit::Gtk),
                         [](const auto& info) { return std::string(TestSupport::ToolkitName(info.param)); });

// Nothing here is typed into the program: one toolkit serves.
TEST(X11EngineClipboardSwitcherRows, ARowDraggedToTheTopIsTheClipboardAndNamedOnesAreAddedRenamedAndDeleted)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    SwitcherDesktop desktop(display, AccessibleToolkit::Qt);
    ASSERT_TRUE(desktop.Start());

    // The bottom row dragged above the top one becomes the current clipboard.
    X11Prompt::Key(display, QStringLiteral("F6"));
    ASSERT_NE(WaitForSwitcherWindow(display, kSwitcherHistoryTitle), 0u);
    std::optional<QRectF> bottom;
    std::optional<QRectF> top;
    ASSERT_TRUE(RunMainLoopUntil(
        [&]
        {
            bottom = SwitcherPlaceOf(desktop.enginePid, QStringLiteral("older words"));
            top = SwitcherPlaceOf(desktop.enginePid, QStringLiteral("newest words"));
            return bottom && top && bottom->top() > top->top();
        },
        20));
    const QPoint from = bottom->center().toPoint();
    const QPoint to(from.x(), int(top->top()) + 3);
    X11Prompt::Xdotool(display, {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(from.x()),
                                 QString::number(from.y()), QStringLiteral("mousedown"), QStringLiteral("1")});
    for (int step = 1; step <= 8; ++step)
        X11Prompt::Xdotool(display, {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(from.x()),
                                     QString::number(from.y() + (to.y() - from.y()) * step / 8)});
    X11Prompt::Xdotool(display, {QStringLiteral("mouseup"), QStringLiteral("1")});
    EXPECT_TRUE(RunMainLoopUntil([&] { return SwitcherClipboardText(display) == QStringLiteral("older words"); }, 20))
        << "the clipboard holds: " << SwitcherClipboardText(display).toStdString();
    X11Prompt::Key(display, QStringLiteral("Escape"));
    EXPECT_TRUE(SwitcherKeyboardBackIn(display, kSwitcherHistoryTitle, desktop.programWindow));

    // The named switcher: Add makes a named clipboard of the current one, Delete removes it.
    X11Prompt::Key(display, QStringLiteral("F7"));
    ASSERT_NE(WaitForSwitcherWindow(display, kSwitcherNamedTitle), 0u);
    const qsizetype before = std::max<qsizetype>(NamedClipboardsOnDiskCount(), 0);
    std::optional<XAXUIElement> add;
    ASSERT_TRUE(RunMainLoopUntil(
        [&] { return (add = TestSupport::ElementTitled(desktop.enginePid, QStringLiteral("Add"))).has_value(); }, 20));
    ASSERT_TRUE(TestSupport::ClickOnElement(display, *add));
    ASSERT_TRUE(RunMainLoopUntil([&] { return NamedClipboardsOnDiskCount() == before + 1; }, 20))
        << "named clipboards on disk: " << NamedClipboardsOnDiskCount();
    // The new one is selected; the list keeps the keyboard.
    std::optional<QRectF> named;
    ASSERT_TRUE(RunMainLoopUntil(
        [&] { return (named = SwitcherPlaceOf(desktop.enginePid, QStringLiteral("older words"))).has_value(); }, 20));

    // Renamed from the row's menu: the name typed over the old one is the one the file keeps,
    // and Return gives the keyboard back to the list.
    const QPoint onRow = named->center().toPoint();
    const int menusBefore = SwitcherViewableCount(display, QStringLiteral("Quavrel Engine"));
    X11Prompt::Xdotool(display, {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(onRow.x()),
                                 QString::number(onRow.y()), QStringLiteral("click"), QStringLiteral("3")});
    // The menu, a window of the engine's own above the panel, takes the keyboard; a screen reader
    // does not see its items, so they are chosen with keys: Rename is the one above the last.
    ASSERT_TRUE(RunMainLoopUntil([&] { return SwitcherViewableCount(display, QStringLiteral("Quavrel Engine")) > menusBefore; }, 20))
        << "the row's menu did not open";
    X11Prompt::Key(display, QStringLiteral("Up"));
    X11Prompt::Key(display, QStringLiteral("Up"));
    X11Prompt::Key(display, QStringLiteral("Return"));
    ASSERT_NE(WaitForSwitcherWindow(display, kSwitcherNamedTitle), 0u);
    X11Prompt::Xdotool(display, {QStringLiteral("type"), QStringLiteral("kept words")});
    X11Prompt::Key(display, QStringLiteral("Return"));
    EXPECT_TRUE(RunMainLoopUntil(
        [&]
        {
            const std::optional<QStringList> names = NamedClipboardsOnDisk();
            return names && names->size() == before + 1 && names->contains(QStringLiteral("kept words"));
        },
        20))
        << "named clipboards on disk: " << NamedClipboardsOnDisk().value_or(QStringList()).join(" | ").toStdString();

    X11Prompt::Key(display, QStringLiteral("Delete"));
    EXPECT_TRUE(RunMainLoopUntil([&] { return NamedClipboardsOnDiskCount() == before; }, 20))
        << "named clipboards on disk: " << NamedClipboardsOnDiskCount();
    X11Prompt::Key(display, QStringLiteral("Escape"));
    EXPECT_TRUE(SwitcherKeyboardBackIn(display, kSwitcherNamedTitle, desktop.programWindow));
    EXPECT_EQ(X11Prompt::LogLinesWith(QStringLiteral("Log: Named asked")), 1);
}

// Waits until one more of the engine's own windows shows: a menu, above the panel.
::testing::AssertionResult MenuOpened(const QString& display, int menusBefore)
{
    if (RunMainLoopUntil([&] { return SwitcherViewableCount(display, QStringLiteral("Quavrel Engine")) > menusBefore; }, 20))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the menu did not open";
}

// The gear of a row, clicked with xdotool's mouse where the row puts it: 16 points square, 7
// from the row's right edge, its top 10 points down a history row and 6 down a named one.
::testing::AssertionResult ClickTheGear(const QString& display, const QRectF& row, bool named = false)
{
    const int menusBefore = SwitcherViewableCount(display, QStringLiteral("Quavrel Engine"));
    const QPoint gear(int(row.right()) - 7 - 8, int(row.top()) + (named ? 6 : 10) + 8);
    // In from the middle of the row, as a hand moves the pointer onto it.
    const QPoint middle = row.center().toPoint();
    X11Prompt::Xdotool(display, {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(middle.x()),
                                 QString::number(middle.y())});
    X11Prompt::Xdotool(display, {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(gear.x()),
                                 QString::number(gear.y()), QStringLiteral("click"), QStringLiteral("1")});
    return MenuOpened(display, menusBefore);
}

TEST(X11EngineClipboardSwitcherRows, TheGearDeletesAHistoryRowAndRenamesANamedOne)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    SwitcherDesktop desktop(display, AccessibleToolkit::Qt);
    ASSERT_TRUE(desktop.Start());

    // A history row's gear: Delete, the menu's last item, removes that row alone.
    X11Prompt::Key(display, QStringLiteral("F6"));
    ASSERT_NE(WaitForSwitcherWindow(display, kSwitcherHistoryTitle), 0u);
    std::optional<QRectF> older;
    ASSERT_TRUE(RunMainLoopUntil(
        [&] { return (older = SwitcherPlaceOf(desktop.enginePid, QStringLiteral("older words"))).has_value(); }, 20));
    ASSERT_TRUE(ClickTheGear(display, *older));
    // The menu's items are not in the accessibility tree: chosen with keys.
    X11Prompt::Key(display, QStringLiteral("Up"));
    X11Prompt::Key(display, QStringLiteral("Return"));
    EXPECT_TRUE(RunMainLoopUntil(
        [&] { return !SwitcherPlaceOf(desktop.enginePid, QStringLiteral("older words")).has_value(); }, 20))
        << "the row is still listed";
    EXPECT_TRUE(SwitcherPlaceOf(desktop.enginePid, QStringLiteral("pasted words")).has_value());
    EXPECT_TRUE(SwitcherPlaceOf(desktop.enginePid, QStringLiteral("newest words")).has_value());
    // The closed menu gives the keyboard back to the switcher, not to the gear: Escape closes it.
    ASSERT_NE(WaitForSwitcherWindow(display, kSwitcherHistoryTitle), 0u) << "active: " << X11Prompt::ActiveWindow(display);
    X11Prompt::Key(display, QStringLiteral("Escape"));
    EXPECT_TRUE(SwitcherKeyboardBackIn(display, kSwitcherHistoryTitle, desktop.programWindow));

    // A named row's gear: Rename, above Delete. Escape drops what was typed; Return keeps it.
    X11Prompt::Key(display, QStringLiteral("F7"));
    ASSERT_NE(WaitForSwitcherWindow(display, kSwitcherNamedTitle), 0u);
    const qsizetype before = std::max<qsizetype>(NamedClipboardsOnDiskCount(), 0);
    std::optional<XAXUIElement> add;
    ASSERT_TRUE(RunMainLoopUntil(
        [&] { return (add = TestSupport::ElementTitled(desktop.enginePid, QStringLiteral("Add"))).has_value(); }, 20));
    ASSERT_TRUE(TestSupport::ClickOnElement(display, *add));
    ASSERT_TRUE(RunMainLoopUntil([&] { return NamedClipboardsOnDiskCount() == before + 1; }, 20));
    auto renameFromTheGear = [&](const QString& typed, const QString& ending)
    {
        SCOPED_TRACE(typed.toStdString());
        // The list slides its rows into place: the row is where it stays once two reads agree.
        std::optional<QRectF> named;
        std::optional<QRectF> last;
        ASSERT_TRUE(RunMainLoopUntil(
            [&]
            {
                last = std::exchange(named, SwitcherPlaceOf(desktop.enginePid, QStringLiteral("newest words")));
                return named && last && *named == *last;
            },
            20));
        ASSERT_TRUE(ClickTheGear(display, *named, true)) << named->x() << "," << named->y() << " " << named->width();
        X11Prompt::Key(display, QStringLiteral("Up"));
        X11Prompt::Key(display, QStringLiteral("Up"));
        X11Prompt::Key(display, QStringLiteral("Return"));
        ASSERT_NE(WaitForSwitcherWindow(display, kSwitcherNamedTitle), 0u);
        X11Prompt::Xdotool(display, {QStringLiteral("type"), typed});
        X11Prompt::Key(display, ending);
    };
    renameFromTheGear(QStringLiteral("dropped words"), QStringLiteral("Escape"));
    if (HasFatalFailure())
        return;
    // Escape ended the rename alone: the switcher still shows and has the keys.
    ASSERT_NE(WaitForSwitcherWindow(display, kSwitcherNamedTitle), 0u) << "active: " << X11Prompt::ActiveWindow(display);
    renameFromTheGear(QStringLiteral("geared words"), QStringLiteral("Return"));
    if (HasFatalFailure())
        return;
    // The file is written in the order the keys were handled: once it holds the second name,
    // the first was never saved.
    std::optional<QStringList> names;
    EXPECT_TRUE(RunMainLoopUntil(
        [&]
        {
            names = NamedClipboardsOnDisk();
            return names && names->contains(QStringLiteral("geared words"));
        },
        20))
        << "named clipboards on disk: " << names.value_or(QStringList()).join(" | ").toStdString();
    EXPECT_FALSE(names && names->contains(QStringLiteral("dropped words")));
    EXPECT_EQ(names ? names->size() : 0, before + 1);
    X11Prompt::Key(display, QStringLiteral("Escape"));
    EXPECT_TRUE(SwitcherKeyboardBackIn(display, kSwitcherNamedTitle, desktop.programWindow));
}

// Where the window manager shows window `window`'s client area, as xwininfo reads it: "x,y
// width×height".
std::optional<QString> ShownPlace(const QString& display, uint32_t window)
{
    const QString info = X11Prompt::Tool(display, OutsideProgram("xwininfo"),
                                         {QStringLiteral("-id"), QString::number(window)});
    const auto number = [&](const char* label) -> std::optional<int>
    {
        const auto match = QRegularExpression(QString::fromLatin1(label) + QStringLiteral(":\\s+(-?\\d+)")).match(info);
        return match.hasMatch() ? std::optional<int>(match.captured(1).toInt()) : std::nullopt;
    };
    const auto x = number("Absolute upper-left X");
    const auto y = number("Absolute upper-left Y");
    const auto width = number("Width");
    const auto height = number("Height");
    if (!x || !y || !width || !height)
        return std::nullopt;
    return QStringLiteral("%1,%2 %3×%4").arg(*x).arg(*y).arg(*width).arg(*height);
}

// The engine's settings file as written last: a write replaces it, so its inode changes.
std::pair<ino_t, qint64> SettingsFileStamp()
{
    struct stat info;
    const QByteArray path = QFile::encodeName(QVPreferences::DomainFilePath(QStringLiteral("com.tollmere.quavrel.engine")));
    if (::stat(path.constData(), &info) != 0)
        return {0, 0};
    return {info.st_ino, qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

// Closed where it opened, the switcher keeps the place it had: it opens there again each time,
// and the engine's settings file is left as it was.
TEST(X11EngineClipboardSwitcherRows, ItOpensWhereItWasClosedAndAStillCloseWritesNothing)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    SwitcherDesktop desktop(display, AccessibleToolkit::Qt);
    ASSERT_TRUE(desktop.Start());
    const QVPreferences::PreferenceID saved{QStringLiteral("com.tollmere.quavrel.engine"),
                                            QStringLiteral("ClipboardSwitcherWindowPosition")};

    const auto openAndClose = [&]() -> std::optional<QString>
    {
        X11Prompt::Key(display, QStringLiteral("F6"));
        const uint32_t window = WaitForSwitcherWindow(display, kSwitcherHistoryTitle);
        if (window == 0)
            return std::nullopt;
        const std::optional<QString> place = ShownPlace(display, window);
        X11Prompt::Key(display, QStringLiteral("Escape"));
        // The place is saved as the switcher closes, before the keyboard goes back.
        if (!SwitcherKeyboardBackIn(display, kSwitcherHistoryTitle, desktop.programWindow))
            return std::nullopt;
        return place;
    };
    const std::optional<QString> first = openAndClose();
    ASSERT_TRUE(first.has_value());
    const std::optional<QVariantMap> stored = QVPreferences::GetDictionary(saved);
    ASSERT_TRUE(stored.has_value()) << "no place saved";
    const auto stamp = SettingsFileStamp();
    for (int time = 2; time <= 4; ++time)
    {
        SCOPED_TRACE(time);
        const std::optional<QString> place = openAndClose();
        ASSERT_TRUE(place.has_value());
        EXPECT_EQ(place->toStdString(), first->toStdString());
        EXPECT_TRUE(QVPreferences::GetDictionary(saved) == stored)
            << "saved at left " << QVPreferences::GetDictionary(saved).value_or(QVariantMap()).value("left").toInt()
            << ", top " << QVPreferences::GetDictionary(saved).value_or(QVariantMap()).value("top").toInt()
            << " instead of " << stored->value("left").toInt() << ", " << stored->value("top").toInt();
        EXPECT_EQ(SettingsFileStamp(), stamp) << "the settings file was written again";
    }
}

} // namespace X11EngineClipboardSwitcherTests
