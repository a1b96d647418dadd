// The engine's three standing palettes on a private X server with openbox, beside two copies of
// the Qt test program: a group's palette, the global palette of macros with palette triggers,
// and the applications palette, which also lists a GTK program and switches to it. Read as any
// other client reads them: xwininfo for what is mapped and where, xprop for their kind, xdotool
// clicks on their cells, the log for the macros run, the bus for the visibility message and the
// reload, the preference file for what quitting keeps.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "AccessibleTestApplication.h"
#include "Defines/QVPreferences.h"
#include "Engine/EngineMacroFile.h"
#include "HIFramework/QVWindowExtensions.h"
#include "LogTestSupport.h"
#include "PrivateXServer.h"
#include "StartEngine.h"
#include "TestSupport.h"
#include "X11PromptTestSupport.h"
#include "X11TestClient.h"
#include "XCAF/XNotificationCenter.h"

using TestSupport::AccessibleTestApplication;
using TestSupport::RunMainLoopUntil;

namespace
{
const QString kGroupTitle = QStringLiteral("Tools Palette");

QVariantMap LoggingMacro(const QString& name, int serial, const QVariantList& triggers = {})
{
    return {{QStringLiteral("Name"), name},
            {QStringLiteral("UID"), QStringLiteral("7D3C0000-0000-4000-8000-0000000000%1").arg(serial, 2, 10, QChar(u'0'))},
            {QStringLiteral("Triggers"), triggers},
            {QStringLiteral("Actions"),
             QVariantList{QVariantMap{{QStringLiteral("MacroActionType"), QStringLiteral("Log")},
                                      {QStringLiteral("Text"), name}}}}};
}

QVariantMap PaletteFile()
{
    QVariantMap root = TestSupport::EngineMacroFileRoot(QStringLiteral("SAVE-ALL-PALETTES-X11")).toMap();
    QVariantList groups = root.value(QStringLiteral("MacroGroups")).toList();
    const QVariantMap steady{{QStringLiteral("UseDefaultInstead"), false}, {QStringLiteral("Shrink"), false}};
    groups.append(QVariantMap{{QStringLiteral("Name"), kGroupTitle},
                              {QStringLiteral("UID"), QStringLiteral("7D3C0000-0000-4000-8000-00000000AA01")},
                              {QStringLiteral("Activate"), QStringLiteral("AlwaysWithPalette")},
                              {QStringLiteral("Theme"), steady},
                              {QStringLiteral("Macros"), QVariantList{LoggingMacro(QStringLiteral("Archive"), 1)}}});
    groups.append(QVariantMap{
        {QStringLiteral("Name"), QStringLiteral("Pinned Macros")},
        {QStringLiteral("UID"), QStringLiteral("7D3C0000-0000-4000-8000-00000000AA02")},
        {QStringLiteral("Macros"),
         QVariantList{LoggingMacro(QStringLiteral("Pinned"), 2,
                                   {QVariantMap{{QStringLiteral("MacroTriggerType"), QStringLiteral("MacroPalette")}}})}}});
    root.insert(QStringLiteral("MacroGroups"), groups);
    return root;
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

uint32_t WaitForShown(const QString& display, const QString& title)
{
    uint32_t window = 0;
    RunMainLoopUntil([&] { return (window = X11Prompt::ShownWindow(display, title)) != 0; }, 20);
    return window;
}

// Clicks just above the bottom edge of the window, in the middle: its lowest cell.
void ClickLowestCell(const QString& display, uint32_t window)
{
    const QRect frame = WindowGeometry(display, window);
    X11Prompt::Xdotool(display, {QStringLiteral("mousemove"), QString::number(frame.center().x()),
                                 QString::number(frame.bottom() - 10)});
    X11Prompt::Xdotool(display, {QStringLiteral("click"), QStringLiteral("1")});
}
// The depth of the window as another client reads it (xwininfo); 0 when unknown.
int WindowDepth(const QString& display, uint32_t window)
{
    const QString info = X11Prompt::Tool(display, TestSupport::OutsideProgram("xwininfo"),
                                         {QStringLiteral("-id"), QString::number(window)});
    const auto match = QRegularExpression(QStringLiteral("Depth:\\s+(\\d+)")).match(info);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}
} // namespace

// Two copies of the Qt test program: the palette brings either to the front.
TEST(X11EngineAllPalettes, GroupGlobalAndApplicationsPalettesShowRunAndSurviveAReload)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    AccessibleTestApplication first(display, {QStringLiteral("--window-title"), QStringLiteral("First Program")});
    AccessibleTestApplication second(display, {QStringLiteral("--window-title"), QStringLiteral("Second Program")});
    ASSERT_TRUE(first.WaitUntilReady());
    ASSERT_TRUE(second.WaitUntilReady());

    // Apart on the 1920 × 1080 screen (bottom-up frames), so that each click lands on one.
    QVPreferences::PreferenceID groupPlace;
    QVPreferences::GetUIDLocationPreferenceID(&groupPlace, QStringLiteral("7D3C0000-0000-4000-8000-00000000AA01"));
    QVPreferences::Set(groupPlace, qvr::StoredPositionFromFrame(QRectF(100, 500, 150, 100), 1080));
    QVPreferences::Set(QVPreferences::kmacroPalette_LocationID, qvr::StoredPositionFromFrame(QRectF(700, 500, 150, 100), 1080));

    TestSupport::EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.root = PaletteFile()},
                                              QStringLiteral("HExecuteActionListEntry ApplicationsPalette Palette")));
    ASSERT_TRUE(engine.WaitUntilLaunched());

    const uint32_t group = WaitForShown(display, kGroupTitle);
    const uint32_t global = WaitForShown(display, QStringLiteral("Quavrel"));
    const uint32_t applications = WaitForShown(display, QStringLiteral("Applications"));
    ASSERT_TRUE(group && global && applications) << TestSupport::LogLines().join('\n').toStdString();
    for (const uint32_t window : {group, global, applications})
    {
        QString properties;
        EXPECT_TRUE(RunMainLoopUntil(
            [&] {
                properties = X11Prompt::Tool(display, TestSupport::OutsideProgram("xprop"),
                                             {QStringLiteral("-id"), QString::number(window)});
                return properties.contains(QLatin1String("_NET_WM_STATE_ABOVE"));
            },
            15))
            << properties.toStdString();
        EXPECT_TRUE(properties.contains(QLatin1String("_NET_WM_WINDOW_TYPE_UTILITY"))) << properties.toStdString();
    }

    // Clicks on the cells run their macros.
    ClickLowestCell(display, group);
    EXPECT_TRUE(X11Prompt::Logged(QStringLiteral("Log: Archive")));
    // The global palette rests as its icon; the pointer on it expands it to its list, and the
    // end of the expansion saves its place at the new size.
    const QRect icon = WindowGeometry(display, global);
    X11Prompt::Xdotool(display, {QStringLiteral("mousemove"), QString::number(icon.center().x()),
                                 QString::number(icon.center().y())});
    QRect expanded;
    EXPECT_TRUE(RunMainLoopUntil(
        [&] {
            expanded = WindowGeometry(display, global);
            return expanded.width() > icon.width() &&
                   qvr::WindowPositionFromPref(QVPreferences::kmacroPalette_LocationID).size() == QSizeF(expanded.size());
        },
        15))
        << "icon " << icon.width() << "x" << icon.height() << ", now " << expanded.width() << "x" << expanded.height();
    ClickLowestCell(display, global);
    EXPECT_TRUE(X11Prompt::Logged(QStringLiteral("Log: Pinned")));

    // The applications palette lists the two programs, one cell each in one column, and the
    // test's own window once it has one (its program sorts after both). A click on either
    // program's cell brings it to the front, and the two cells are the two programs.
    const uint32_t firstWindow = X11Prompt::ShownWindow(display, QStringLiteral("First Program"));
    const uint32_t secondWindow = X11Prompt::ShownWindow(display, QStringLiteral("Second Program"));
    ASSERT_TRUE(firstWindow && secondWindow);
    const int twoCells = WindowGeometry(display, applications).height();
    X11TestClient client(display);
    ASSERT_TRUE(client.Ok());
    const xcb_window_t notes = client.MakeWindow(QRect(300, 700, 300, 200), 0);
    client.SetTitle(notes, QStringLiteral("Notes"));
    client.Activate(notes);
    ASSERT_TRUE(RunMainLoopUntil([&] { return X11Prompt::ActiveWindow(display) == notes; }, 10));
    QRect apps;
    ASSERT_TRUE(RunMainLoopUntil([&] { return (apps = WindowGeometry(display, applications)).height() > twoCells; }, 15));
    const int cell = apps.height() - twoCells;
    // Cell `k` counted from the lowest, which sits just above the bottom margin.
    const auto clickApps = [&](int k) {
        X11Prompt::Xdotool(display, {QStringLiteral("mousemove"), QString::number(apps.center().x()),
                                     QString::number(apps.bottom() - 8 - cell / 2 - k * cell)});
        X11Prompt::Xdotool(display, {QStringLiteral("click"), QStringLiteral("1")});
    };
    uint32_t upper = 0;
    clickApps(2);
    EXPECT_TRUE(RunMainLoopUntil(
        [&] {
            upper = X11Prompt::ActiveWindow(display);
            return upper == firstWindow || upper == secondWindow;
        },
        15))
        << "active " << upper;
    clickApps(1);
    const uint32_t lower = upper == firstWindow ? secondWindow : firstWindow;
    EXPECT_TRUE(RunMainLoopUntil([&] { return X11Prompt::ActiveWindow(display) == lower; }, 15));

    // The visibility message from elsewhere hides and shows the applications palette.
    XNotificationCenter::PostNotification(QStringLiteral("QV_ShowApplicationsPaletteChanged"),
                                          QVariantMap{{QStringLiteral("Show"), false}, {QStringLiteral("From"), QStringLiteral("StatusMenu")}});
    EXPECT_TRUE(RunMainLoopUntil([&] { return X11Prompt::ShownWindow(display, QStringLiteral("Applications")) == 0; }, 15));
    // Senders keep the preference themselves, as the status menu and the action do.
    QVPreferences::SetBoolean(QVPreferences::kShowApplicationsPaletteID, true);
    XNotificationCenter::PostNotification(QStringLiteral("QV_ShowApplicationsPaletteChanged"),
                                          QVariantMap{{QStringLiteral("Show"), true}, {QStringLiteral("From"), QStringLiteral("StatusMenu")}});
    EXPECT_NE(WaitForShown(display, QStringLiteral("Applications")), 0u);

    // A reload keeps the group's palette window itself.
    const qsizetype reloads = X11Prompt::LogLinesWith(QStringLiteral("Reusing the palette of ") + kGroupTitle);
    XNotificationCenter::PostNotification(QStringLiteral("QV_LoadMacroFiles"));
    EXPECT_TRUE(X11Prompt::Logged(QStringLiteral("Reusing the palette of ") + kGroupTitle, reloads + 1));
    ASSERT_TRUE(TestSupport::EngineRoundTrip());
    EXPECT_EQ(WaitForShown(display, kGroupTitle), group);

    // Quitting with the applications palette open leaves it on for the next start.
    EXPECT_TRUE(engine.Quit());
    EXPECT_TRUE(QVPreferences::Get(QVPreferences::kShowApplicationsPaletteID));
    const QStringList lines = TestSupport::LogLines();
    EXPECT_TRUE(lines.filter(QStringLiteral("Assertion Failed")).isEmpty())
        << lines.filter(QStringLiteral("Assertion Failed")).join('\n').toStdString();
}


// The applications palette beside a Qt program and a GTK program: the GTK program gets its own
// cell once it shows its window, and clicks on the two cells bring each program to the front.
TEST(X11EngineAllPalettes, TheApplicationsPaletteListsAndSwitchesToAGtkProgram)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_REQUIRE_GTK_TEST_PROGRAM();
    QV_PRIVATE_X_SERVER(display, true);
    AccessibleTestApplication qt(display, {QStringLiteral("--window-title"), QStringLiteral("Qt Program")});
    ASSERT_TRUE(qt.WaitUntilReady());
    TestSupport::EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.root = TestSupport::EngineMacroFileRoot(QStringLiteral("SAVE-GTK-APPS-X11"))},
                                              QStringLiteral("HExecuteActionListEntry ApplicationsPalette")));
    ASSERT_TRUE(engine.WaitUntilLaunched());
    const uint32_t applications = WaitForShown(display, QStringLiteral("Applications"));
    ASSERT_NE(applications, 0u) << TestSupport::LogLines().join('\n').toStdString();
    QRect oneCell;
    ASSERT_TRUE(RunMainLoopUntil([&] { return (oneCell = WindowGeometry(display, applications)).height() > 0; }, 15));

    AccessibleTestApplication gtk(display, {QStringLiteral("--window-title"), QStringLiteral("GTK Program")},
                                  TestSupport::AccessibleToolkit::Gtk);
    ASSERT_TRUE(gtk.WaitUntilReady());
    const uint32_t qtWindow = X11Prompt::ShownWindow(display, QStringLiteral("Qt Program"));
    const uint32_t gtkWindow = X11Prompt::ShownWindow(display, QStringLiteral("GTK Program"));
    ASSERT_TRUE(qtWindow && gtkWindow);
    QRect apps;
    ASSERT_TRUE(RunMainLoopUntil([&] { return (apps = WindowGeometry(display, applications)).height() > oneCell.height(); }, 15))
        << "the GTK program got no cell";
    const int cell = apps.height() - oneCell.height();
    const auto clickApps = [&](int k) {
        X11Prompt::Xdotool(display, {QStringLiteral("mousemove"), QString::number(apps.center().x()),
                                     QString::number(apps.bottom() - 8 - cell / 2 - k * cell)});
        X11Prompt::Xdotool(display, {QStringLiteral("click"), QStringLiteral("1")});
    };
    // The two cells, whichever order the names give them, are the two programs: the lowest one's
    // program comes (or stays) in front, then each click switches to the other.
    clickApps(0);
    uint32_t lowest = 0;
    ASSERT_TRUE(RunMainLoopUntil(
        [&] {
            lowest = X11Prompt::ActiveWindow(display);
            return lowest == qtWindow || lowest == gtkWindow;
        },
        15));
    const uint32_t other = lowest == qtWindow ? gtkWindow : qtWindow;
    clickApps(1);
    EXPECT_TRUE(RunMainLoopUntil([&] { return X11Prompt::ActiveWindow(display) == other; }, 15))
        << "active " << X11Prompt::ActiveWindow(display);
    clickApps(0);
    EXPECT_TRUE(RunMainLoopUntil([&] { return X11Prompt::ActiveWindow(display) == lowest; }, 15));
    EXPECT_TRUE(engine.Quit());
}

// A clear window shows its colours over black where no compositing manager runs: the palettes
// are then drawn opaque over black in an ordinary 24-bit window, and are clear 32-bit windows
// only while some client owns _NET_WM_CM_S0 (as a compositing manager does). The global palette,
// made once, takes the form of the moment at each showing (F6 toggles it); its rounded corner is
// black either way.
TEST(X11EngineAllPalettes, PalettesAreClearOnlyUnderACompositingManager)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    X11TestClient manager(display);
    ASSERT_TRUE(manager.Ok());
    const xcb_window_t owner = manager.MakeWindow(QRect(0, 0, 1, 1), 0, 0, false);
    const xcb_atom_t selection = manager.Atom("_NET_WM_CM_S0");

    QVariantMap root = PaletteFile();
    QVariantList groups = root.value(QStringLiteral("MacroGroups")).toList();
    const QVariantMap f6{{QStringLiteral("MacroTriggerType"), QStringLiteral("HotKey")},
                         {QStringLiteral("KeyCode"), qint64(97)},
                         {QStringLiteral("Modifiers"), qint64(0)},
                         {QStringLiteral("FireType"), QStringLiteral("Pressed")}};
    groups.append(QVariantMap{
        {QStringLiteral("Name"), QStringLiteral("Palette Keys")},
        {QStringLiteral("UID"), QStringLiteral("7D3C0000-0000-4000-8000-00000000AA03")},
        {QStringLiteral("Macros"),
         QVariantList{QVariantMap{{QStringLiteral("Name"), QStringLiteral("Toggle the palette")},
                                  {QStringLiteral("UID"), QStringLiteral("7D3C0000-0000-4000-8000-000000000003")},
                                  {QStringLiteral("Triggers"), QVariantList{f6}},
                                  {QStringLiteral("Actions"),
                                   QVariantList{QVariantMap{{QStringLiteral("MacroActionType"), QStringLiteral("SystemAction")},
                                                            {QStringLiteral("SystemAction"),
                                                             QStringLiteral("ToggleMacroPalette")}}}}}}}});
    root.insert(QStringLiteral("MacroGroups"), groups);
    TestSupport::EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.root = root}, QStringLiteral("Palette")));
    ASSERT_TRUE(engine.WaitUntilLaunched());
    const uint32_t group = WaitForShown(display, kGroupTitle);
    ASSERT_TRUE(group) << TestSupport::LogLines().join('\n').toStdString();
    EXPECT_EQ(WindowDepth(display, group), 24) << "a group palette made without a compositing manager";

    struct Case
    {
        const char* name;
        bool composited;
        int depth;
    } cases[] = {
        {"made without a compositing manager: opaque over black", false, 24},
        {"one came: clear", true, 32},
        {"it went: opaque over black again", false, 24},
    };
    bool first = true;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        xcb_set_selection_owner(manager.Raw(), c.composited ? owner : XCB_NONE, selection, XCB_CURRENT_TIME);
        manager.Sync();
        if (!first)
        {
            X11Prompt::Xdotool(display, {QStringLiteral("key"), QStringLiteral("F6")});
            ASSERT_TRUE(RunMainLoopUntil([&] { return X11Prompt::ShownWindow(display, QStringLiteral("Quavrel")) == 0; }, 15))
                << TestSupport::LogLines().join('\n').toStdString();
            X11Prompt::Xdotool(display, {QStringLiteral("key"), QStringLiteral("F6")});
        }
        first = false;
        const uint32_t global = WaitForShown(display, QStringLiteral("Quavrel"));
        ASSERT_TRUE(global) << TestSupport::LogLines().join('\n').toStdString();
        EXPECT_EQ(WindowDepth(display, global), c.depth);
        const QRect frame = WindowGeometry(display, global);
        // Drawn once its middle is no longer black.
        EXPECT_TRUE(RunMainLoopUntil([&] { return manager.RootPixel(frame.x() + frame.width() / 2, frame.y() + frame.height() / 2) != 0; }, 15));
        EXPECT_EQ(manager.RootPixel(frame.x(), frame.y()), 0u) << "the rounded corner";
    }
    xcb_set_selection_owner(manager.Raw(), XCB_NONE, selection, XCB_CURRENT_TIME);
    manager.Sync();
    EXPECT_TRUE(engine.Quit());
}
