// The engine program on a private X server, started on a macro file python3's plistlib wrote, runs
// every system action, a network location switch and hardware keys in each press style. What
// they did is read from outside: the call logs of dbusmock's logind and NetworkManager on a
// private system bus (checked first to be the bus the engine is given), the X server's own
// screen-saver state (MIT-SCREEN-SAVER QueryInfo, as another client asks it; the server has no
// DPMS, so display sleep blanks through the screen saver), and the key logs of xev, a Qt program
// and a GTK program, each in turn the focused window.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>

#include <xcb/screensaver.h>

#include "AccessibleTestApplication.h"
#include "LogTestSupport.h"
#include "OutsidePrograms.h"
#include "PrivateSystemBus.h"
#include "PrivateXServer.h"
#include "StartEngine.h"
#include "TestSupport.h"
#include "X11TestClient.h"
#include "XCAF/XNotificationCenter.h"

using TestSupport::EngineMacroRuns;
using TestSupport::EngineOnX11;
using TestSupport::OutsideProgram;
using TestSupport::RunMainLoopUntil;

namespace
{
const QString kLogind = QStringLiteral("org.freedesktop.login1");
const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");
const QString kNetworkManager = QStringLiteral("org.freedesktop.NetworkManager");
const QString kNetworkManagerPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString kMock = QStringLiteral("org.freedesktop.DBus.Mock");

QString UIDInX11EngineSystemActions(int n)
{
    return QStringLiteral("5A1E4C00-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

::testing::AssertionResult RunMacroInX11EngineSystemActions(EngineMacroRuns& runs, int n, const QString& name)
{
    const QString line = QStringLiteral("Log: %1 done").arg(name);
    const qsizetype had = TestSupport::LogLines().count(line);
    const int started = runs.Count(name);
    XNotificationCenter::PostNotification(QStringLiteral("QV_ExecuteMacro"),
                                          QVariantMap{{QStringLiteral("UID"), UIDInX11EngineSystemActions(n)}});
    if (auto ran = runs.WaitFor(name, started + 1); !ran)
        return ran;
    if (RunMainLoopUntil([&] { return TestSupport::LogLines().count(line) > had; }, 20))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << name.toStdString() << " did not log " << line.toStdString() << ":\n"
                                         << TestSupport::LogLines().join('\n').toStdString();
}

// Whether the server's screen saver is on, as any client asks it.
std::optional<bool> ScreenSaverOn(X11TestClient& client)
{
    xcb_connection_t* c = client.Raw();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_screensaver_query_info_reply_t* info =
        xcb_screensaver_query_info_reply(c, xcb_screensaver_query_info(c, screen->root), nullptr);
    if (!info)
        return std::nullopt;
    const bool on = info->state == XCB_SCREENSAVER_STATE_ON;
    std::free(info);
    return on;
}

// xev on one window: its key presses and releases, one a line ("KeyPress Shift_L").
class KeyWatcher
{
public:
    KeyWatcher(const QString& display, xcb_window_t window)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display);
        mXev.setProcessEnvironment(environment);
        mXev.start(OutsideProgram("stdbuf"),
                   {"-oL", OutsideProgram("xev"), "-id", QString::number(window), "-event", "keyboard"});
    }
    ~KeyWatcher()
    {
        mXev.kill();
        mXev.waitForFinished(5000);
    }
    bool Started() { return mXev.waitForStarted(10000); }
    QStringList Keys()
    {
        mText += QString::fromUtf8(mXev.readAllStandardOutput());
        static const QRegularExpression key(
            QStringLiteral("^(KeyPress|KeyRelease) event.*?keycode \\d+ \\(keysym 0x[0-9a-f]+, ([^)]+)\\)"),
            QRegularExpression::DotMatchesEverythingOption);
        QStringList keys;
        for (const QString& text : mText.split(QStringLiteral("\n\n")))
            if (const auto k = key.match(text.trimmed()); k.hasMatch())
                keys << k.captured(1) + u' ' + k.captured(2);
        return keys;
    }
    // The keys since the last call, once `last` has arrived.
    std::optional<QStringList> TakeUntil(const QString& last)
    {
        if (!RunMainLoopUntil([&] { return Keys().mid(mTaken).contains(last); }, 20))
            return std::nullopt;
        const QStringList keys = Keys();
        const QStringList taken = keys.mid(mTaken);
        mTaken = keys.size();
        return taken;
    }

private:
    QProcess mXev;
    QString mText;
    qsizetype mTaken = 0;
};

QString DisplayTool(const QString& display, const QString& program, const QStringList& arguments)
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    tool.setProcessEnvironment(environment);
    tool.start(program, arguments);
    tool.waitForFinished(20000);
    return QString::fromUtf8(tool.readAllStandardOutput());
}
} // namespace

TEST(X11EngineSystemActions, EverySystemActionReachesLogindTheServerOrTheKeyboard)
{
    QV_PRIVATE_X_SERVER(display, true);
    QV_REQUIRE_PRIVATE_BUS();
    TestSupport::PrivateSystemBus systemBus;
    QV_REQUIRE_PRIVATE_SYSTEM_BUS(systemBus);
    ASSERT_TRUE(systemBus.IsTheProcessSystemBus());
    ASSERT_TRUE(systemBus.StartTemplate(QStringLiteral("logind"), kLogind));
    ASSERT_EQ(systemBus
                  .Call(kLogind, kLogindPath, kMock, QStringLiteral("AddSession"),
                        {QStringLiteral("c5"), QStringLiteral("seat0"), uint(getuid()), QStringLiteral("me"), true})
                  .type(),
              QDBusMessage::ReplyMessage);
    ASSERT_EQ(systemBus
                  .Call(kLogind, kLogindPath, kMock, QStringLiteral("AddMethod"),
                        {QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("GetSessionByPID"),
                         QStringLiteral("u"), QStringLiteral("o"),
                         QStringLiteral("ret = dbus.ObjectPath('/org/freedesktop/login1/session/c5')")})
                  .type(),
              QDBusMessage::ReplyMessage);
    ASSERT_TRUE(systemBus.StartTemplate(QStringLiteral("networkmanager"), kNetworkManager));
    const QDBusMessage device = systemBus.Call(kNetworkManager, kNetworkManagerPath, kMock, QStringLiteral("AddWiFiDevice"),
                                               {QStringLiteral("wlan0"), QStringLiteral("wlan0"), uint(100)});
    ASSERT_EQ(device.type(), QDBusMessage::ReplyMessage) << device.errorMessage().toStdString();
    ASSERT_EQ(systemBus
                  .Call(kNetworkManager, kNetworkManagerPath, kMock, QStringLiteral("AddAccessPoint"),
                        {device.arguments().value(0).toString(), QStringLiteral("ap1"), QStringLiteral("Office"),
                         QStringLiteral("00:11:22:33:44:55"), uint(2), uint(2412), uint(54000), uchar(80), uint(0)})
                  .type(),
              QDBusMessage::ReplyMessage);
    const QDBusMessage profile =
        systemBus.Call(kNetworkManager, kNetworkManagerPath, kMock, QStringLiteral("AddWiFiConnection"),
                       {device.arguments().value(0).toString(), QStringLiteral("office_profile"), QStringLiteral("Office"),
                        QString()});
    ASSERT_EQ(profile.type(), QDBusMessage::ReplyMessage) << profile.errorMessage().toStdString();

    const QString macros = QDir::temp().filePath(QStringLiteral("SystemActionMacros.plist"));
    QProcess python;
    python.start(OutsideProgram("/usr/bin/python3"),
                 {TestSupport::Fixture(QStringLiteral("Engine/make-system-action-macros.py")), macros});
    ASSERT_TRUE(python.waitForFinished(20000) && python.exitCode() == 0) << python.readAllStandardError().toStdString();

    X11TestClient client(display);
    ASSERT_TRUE(client.Ok());
    ASSERT_EQ(ScreenSaverOn(client), std::optional<bool>(false));
    const xcb_window_t window = client.MakeWindow(QRect(100, 80, 300, 200), 0);
    client.SetTitle(window, QStringLiteral("Key Log"));
    KeyWatcher xev(display, window);
    ASSERT_TRUE(xev.Started());
    DisplayTool(display, OutsideProgram("xdotool"), {"windowactivate", "--sync", QString::number(window)});

    EngineOnX11 engine;
    engine.AddEnvironment(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), systemBus.Address());
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.path = macros}));
    ASSERT_TRUE(engine.WaitUntilLaunched());
    EngineMacroRuns runs;

    // Sleep, restart, shut down and log out go without waiting; the login window locks the
    // session, there being no display manager.
    ASSERT_TRUE(systemBus.Call(kLogind, kLogindPath, kMock, QStringLiteral("ClearCalls")).type() ==
                QDBusMessage::ReplyMessage);
    ASSERT_TRUE(RunMacroInX11EngineSystemActions(runs, 40, QStringLiteral("Power")));
    const QString pid = QString::number(engine.Process().processId());
    const QStringList power{"Suspend false", "Reboot false", "PowerOff false", "TerminateSession c5", "LockSession c5"};
    EXPECT_TRUE(RunMainLoopUntil(
        [&]
        {
            return systemBus.MockCalls(kLogind, kLogindPath)
                       .filter(QRegularExpression("^(?!GetSessionByPID)")) == power;
        },
        10))
        << systemBus.MockCalls(kLogind, kLogindPath).join(", ").toStdString();
    EXPECT_EQ(systemBus.MockCalls(kLogind, kLogindPath).count("GetSessionByPID " + pid), 2);

    // The quarter steps hold Shift and Alt for the key press (with Shift down, xev names the Alt
    // key by its shifted keysym).
    ASSERT_TRUE(RunMacroInX11EngineSystemActions(runs, 41, QStringLiteral("Volume")));
    const auto volume = xev.TakeUntil(QStringLiteral("KeyRelease XF86AudioMute"));
    ASSERT_TRUE(volume) << xev.Keys().join('\n').toStdString();
    EXPECT_EQ(*volume, (QStringList{"KeyPress Shift_L", "KeyPress Meta_L", "KeyPress XF86AudioRaiseVolume",
                                    "KeyRelease Meta_L", "KeyRelease Shift_L", "KeyRelease XF86AudioRaiseVolume",
                                    "KeyPress XF86AudioRaiseVolume", "KeyRelease XF86AudioRaiseVolume",
                                    "KeyPress Shift_L", "KeyPress Meta_L", "KeyPress XF86MonBrightnessDown",
                                    "KeyRelease Meta_L", "KeyRelease Shift_L", "KeyRelease XF86MonBrightnessDown",
                                    "KeyPress XF86AudioMute", "KeyRelease XF86AudioMute"}));

    // No screen-saver service on the session bus: the server's own screen saver.
    const struct
    {
        int n;
        const char* name;
        bool on;
    } savers[] = {{42, "Saver On", true}, {43, "Saver Off", false}, {44, "Display Sleep", true}, {45, "Display Wake", false}};
    for (const auto& saver : savers)
    {
        SCOPED_TRACE(saver.name);
        ASSERT_TRUE(RunMacroInX11EngineSystemActions(runs, saver.n, QString::fromLatin1(saver.name)));
        EXPECT_EQ(ScreenSaverOn(client), std::optional<bool>(saver.on));
    }

    // The rest log what is missing; the disc drive's failure does not stop the macro. The global
    // macro palette shows, hides and toggles.
    ASSERT_TRUE(RunMacroInX11EngineSystemActions(runs, 46, QStringLiteral("Others")));
    const QStringList lines = TestSupport::LogLines();
    EXPECT_FALSE(lines.filter(QStringLiteral("The status menu is not available on this system")).isEmpty());
    EXPECT_TRUE(lines.filter(QStringLiteral("The macro palette is not available on this system")).isEmpty());
    EXPECT_FALSE(lines.filter(QStringLiteral("OpenCloseCDROM could not find a device to open/close")).isEmpty());

    ASSERT_TRUE(systemBus.Call(kNetworkManager, kNetworkManagerPath, kMock, QStringLiteral("ClearCalls")).type() ==
                QDBusMessage::ReplyMessage);
    ASSERT_TRUE(RunMacroInX11EngineSystemActions(runs, 47, QStringLiteral("Location")));
    EXPECT_TRUE(RunMainLoopUntil(
        [&]
        {
            return systemBus.MockCalls(kNetworkManager, kNetworkManagerPath)
                .contains("ActivateConnection " + profile.arguments().value(0).toString());
        },
        10))
        << systemBus.MockCalls(kNetworkManager, kNetworkManagerPath).join(", ").toStdString();

    // Pressed and released; with Shift; held and released; held until the macro ends.
    ASSERT_TRUE(RunMacroInX11EngineSystemActions(runs, 48, QStringLiteral("Hardware Keys")));
    const auto keys = xev.TakeUntil(QStringLiteral("KeyRelease XF86AudioLowerVolume"));
    ASSERT_TRUE(keys) << xev.Keys().join('\n').toStdString();
    EXPECT_EQ(*keys, (QStringList{"KeyPress XF86AudioPlay", "KeyRelease XF86AudioPlay", "KeyPress Shift_L",
                                  "KeyPress XF86AudioNext", "KeyRelease Shift_L", "KeyRelease XF86AudioNext",
                                  "KeyPress XF86Eject", "KeyRelease XF86Eject", "KeyPress XF86AudioLowerVolume",
                                  "KeyRelease XF86AudioLowerVolume"}));
    ASSERT_TRUE(engine.Quit());
}

// The volume and brightness steps as a Qt and a GTK program get them: the media keys, with Shift
// and Alt held for the quarter steps.
TEST(X11EngineSystemActions, QtAndGtkProgramsGetTheStepsKeysWithTheirModifiers)
{
    QV_PRIVATE_X_SERVER(display, true);
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_REQUIRE_GTK_TEST_PROGRAM();
    const QString macros = QDir::temp().filePath(QStringLiteral("SystemActionMacros.plist"));
    QProcess python;
    python.start(OutsideProgram("/usr/bin/python3"),
                 {TestSupport::Fixture(QStringLiteral("Engine/make-system-action-macros.py")), macros});
    ASSERT_TRUE(python.waitForFinished(20000) && python.exitCode() == 0) << python.readAllStandardError().toStdString();
    EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.path = macros}));
    ASSERT_TRUE(engine.WaitUntilLaunched());
    EngineMacroRuns runs;
    // Raise volume (keysym 1008ff13), brightness down (1008ff03), mute (1008ff12).
    const QStringList expected{"key press 0x1008ff13 shift+alt", "key release 0x1008ff13 -",
                               "key press 0x1008ff13 -",         "key release 0x1008ff13 -",
                               "key press 0x1008ff03 shift+alt", "key release 0x1008ff03 -",
                               "key press 0x1008ff12 -",         "key release 0x1008ff12 -"};
    for (const auto toolkit : {TestSupport::AccessibleToolkit::Qt, TestSupport::AccessibleToolkit::Gtk})
    {
        SCOPED_TRACE(TestSupport::ToolkitName(toolkit));
        TestSupport::AccessibleTestApplication program(display, {QStringLiteral("--log-keys")}, toolkit);
        ASSERT_TRUE(program.WaitUntilReady());
        const QString window = DisplayTool(display, OutsideProgram("xdotool"),
                                           {"search", "--sync", "--onlyvisible", "--pid",
                                            QString::number(program.ProcessIdentifier())})
                                   .split(u'\n', Qt::SkipEmptyParts)
                                   .value(0);
        ASSERT_FALSE(window.isEmpty());
        DisplayTool(display, OutsideProgram("xdotool"), {"windowactivate", "--sync", window});
        ASSERT_TRUE(RunMacroInX11EngineSystemActions(runs, 41, QStringLiteral("Volume")));
        ASSERT_TRUE(program.WaitForLine(QStringLiteral("key release 0x1008ff12 -")))
            << program.Lines().join('\n').toStdString();
        EXPECT_EQ(program.Lines().filter(QStringLiteral(" 0x1008ff")), expected);
    }
    ASSERT_TRUE(engine.Quit());
}
