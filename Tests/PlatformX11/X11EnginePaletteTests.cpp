// A macro group's palette in the engine program on a private X server with openbox, beside a
// window of another client that has the keyboard. The palette shrinks to its icon; the pointer
// moved onto it from outside (xdotool) expands it to its list and moving away shrinks it back;
// a click on it leaves the keyboard where it was. Everything is read as any other client reads
// it: xprop for the window's kind and state, xwininfo for its size, the engine's preference
// file for the place it saves once an expansion or collapse has ended, and ImageMagick's import
// of the screen for what it shows, shrunk and expanded, compared pixel by pixel with the
// interface tests' drawing of the same palette (made by a program of their own for a screen of
// the same size).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include "Defines/QVPreferences.h"
#include "Engine/EngineMacroFile.h"
#include "FakeEditor.h"
#include "HIFramework/QVWindowExtensions.h"
#include "LogTestSupport.h"
#include "PrivateXServer.h"
#include "StartEngine.h"
#include "TestSupport.h"
#include "X11PromptTestSupport.h"
#include "X11WindowCapture.h"
#include "QVBuiltPaths.h"

using TestSupport::RunMainLoopUntil;

namespace
{
const QString kGroupUID = QStringLiteral("6C2B7C1E-0000-4000-8000-00000000FA11");
const QString kTitle = QStringLiteral("Tools Palette");

QVariantMap PaletteMacro(const QString& name, int serial)
{
    return {{QStringLiteral("Name"), name},
            {QStringLiteral("UID"), QStringLiteral("6C2B7C1E-0000-4000-8000-00000000FB%1").arg(serial, 2, 10, QChar(u'0'))},
            {QStringLiteral("Triggers"), QVariantList{}},
            {QStringLiteral("Actions"),
             QVariantList{QVariantMap{{QStringLiteral("MacroActionType"), QStringLiteral("Log")},
                                      {QStringLiteral("Text"), name}}}}};
}

QRect WindowGeometry(const QString& display, uint32_t window)
{
    const QString info = X11Prompt::Tool(display, TestSupport::OutsideProgram("xwininfo"),
                                         {QStringLiteral("-id"), QString::number(window)});
    const auto number = [&](const char* label) {
        const auto match = QRegularExpression(QStringLiteral("%1:\\s+(-?\\d+)").arg(QLatin1String(label))).match(info);
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    };
    return QRect(number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"), number("Height"));
}

QString Properties(const QString& display, uint32_t window)
{
    return X11Prompt::Tool(display, TestSupport::OutsideProgram("xprop"), {QStringLiteral("-id"), QString::number(window)});
}

// openbox takes Alt with the left button for itself (focus, move) before a client sees it: while
// this lives, openbox runs with its system configuration less those bindings, so that Alt-click
// reaches the palette as a user's Option-click does on a desktop that leaves it to programs.
// openbox reads the file from the test's XDG_CONFIG_HOME when told to reconfigure; the later
// tests of the program find the system configuration again. The root property _OB_THEME names
// the theme of the configuration in force, so the file names a theme of its own (the same
// frames in other colours) to show that it has been read.
class OpenboxLeavingAltClickToPrograms
{
public:
    explicit OpenboxLeavingAltClickToPrograms(const QString& display)
        : mDisplay(display), mPath(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/openbox/rc.xml"))
    {
        QFile system(QStringLiteral("/etc/xdg/openbox/rc.xml"));
        if (!system.open(QIODevice::ReadOnly))
            return;
        QString config = QString::fromUtf8(system.readAll());
        const QRegularExpression themeName(QStringLiteral("<theme>\\s*<name>([^<]*)</name>"));
        mSystemTheme = themeName.match(config).captured(1);
        if (mSystemTheme.isEmpty() || mSystemTheme == kOwnTheme || QFile::exists(mPath))
            return;
        config.remove(QRegularExpression(QStringLiteral("<mousebind button=\"A-Left\"[^>]*>.*?</mousebind>"),
                                         QRegularExpression::DotMatchesEverythingOption));
        config.replace(QRegularExpression(QStringLiteral("(<theme>\\s*<name>)[^<]*(</name>)")),
                       QStringLiteral("\\1%1\\2").arg(kOwnTheme));
        QFile own(mPath);
        if (!QDir().mkpath(QFileInfo(mPath).path()) || !own.open(QIODevice::WriteOnly) || own.write(config.toUtf8()) < 0)
            return;
        own.close();
        mWritten = true;
        mInForce = Reconfigure(kOwnTheme);
    }
    ~OpenboxLeavingAltClickToPrograms()
    {
        if (!mWritten)
            return;
        QFile::remove(mPath);
        EXPECT_TRUE(Reconfigure(mSystemTheme)) << "openbox did not take its system configuration back";
    }
    explicit operator bool() const { return mInForce; }

private:
    static constexpr const char* kOwnTheme = "Clearlooks-Olive";
    bool Reconfigure(const QString& theme)
    {
        const auto inForce = [&] {
            return X11Prompt::Tool(mDisplay, TestSupport::OutsideProgram("xprop"), {QStringLiteral("-root"), QStringLiteral("_OB_THEME")})
                .contains(QStringLiteral("\"%1\"").arg(theme));
        };
        X11Prompt::Tool(mDisplay, TestSupport::OutsideProgram("openbox"), {QStringLiteral("--reconfigure")});
        return RunMainLoopUntil(inForce, 15);
    }

    QString mDisplay;
    QString mPath;
    QString mSystemTheme;
    bool mWritten = false;
    bool mInForce = false;
};

// The size the engine saved for the palette, as its preference file holds it now.
QSizeF SavedSize()
{
    QVPreferences::PreferenceID id;
    QVPreferences::GetUIDLocationPreferenceID(&id, kGroupUID);
    return qvr::WindowPositionFromPref(id).size();
}

// Whether the palette `window` shows, as import captures it, what the interface tests draw for
// a palette of macros named `names`, each logging its name as PaletteMacro's do, under `title` in the state `state` ("shrunk" or "expanded") on a screen
// of this size. The palette is drawn a little after it maps or resizes: the capture is taken
// again until it agrees or 10 s have gone, and the last one is judged.
::testing::AssertionResult ShowsDrawnPalette(const QString& display, uint32_t window, const QString& title,
                                             const QString& state, const QStringList& names)
{
    const QRect place = X11Capture::Place(display, window);
    const X11Capture::Pixels screen = X11Capture::CapturedScreen(display);
    if (place.isEmpty() || screen.Null())
        return ::testing::AssertionFailure() << "the palette's place or the screen could not be read";
    const X11Capture::Pixels drawn =
        X11Capture::Drawing(QStringList{QStringLiteral("palette"), title, state, QStringLiteral("Log")} + names, screen.width, screen.height);
    if (drawn.Null())
        return ::testing::AssertionFailure() << "no drawing";
    X11Capture::Pixels shown;
    const auto same = [&] {
        shown = X11Capture::CapturedScreen(display).Cut(place);
        return bool(X11Capture::Same(shown, drawn, "palette"));
    };
    RunMainLoopUntil(same, 10);
    return X11Capture::Same(shown, drawn, "palette");
}
} // namespace

TEST(X11EnginePalette, AShrinkingGroupPaletteFloatsExpandsUnderThePointerAndLeavesTheKeyboard)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    X11TestClient client(display);
    ASSERT_TRUE(client.Ok());
    const xcb_window_t notes = client.MakeWindow(QRect(500, 400, 400, 300), 0);
    client.SetTitle(notes, QStringLiteral("Notes"));
    client.Activate(notes);
    ASSERT_TRUE(RunMainLoopUntil([&] { return X11Prompt::ActiveWindow(display) == notes; }, 10));

    QVariantMap root = TestSupport::EngineMacroFileRoot(QStringLiteral("SAVE-PALETTE-X11")).toMap();
    QVariantList groups = root.value(QStringLiteral("MacroGroups")).toList();
    groups.append(QVariantMap{
        {QStringLiteral("Name"), kTitle},
        {QStringLiteral("UID"), kGroupUID},
        {QStringLiteral("Activate"), QStringLiteral("AlwaysWithPalette")},
        {QStringLiteral("Theme"), QVariantMap{{QStringLiteral("UseDefaultInstead"), false}, {QStringLiteral("Shrink"), true}}},
        {QStringLiteral("Macros"), QVariantList{PaletteMacro(QStringLiteral("Archive"), 1),
                                                PaletteMacro(QStringLiteral("Backup"), 2),
                                                PaletteMacro(QStringLiteral("Compress"), 3)}}});
    root.insert(QStringLiteral("MacroGroups"), groups);
    TestSupport::EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.root = root}, QStringLiteral("MacroGroupToggle EngineWindows Palette register")));
    ASSERT_TRUE(engine.WaitUntilLaunched());

    uint32_t palette = 0;
    ASSERT_TRUE(RunMainLoopUntil([&] { return (palette = X11Prompt::ShownWindow(display, kTitle)) != 0; }, 15))
        << TestSupport::LogLines().join('\n').toStdString();
    // openbox publishes the state once it manages the window.
    QString properties;
    EXPECT_TRUE(RunMainLoopUntil(
        [&] {
            properties = Properties(display, palette);
            // On every desktop: openbox keeps that as the desktop 0xFFFFFFFF, not as a state.
            return properties.contains(QLatin1String("_NET_WM_STATE_ABOVE")) &&
                   properties.contains(QLatin1String("_NET_WM_DESKTOP(CARDINAL) = 4294967295"));
        },
        15))
        << properties.toStdString();
    EXPECT_TRUE(properties.contains(QLatin1String("_NET_WM_WINDOW_TYPE_UTILITY"))) << properties.toStdString();
    EXPECT_TRUE(properties.contains(QLatin1String("Client accepts input or input focus: False"))) << properties.toStdString();
    EXPECT_EQ(X11Prompt::ActiveWindow(display), notes) << "showing took the keyboard";

    const QRect icon = WindowGeometry(display, palette);
    ASSERT_GT(icon.width(), 0);
    EXPECT_LT(icon.width(), 100) << "it starts as its icon";
    // Pixel for pixel what the interface tests draw for that palette shrunk.
    const QStringList names{QStringLiteral("Archive"), QStringLiteral("Backup"), QStringLiteral("Compress")};
    EXPECT_TRUE(ShowsDrawnPalette(display, palette, kTitle, QStringLiteral("shrunk"), names));

    // Onto the icon: it grows to its list, and once the animation ends it saves that size.
    X11Prompt::Xdotool(display, {QStringLiteral("mousemove"), QString::number(icon.center().x()),
                                 QString::number(icon.center().y())});
    QRect expanded;
    ASSERT_TRUE(RunMainLoopUntil(
        [&] {
            expanded = WindowGeometry(display, palette);
            return expanded.width() > icon.width() && expanded.height() > icon.height() &&
                   SavedSize() == QSizeF(expanded.size());
        },
        15))
        << "now " << expanded.width() << "x" << expanded.height() << ", saved " << SavedSize().width() << "x"
        << SavedSize().height();
    EXPECT_TRUE(ShowsDrawnPalette(display, palette, kTitle, QStringLiteral("expanded"), names));

    // A click on it leaves the keyboard with the user's window; moving away shrinks it back.
    X11Prompt::Xdotool(display, {QStringLiteral("click"), QStringLiteral("1")});
    X11Prompt::Xdotool(display, {QStringLiteral("mousemove"), QStringLiteral("5"), QStringLiteral("5")});
    QRect shrunk;
    ASSERT_TRUE(RunMainLoopUntil(
        [&] {
            shrunk = WindowGeometry(display, palette);
            return shrunk.size() == icon.size() && SavedSize() == QSizeF(icon.size());
        },
        15))
        << "now " << shrunk.width() << "x" << shrunk.height();
    EXPECT_EQ(X11Prompt::ActiveWindow(display), notes) << "the click took the keyboard";

    EXPECT_TRUE(engine.Quit());
}

// A click from outside (xdotool) on a cell of a group's palette runs that cell's macro, and only
// it; the palette stays expanded (it does not shrink) so its cells are where the click lands.
TEST(X11EnginePalette, AClickOnACellRunsThatMacro)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);

    QVariantMap root = TestSupport::EngineMacroFileRoot(QStringLiteral("SAVE-PALETTE-CLICK-X11")).toMap();
    QVariantList groups = root.value(QStringLiteral("MacroGroups")).toList();
    groups.append(QVariantMap{
        {QStringLiteral("Name"), kTitle},
        {QStringLiteral("UID"), kGroupUID},
        {QStringLiteral("Activate"), QStringLiteral("AlwaysWithPalette")},
        {QStringLiteral("Theme"), QVariantMap{{QStringLiteral("UseDefaultInstead"), false}, {QStringLiteral("Shrink"), false}}},
        {QStringLiteral("Macros"), QVariantList{PaletteMacro(QStringLiteral("Compress"), 3),
                                                PaletteMacro(QStringLiteral("Archive"), 1),
                                                PaletteMacro(QStringLiteral("Backup"), 2)}}});
    root.insert(QStringLiteral("MacroGroups"), groups);
    TestSupport::EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.root = root}));
    ASSERT_TRUE(engine.WaitUntilLaunched());

    uint32_t palette = 0;
    ASSERT_TRUE(RunMainLoopUntil([&] { return (palette = X11Prompt::ShownWindow(display, kTitle)) != 0; }, 15))
        << TestSupport::LogLines().join('\n').toStdString();
    QRect frame;
    ASSERT_TRUE(RunMainLoopUntil([&] { return (frame = WindowGeometry(display, palette)).height() > 0; }, 15));

    // One column, entries sorted by name top to bottom: the lowest cell, just above the bottom
    // margin, is "Compress".
    X11Prompt::Xdotool(display, {QStringLiteral("mousemove"), QString::number(frame.center().x()),
                                 QString::number(frame.bottom() - 10)});
    X11Prompt::Xdotool(display, {QStringLiteral("click"), QStringLiteral("1")});
    const QString ran = QStringLiteral("Log: Compress");
    EXPECT_TRUE(RunMainLoopUntil([&] { return TestSupport::LogLines().contains(ran); }, 15))
        << TestSupport::LogLines().join('\n').toStdString();
    const QStringList lines = TestSupport::LogLines();
    EXPECT_EQ(lines.count(ran), 1);
    EXPECT_FALSE(lines.contains(QStringLiteral("Log: Archive")));
    EXPECT_FALSE(lines.contains(QStringLiteral("Log: Backup")));
    EXPECT_TRUE(lines.filter(QStringLiteral("Assertion Failed")).isEmpty())
        << lines.filter(QStringLiteral("Assertion Failed")).join('\n').toStdString();

    EXPECT_TRUE(engine.Quit());
}

// Option-click from outside (Alt held with xdotool) on a cell opens that cell's macro in the
// editor (a stand-in on the test's bus records the request) instead of running it.
TEST(X11EnginePalette, AnOptionClickOnACellOpensThatMacroInTheEditor)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    const OpenboxLeavingAltClickToPrograms openbox(display);
    ASSERT_TRUE(openbox) << "openbox did not take a configuration without its Alt-click bindings";
    FakeEditor editor;
    const TestSupport::ServedOnPrivateBus served(&editor, QStringLiteral("/com/tollmere/quavrel/editor"),
                                                 QStringLiteral("com.tollmere.quavrel.editor"));
    ASSERT_TRUE(served);

    QVariantMap root = TestSupport::EngineMacroFileRoot(QStringLiteral("SAVE-PALETTE-OPTION-X11")).toMap();
    QVariantList groups = root.value(QStringLiteral("MacroGroups")).toList();
    groups.append(QVariantMap{
        {QStringLiteral("Name"), kTitle},
        {QStringLiteral("UID"), kGroupUID},
        {QStringLiteral("Activate"), QStringLiteral("AlwaysWithPalette")},
        {QStringLiteral("Theme"), QVariantMap{{QStringLiteral("UseDefaultInstead"), false}, {QStringLiteral("Shrink"), false}}},
        {QStringLiteral("Macros"), QVariantList{PaletteMacro(QStringLiteral("Archive"), 1),
                                                PaletteMacro(QStringLiteral("Compress"), 3)}}});
    root.insert(QStringLiteral("MacroGroups"), groups);
    TestSupport::EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.root = root}));
    ASSERT_TRUE(engine.WaitUntilLaunched());

    uint32_t palette = 0;
    ASSERT_TRUE(RunMainLoopUntil([&] { return (palette = X11Prompt::ShownWindow(display, kTitle)) != 0; }, 15))
        << TestSupport::LogLines().join('\n').toStdString();
    QRect frame;
    ASSERT_TRUE(RunMainLoopUntil([&] { return (frame = WindowGeometry(display, palette)).height() > 0; }, 15));

    // The lowest cell is "Compress" (sorted by name, one column).
    X11Prompt::Xdotool(display, {QStringLiteral("mousemove"), QString::number(frame.center().x()),
                                 QString::number(frame.bottom() - 10)});
    X11Prompt::Xdotool(display, {QStringLiteral("keydown"), QStringLiteral("Alt_L")});
    X11Prompt::Xdotool(display, {QStringLiteral("click"), QStringLiteral("1")});
    // Alt must not stay held for what follows on this server.
    X11Prompt::Xdotool(display, {QStringLiteral("keyup"), QStringLiteral("Alt_L")});
    const QString compress = PaletteMacro(QStringLiteral("Compress"), 3).value(QStringLiteral("UID")).toString();
    ASSERT_TRUE(RunMainLoopUntil([&] { return !editor.requests.isEmpty(); }, 15))
        << TestSupport::LogLines().join('\n').toStdString();
    EXPECT_EQ(editor.requests, QStringList{QStringLiteral("EditMacro %1 0").arg(compress)});

    // A plain click afterwards runs it: the Option-click ran nothing.
    X11Prompt::Xdotool(display, {QStringLiteral("mousemove"), QString::number(frame.center().x()),
                                 QString::number(frame.bottom() - 12)});
    X11Prompt::Xdotool(display, {QStringLiteral("click"), QStringLiteral("1")});
    const QString ran = QStringLiteral("Log: Compress");
    EXPECT_TRUE(RunMainLoopUntil([&] { return TestSupport::LogLines().contains(ran); }, 15))
        << TestSupport::LogLines().join('\n').toStdString();
    EXPECT_EQ(TestSupport::LogLines().count(ran), 1);
    EXPECT_EQ(editor.requests.size(), 1);
    EXPECT_TRUE(engine.Quit());
}

// Files dragged from another program onto a cell, as a user drags them: a small Qt drag source in
// a process of its own, pressed on and moved from outside with xdotool, drags two files over the
// palette's cell whose macro has a dragged-file trigger. The macro runs once per file, in order;
// the cell of a macro without the trigger refuses them.
TEST(X11EnginePalette, FilesDraggedOntoACellRunItsMacroOncePerFile)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    const QString folder = QDir::homePath() + QStringLiteral("/Dropped Files");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QStringList files{folder + QStringLiteral("/a report.txt"), folder + QStringLiteral("/b;$(true).txt")};
    for (const QString& file : files)
        ASSERT_TRUE(TestSupport::WriteFile(file, "text"));

    QVariantMap taker = PaletteMacro(QStringLiteral("Take Files"), 4);
    taker.insert(QStringLiteral("Triggers"),
                 QVariantList{QVariantMap{{QStringLiteral("MacroTriggerType"), QStringLiteral("DraggedFile")}}});
    taker.insert(QStringLiteral("Actions"),
                 QVariantList{QVariantMap{{QStringLiteral("MacroActionType"), QStringLiteral("Log")},
                                          {QStringLiteral("Text"), QStringLiteral("Dropped %TriggerValue%")}}});
    QVariantMap root = TestSupport::EngineMacroFileRoot(QStringLiteral("SAVE-PALETTE-DROP-X11")).toMap();
    QVariantList groups = root.value(QStringLiteral("MacroGroups")).toList();
    groups.append(QVariantMap{
        {QStringLiteral("Name"), kTitle},
        {QStringLiteral("UID"), kGroupUID},
        {QStringLiteral("Activate"), QStringLiteral("AlwaysWithPalette")},
        {QStringLiteral("Theme"), QVariantMap{{QStringLiteral("UseDefaultInstead"), false}, {QStringLiteral("Shrink"), false}}},
        {QStringLiteral("Macros"), QVariantList{PaletteMacro(QStringLiteral("Archive"), 1), taker}}});
    root.insert(QStringLiteral("MacroGroups"), groups);
    TestSupport::EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.root = root}, QStringLiteral("HExecuteActionListEntry Palette")));
    ASSERT_TRUE(engine.WaitUntilLaunched());
    uint32_t palette = 0;
    ASSERT_TRUE(RunMainLoopUntil([&] { return (palette = X11Prompt::ShownWindow(display, kTitle)) != 0; }, 15))
        << TestSupport::LogLines().join('\n').toStdString();
    QRect frame;
    ASSERT_TRUE(RunMainLoopUntil([&] { return (frame = WindowGeometry(display, palette)).height() > 0; }, 15));

    QProcess source;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    source.setProcessEnvironment(environment);
    source.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QString said;
    QObject::connect(&source, &QProcess::readyReadStandardOutput, [&] { said += QString::fromUtf8(source.readAllStandardOutput()); });
    source.start(QString::fromUtf8(QV_PALETTE_FILE_DRAG_SOURCE), files);
    const auto line = [&](const QString& prefix) -> QString {
        const qsizetype at = said.indexOf(prefix);
        return at < 0 ? QString() : said.mid(at, said.indexOf(u'\n', at) - at);
    };
    ASSERT_TRUE(RunMainLoopUntil([&] { return said.contains(u'\n') && !line(QStringLiteral("drag source at ")).isEmpty(); }, 20))
        << said.toStdString();
    const QStringList place = line(QStringLiteral("drag source at ")).split(u' ');
    ASSERT_EQ(place.size(), 7) << said.toStdString();
    const int gripX = place[3].toInt() + place[5].toInt() / 2, gripY = place[4].toInt() + place[6].toInt() / 2;
    const auto move = [&](int x, int y) {
        X11Prompt::Xdotool(display, {QStringLiteral("mousemove"), QString::number(x), QString::number(y)});
    };

    // Press on the source and move past the drag distance, then over the lowest cell ("Take
    // Files", sorted after "Archive"), once more there so the drag speaks to the palette, and
    // release.
    move(gripX, gripY);
    X11Prompt::Xdotool(display, {QStringLiteral("mousedown"), QStringLiteral("1")});
    move(gripX + 20, gripY + 20);
    ASSERT_TRUE(RunMainLoopUntil([&] { return said.contains(QStringLiteral("drag started")); }, 15)) << said.toStdString();
    // The palette lights the cell once it has heard where the drag is: only then is the drop
    // its own. The drag speaks to the window under the pointer from the next motion on.
    const QString lit = QStringLiteral("Drop highlight on cell 1 of ") + kTitle;
    move(frame.center().x(), frame.bottom() - 10);
    for (int nudge = 1; nudge <= 20 && !TestSupport::LogLines().contains(lit); ++nudge)
    {
        move(frame.center().x() + nudge % 2, frame.bottom() - 10);
        RunMainLoopUntil([&] { return TestSupport::LogLines().contains(lit); }, 1);
    }
    ASSERT_TRUE(TestSupport::LogLines().contains(lit)) << TestSupport::LogLines().join('\n').toStdString();
    X11Prompt::Xdotool(display, {QStringLiteral("mouseup"), QStringLiteral("1")});
    ASSERT_TRUE(RunMainLoopUntil([&] { return said.contains(QStringLiteral("drag ended ")); }, 15)) << said.toStdString();
    EXPECT_NE(line(QStringLiteral("drag ended ")), QStringLiteral("drag ended 0")) << "the palette took the drop";

    const QStringList expected{QStringLiteral("Log: Dropped ") + files[0], QStringLiteral("Log: Dropped ") + files[1]};
    ASSERT_TRUE(RunMainLoopUntil([&] { return TestSupport::LogLines().filter(QStringLiteral("Log: Dropped ")).size() >= 2; }, 15))
        << TestSupport::LogLines().join('\n').toStdString();
    EXPECT_EQ(TestSupport::LogLines().filter(QStringLiteral("Log: Dropped ")), expected);
    EXPECT_FALSE(TestSupport::LogLines().contains(QStringLiteral("Log: Archive")));
    source.terminate();
    source.waitForFinished(5000);
    EXPECT_TRUE(engine.Quit());
}
