// The engine's status item on a desktop with a status-notifier host (one of the test's own on
// the private bus): it registers, its menu warns of secure input while another client holds the
// keyboard, announces a new version, opens an installed application from its submenu, lists the
// status-menu macros by group with their pictures and marks, clicking one runs it, the cancel
// submenu lists a running macro and cancels it, Shift, Control and Option held while it opens
// cancel every running macro, the palette items show the active groups and turn the applications
// palette off, and Quit ends the engine. Another icon set chosen shows at once and animates for a
// moment.
#include <gtest/gtest.h>

#include <cstdlib>

#include <QDir>
#include <QFile>
#include <QSet>

#include <linux/input-event-codes.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include "Defines/QVPreferences.h"
#include "Macros/MacroMarks.h"
#include "StatusItem/StatusMenuIcon.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"
#include "EngineMacroFile.h"
#include "FakeStatusNotifierHost.h"
#include "LogTestSupport.h"
#include "PrivateXServer.h"
#include "RealRunSupport.h"
#include "StartEngine.h"
#include "TestSupport.h"

namespace
{
using TestSupport::FakeHostMenuItem;
using TestSupport::FakeStatusNotifierHost;
using TestSupport::LogLines;
using TestSupport::OutsideProgram;
using TestSupport::RunMainLoopUntil;

QVariantMap StatusMenuMacro(const QString& name, int serial, const QVariantList& actions)
{
    return {{QStringLiteral("Name"), name},
            {QStringLiteral("UID"), QStringLiteral("7D3C8D2F-0000-4000-8000-0000000F%1").arg(serial, 4, 10, QChar(u'0'))},
            {QStringLiteral("Triggers"), QVariantList{QVariantMap{{QStringLiteral("MacroTriggerType"), QStringLiteral("StatusMenu")}}}},
            {QStringLiteral("Actions"), actions}};
}

QVariantMap Log(const QString& text)
{
    return {{QStringLiteral("MacroActionType"), QStringLiteral("Log")}, {QStringLiteral("Text"), text}};
}

QVariant StatusMenuMacroFile()
{
    QVariantMap root = TestSupport::EngineMacroFileRoot(QStringLiteral("SAVE-STATUS-MENU")).toMap();
    QVariantList groups = root.value(QStringLiteral("MacroGroups")).toList();
    groups.append(QVariantMap{{QStringLiteral("Name"), QStringLiteral("01)Menu Tools")},
                              {QStringLiteral("UID"), QStringLiteral("7D3C8D2F-0000-4000-8000-0000000F1000")},
                              {QStringLiteral("Macros"),
                               QVariantList{StatusMenuMacro(QStringLiteral("Say & Log"), 1, {Log(QStringLiteral("Clicked from the menu"))})}}});
    groups.append(QVariantMap{{QStringLiteral("Name"), QStringLiteral("02)Long Ones")},
                              {QStringLiteral("UID"), QStringLiteral("7D3C8D2F-0000-4000-8000-0000000F2000")},
                              {QStringLiteral("Macros"),
                               QVariantList{StatusMenuMacro(QStringLiteral("Hold On"), 2,
                                                            {QVariantMap{{QStringLiteral("MacroActionType"), QStringLiteral("Pause")},
                                                                         {QStringLiteral("Time"), QStringLiteral("30")}},
                                                             Log(QStringLiteral("Hold finished"))})}}});
    root.insert(QStringLiteral("MacroGroups"), groups);
    return root;
}

// A client of the test at the keyboard: it holds the keyboard grab, as a screen locker or a
// password prompt does (secure entry as X11 has it), and holds keys down through XTest. It lets go
// of the grab when it goes.
class KeyboardHolder
{
public:
    explicit KeyboardHolder(const QString& display) : mConnection(xcb_connect(display.toUtf8().constData(), nullptr)) {}
    ~KeyboardHolder() { xcb_disconnect(mConnection); }
    KeyboardHolder(const KeyboardHolder&) = delete;
    KeyboardHolder& operator=(const KeyboardHolder&) = delete;
    bool Grab()
    {
        if (xcb_connection_has_error(mConnection))
            return false;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(mConnection)).data->root;
        xcb_grab_keyboard_reply_t* reply = xcb_grab_keyboard_reply(
            mConnection,
            xcb_grab_keyboard(mConnection, 0, root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr);
        const bool grabbed = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
        std::free(reply);
        return grabbed;
    }
    // Presses (true) or releases evdev keys in order; the server has them on return.
    void Keys(std::initializer_list<std::pair<uint8_t, bool>> keys)
    {
        for (const auto& [evdev, press] : keys)
            xcb_test_fake_input(mConnection, press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, uint8_t(evdev + 8),
                                XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        std::free(xcb_get_input_focus_reply(mConnection, xcb_get_input_focus(mConnection), nullptr));
    }
    void Release()
    {
        xcb_ungrab_keyboard(mConnection, XCB_CURRENT_TIME);
        // A round trip, so the server has let go on return.
        std::free(xcb_get_input_focus_reply(mConnection, xcb_get_input_focus(mConnection), nullptr));
    }

private:
    xcb_connection_t* mConnection;
};

// Whether a system tray has taken the screen's tray selection, as the toolkit looks for one.
bool TrayServes(const QString& display)
{
    xcb_connection_t* c = xcb_connect(display.toUtf8().constData(), nullptr);
    bool owned = false;
    if (!xcb_connection_has_error(c))
    {
        const char name[] = "_NET_SYSTEM_TRAY_S0";
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
        if (atom)
        {
            xcb_get_selection_owner_reply_t* owner =
                xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr);
            owned = owner && owner->owner != XCB_NONE;
            std::free(owner);
        }
        std::free(atom);
    }
    xcb_disconnect(c);
    return owned;
}

// The windows inside the tray's panel, as `xwininfo -tree` lists them (one line each).
QStringList TrayPanelWindows(const QString& display)
{
    const QStringList lines =
        TestSupport::RunOnDisplay(display, OutsideProgram("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")})
            .output.split(u'\n');
    QStringList inside;
    qsizetype panelIndent = -1;
    for (const QString& line : lines)
    {
        const qsizetype indent = line.size() - line.trimmed().size();
        if (panelIndent >= 0 && !line.trimmed().isEmpty() && indent <= panelIndent)
            break;
        if (panelIndent >= 0)
            inside << line.trimmed();
        else if (line.contains(QLatin1String("(\"panel\" \"trayer\")")))
            panelIndent = indent;
    }
    return inside;
}

// The shape of an icon (its coverage, whatever its colour): template frames are drawn in the
// panel's colour, so only their shape identifies them.
QImage Shape(const QImage& image)
{
    return image.convertToFormat(QImage::Format_ARGB32).convertToFormat(QImage::Format_Alpha8);
}

bool Logged(const QString& text, qsizetype from)
{
    return !LogLines().mid(from).filter(text).isEmpty();
}

TEST(EngineStatusMenu, APanelReadsTheMenuAndItsItemsAct)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    FakeStatusNotifierHost host;
    ASSERT_TRUE(host.IsServing());
    QVPreferences::Set(QVPreferences::kReportNewVersionID, QStringLiteral("11.2"));
    // Pictures beside the macros, and "Say & Log" marked.
    QVPreferences::SetBoolean(QVPreferences::kStatusMenuIncludeIconsID, true);
    ASSERT_TRUE(TestSupport::WriteFile(MacroMarks::FilePath(),
                                       *PlistToData(QVariantList{QStringLiteral("7D3C8D2F-0000-4000-8000-0000000F0001")})));
    // An installed application of the user's own, which leaves a file behind when opened.
    const QString opened = TestSupport::TestRoot() + QStringLiteral("/opened-from-the-status-menu");
    const QString applicationsFolder = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications");
    QDir().mkpath(applicationsFolder);
    ASSERT_TRUE(TestSupport::WriteFile(applicationsFolder + QStringLiteral("/qv-status-probe.desktop"),
                                       QStringLiteral("[Desktop Entry]\nType=Application\nName=Status Probe\n"
                                                      "Exec=/bin/sh -c \"echo opened > %1\"\n").arg(opened).toUtf8()));
    const qsizetype before = LogLines().size();
    TestSupport::EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.root = StatusMenuMacroFile()},
                                              QStringLiteral("HExecuteActionListEntry ApplicationsPalette")));
    ASSERT_TRUE(engine.WaitUntilLaunched());
    ASSERT_TRUE(RunMainLoopUntil([&] { return host.Item().has_value(); }, 20));

    // The user had no icon set: the engine unpacked the one it ships and rests on its frame 0.
    const QString shipped = QDir(StatusMenuIcon::SetsFolder()).filePath(StatusMenuIcon::DefaultSetName());
    const QImage resting = Shape(QImage(shipped + QStringLiteral("/StatusItemTemplate.png")));
    ASSERT_FALSE(resting.isNull()) << shipped.toStdString();
    ASSERT_TRUE(QFileInfo::exists(shipped + QStringLiteral("/StatusItem8Template.png")));
    const auto shownShape = [&]() -> QImage
    {
        const std::optional<QImage> icon = host.IconPixmap();
        return icon && icon->size() == resting.size() ? Shape(*icon) : QImage();
    };
    EXPECT_TRUE(RunMainLoopUntil([&] { return shownShape() == resting; }, 15));

    // Secure input on: another client holds the keyboard (X11 names no holder, so neither does the
    // item's title).
    KeyboardHolder holder(engine.Display());
    ASSERT_TRUE(holder.Grab());
    std::optional<FakeHostMenuItem> menu = host.OpenMenu();
    holder.Release();
    ASSERT_TRUE(menu);
    const FakeHostMenuItem* secureInput = FakeStatusNotifierHost::Find(*menu, QStringLiteral("Secure Input Is On…"));
    ASSERT_TRUE(secureInput);
    EXPECT_TRUE(secureInput->visible);
    const FakeHostMenuItem* translocated =
        FakeStatusNotifierHost::Find(*menu, QStringLiteral("Quavrel Runs from a Read-Only Copy…"));
    ASSERT_TRUE(translocated);
    EXPECT_FALSE(translocated->visible);
    const FakeHostMenuItem* newVersion = FakeStatusNotifierHost::Find(*menu, QStringLiteral("Quavrel 11.2 Is Available…"));
    ASSERT_TRUE(newVersion);
    EXPECT_TRUE(newVersion->visible);
    QVPreferences::Remove(QVPreferences::kReportNewVersionID);

    // The installed applications' submenu lists ours; choosing it opens it.
    const FakeHostMenuItem* installed = FakeStatusNotifierHost::Find(*menu, QStringLiteral("Applications"));
    ASSERT_TRUE(installed);
    const std::optional<FakeHostMenuItem> installedMenu = host.OpenMenu(installed->id);
    ASSERT_TRUE(installedMenu);
    const FakeHostMenuItem* probe = FakeStatusNotifierHost::Find(*installedMenu, QStringLiteral("Status Probe"));
    ASSERT_TRUE(probe);
    ASSERT_TRUE(host.Click(probe->id));
    EXPECT_TRUE(RunMainLoopUntil([&] { return QFile::exists(opened); }, 15));
    // By group: the group titles without their sort prefix, the "&" shown as itself.
    ASSERT_TRUE(FakeStatusNotifierHost::Find(*menu, QStringLiteral("Menu Tools")));
    ASSERT_TRUE(FakeStatusNotifierHost::Find(*menu, QStringLiteral("Long Ones")));
    const FakeHostMenuItem* say = FakeStatusNotifierHost::Find(*menu, QStringLiteral("Say & Log"));
    ASSERT_TRUE(say);
    EXPECT_TRUE(say->hasIcon);
    EXPECT_TRUE(say->checked);
    const FakeHostMenuItem* holdItem = FakeStatusNotifierHost::Find(*menu, QStringLiteral("Hold On"));
    ASSERT_TRUE(holdItem);
    EXPECT_TRUE(holdItem->hasIcon);
    EXPECT_FALSE(holdItem->checked);
    ASSERT_TRUE(host.Click(say->id));
    EXPECT_TRUE(RunMainLoopUntil([&] { return Logged(QStringLiteral("Clicked from the menu"), before); }, 15));

    // A long macro runs; the cancel submenu lists it and cancels it. The keyboard is free again,
    // and the warning has gone.
    menu = host.OpenMenu();
    ASSERT_TRUE(menu);
    secureInput = FakeStatusNotifierHost::Find(*menu, QStringLiteral("Secure Input Is On…"));
    ASSERT_TRUE(secureInput);
    EXPECT_FALSE(secureInput->visible);
    const FakeHostMenuItem* hold = FakeStatusNotifierHost::Find(*menu, QStringLiteral("Hold On"));
    ASSERT_TRUE(hold);
    ASSERT_TRUE(host.Click(hold->id));
    // While it runs, the icon turns through the set's other frames.
    EXPECT_TRUE(RunMainLoopUntil(
        [&]
        {
            const QImage shown = shownShape();
            return !shown.isNull() && shown != resting;
        },
        15));
    const FakeHostMenuItem* cancel = FakeStatusNotifierHost::Find(*menu, QStringLiteral("Cancel a Macro"));
    ASSERT_TRUE(cancel);
    const int cancelID = cancel->id;
    const FakeHostMenuItem* running = nullptr;
    std::optional<FakeHostMenuItem> cancelMenu;
    ASSERT_TRUE(RunMainLoopUntil(
        [&]
        {
            cancelMenu = host.OpenMenu(cancelID);
            running = cancelMenu ? FakeStatusNotifierHost::Find(*cancelMenu, QStringLiteral("Hold On")) : nullptr;
            return running != nullptr;
        },
        15));
    ASSERT_TRUE(host.Click(running->id));
    ASSERT_TRUE(RunMainLoopUntil(
        [&]
        {
            cancelMenu = host.OpenMenu(cancelID);
            return cancelMenu && !FakeStatusNotifierHost::Find(*cancelMenu, QStringLiteral("Hold On"));
        },
        15));
    EXPECT_FALSE(Logged(QStringLiteral("Hold finished"), before));
    // Nothing runs: the icon rests again.
    EXPECT_TRUE(RunMainLoopUntil([&] { return shownShape() == resting; }, 15));

    // Shift, Control and Option held as the menu opens cancel every running macro before it shows
    // (the desktop's Super key is the Control key).
    menu = host.OpenMenu();
    ASSERT_TRUE(menu);
    hold = FakeStatusNotifierHost::Find(*menu, QStringLiteral("Hold On"));
    ASSERT_TRUE(hold);
    ASSERT_TRUE(host.Click(hold->id));
    ASSERT_TRUE(RunMainLoopUntil(
        [&]
        {
            cancelMenu = host.OpenMenu(cancelID);
            return cancelMenu && FakeStatusNotifierHost::Find(*cancelMenu, QStringLiteral("Hold On"));
        },
        15));
    holder.Keys({{KEY_LEFTSHIFT, true}, {KEY_LEFTMETA, true}, {KEY_LEFTALT, true}});
    menu = host.OpenMenu();
    holder.Keys({{KEY_LEFTALT, false}, {KEY_LEFTMETA, false}, {KEY_LEFTSHIFT, false}});
    ASSERT_TRUE(menu);
    EXPECT_TRUE(RunMainLoopUntil(
        [&]
        {
            cancelMenu = host.OpenMenu(cancelID);
            return cancelMenu && !FakeStatusNotifierHost::Find(*cancelMenu, QStringLiteral("Hold On"));
        },
        15));
    EXPECT_FALSE(Logged(QStringLiteral("Hold finished"), before));

    // The active-groups palette: the menu offers Show, and Hide once it is open.
    menu = host.OpenMenu();
    ASSERT_TRUE(menu);
    const FakeHostMenuItem* showGroups = FakeStatusNotifierHost::Find(*menu, QStringLiteral("Show Active Macro Groups"));
    const FakeHostMenuItem* hideGroups = FakeStatusNotifierHost::Find(*menu, QStringLiteral("Hide Active Macro Groups"));
    ASSERT_TRUE(showGroups && hideGroups);
    EXPECT_TRUE(showGroups->visible);
    EXPECT_FALSE(hideGroups->visible);
    ASSERT_TRUE(host.Click(showGroups->id));
    ASSERT_TRUE(RunMainLoopUntil(
        [&]
        {
            menu = host.OpenMenu();
            const FakeHostMenuItem* hide =
                menu ? FakeStatusNotifierHost::Find(*menu, QStringLiteral("Hide Active Macro Groups")) : nullptr;
            return hide && hide->visible;
        },
        15));
    // The applications palette's toggle turns it off from the menu.
    const FakeHostMenuItem* applications = FakeStatusNotifierHost::Find(*menu, QStringLiteral("Applications Palette"));
    ASSERT_TRUE(applications);
    ASSERT_TRUE(host.Click(applications->id));
    EXPECT_TRUE(RunMainLoopUntil(
        [&] { return Logged(QStringLiteral("State Menu changed Applications Palette to 0"), before); }, 15));

    // Quit from the menu ends the engine.
    menu = host.OpenMenu();
    ASSERT_TRUE(menu);
    const FakeHostMenuItem* quit = FakeStatusNotifierHost::Find(*menu, QStringLiteral("Quit Quavrel Engine"));
    ASSERT_TRUE(quit);
    host.Click(quit->id);
    EXPECT_TRUE(engine.Process().waitForFinished(20000));
}

// The user chooses another set, as the editor's preference does (it offers the sets, which installs
// the shipped ones, stores the choice and tells the engine): the item shows that set's frames
// turning for the moment the engine animates a new set, then rests on its frame 0, in its colours.
TEST(EngineStatusMenu, AnotherChosenSetShowsAndTurnsForAMoment)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    FakeStatusNotifierHost host;
    ASSERT_TRUE(host.IsServing());
    TestSupport::EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.root = StatusMenuMacroFile()}));
    ASSERT_TRUE(engine.WaitUntilLaunched());
    ASSERT_TRUE(RunMainLoopUntil([&] { return host.Item().has_value(); }, 20));
    const auto shown = [&]() -> QImage
    {
        const std::optional<QImage> icon = host.IconPixmap();
        return icon ? icon->convertToFormat(QImage::Format_ARGB32) : QImage();
    };
    // The default set at rest once the launch's own pause is over.
    const std::vector<StatusMenuIconFrame> defaults =
        StatusMenuIcon::FramesInFolder(QDir(StatusMenuIcon::SetsFolder()).filePath(StatusMenuIcon::DefaultSetName()));
    ASSERT_FALSE(defaults.empty());
    ASSERT_TRUE(RunMainLoopUntil([&] { return Shape(shown()) == Shape(defaults[0].image); }, 20));

    const QString chosen = QStringLiteral("Orbit Louder");
    bool offered = false;
    for (const StatusMenuIconOptionEntry& entry : StatusMenuIcon::Options())
        offered = offered || entry.name == chosen;
    ASSERT_TRUE(offered);
    const std::vector<StatusMenuIconFrame> frames =
        StatusMenuIcon::FramesInFolder(QDir(StatusMenuIcon::SetsFolder()).filePath(chosen));
    ASSERT_GE(frames.size(), 4u);
    ASSERT_FALSE(frames[0].isTemplate);
    ASSERT_NE(Shape(frames[0].image), Shape(defaults[0].image));
    QVPreferences::Set(QVPreferences::kStatusMenuIconID, chosen);
    XNotificationCenter::PostNotification(QStringLiteral("QV_StatusMenuIconChanged"));

    // Turning: the set's own animation frames, more than one of them (those that differ from its
    // resting frame, so that a frame seen is surely a step of the animation).
    QSet<size_t> seen;
    EXPECT_TRUE(RunMainLoopUntil(
        [&]
        {
            const QImage now = Shape(shown());
            for (size_t i = 1; i < frames.size(); ++i)
                if (now == Shape(frames[i].image) && now != Shape(frames[0].image))
                    seen.insert(i);
            return seen.size() >= 2;
        },
        15))
        << seen.size();
    // Then at rest on the new set's frame 0, drawn in its own colours: the moon is amber.
    EXPECT_TRUE(RunMainLoopUntil([&] { return Shape(shown()) == Shape(frames[0].image); }, 15));
    const QImage resting = shown();
    ASSERT_EQ(resting.size(), frames[0].image.size());
    const QColor moon = resting.pixelColor(8, 2);
    EXPECT_GT(moon.alpha(), 200);
    EXPECT_GT(moon.red(), moon.blue() + 80) << moon.name().toStdString();
    EXPECT_EQ(QVPreferences::Get(QVPreferences::kStatusMenuIconID), chosen);
    EXPECT_TRUE(engine.Quit());
}

// Where no status-notifier host runs but an XEmbed tray does, the item embeds in the tray.
TEST(EngineStatusMenu, WithoutAHostTheIconEmbedsInTheSystemTray)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    QProcess tray;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    tray.setProcessEnvironment(environment);
    tray.start(OutsideProgram("trayer"), {QStringLiteral("--edge"), QStringLiteral("top"),
                                          QStringLiteral("--widthtype"), QStringLiteral("request")});
    ASSERT_TRUE(tray.waitForStarted());
    ASSERT_TRUE(RunMainLoopUntil([&] { return TrayServes(display); }, 20));
    EXPECT_TRUE(TrayPanelWindows(display).filter(QLatin1String("(\"quavrel-engine\"")).isEmpty());

    const qsizetype before = LogLines().size();
    TestSupport::EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.root = StatusMenuMacroFile()}));
    ASSERT_TRUE(engine.WaitUntilLaunched());
    QStringList embedded;
    EXPECT_TRUE(RunMainLoopUntil(
        [&]
        {
            embedded = TrayPanelWindows(display).filter(QLatin1String("(\"quavrel-engine\""));
            return !embedded.isEmpty();
        },
        20))
        << TestSupport::RunOnDisplay(display, OutsideProgram("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")})
               .output.toStdString();
    EXPECT_FALSE(Logged(QStringLiteral("The status menu is not available on this system"), before));
    EXPECT_TRUE(engine.Quit());
    tray.terminate();
    tray.waitForFinished(5000);
}

} // namespace
