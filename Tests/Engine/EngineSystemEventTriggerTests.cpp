// The system-event triggers in the running engine, driven from outside: how it was started,
// UPower's power source from dbusmock on a private system bus, and the private X server's
// screens and desktops changed by this process as another client.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include "EngineMacroFile.h"
#include "LogTestSupport.h"
#include "PrivateSystemBus.h"
#include "PrivateXServer.h"
#include "StartEngine.h"
#include "TestSupport.h"

namespace
{
using TestSupport::LogLines;
using TestSupport::RunMainLoopUntil;

QVariantMap Macro(const QString& name, int serial, const QString& triggerType, const QString& executeType = {})
{
    QVariantMap trigger{{QStringLiteral("MacroTriggerType"), triggerType}};
    if (!executeType.isEmpty())
        trigger.insert(QStringLiteral("ExecuteType"), executeType);
    return {{QStringLiteral("Name"), name},
            {QStringLiteral("UID"), QStringLiteral("6C2B7C1E-0000-4000-8000-0000000E%1").arg(serial, 4, 10, QChar(u'0'))},
            {QStringLiteral("Triggers"), QVariantList{trigger}},
            {QStringLiteral("Actions"),
             QVariantList{QVariantMap{{QStringLiteral("MacroActionType"), QStringLiteral("Log")},
                                      {QStringLiteral("Text"), name + QStringLiteral(" [%TriggerValue%]")}}}}};
}

QVariant MacroFile(const QVariantList& macros)
{
    QVariantMap root = TestSupport::EngineMacroFileRoot(QStringLiteral("SAVE-SYSTEM-EVENTS")).toMap();
    QVariantList groups = root.value(QStringLiteral("MacroGroups")).toList();
    groups.append(QVariantMap{{QStringLiteral("Name"), QStringLiteral("System Events")},
                              {QStringLiteral("UID"), QStringLiteral("6C2B7C1E-0000-4000-8000-0000000E0000")},
                              {QStringLiteral("Macros"), macros}});
    root.insert(QStringLiteral("MacroGroups"), groups);
    return root;
}

int Logged(const QStringList& lines, const QString& prefix)
{
    return int(lines.filter(QRegularExpression(QStringLiteral("^Log: ") + QRegularExpression::escape(prefix))).size());
}

bool WaitLogged(const QString& prefix, int count = 1, double seconds = 15)
{
    return RunMainLoopUntil([&] { return Logged(LogLines(), prefix) >= count; }, seconds);
}

TEST(EngineSystemEventTriggers, LaunchTriggersFireAtEveryStartLoginTriggersOnlyAtLogin)
{
    QV_REQUIRE_PRIVATE_BUS();
    const QVariantList macros{Macro(QStringLiteral("At Launch"), 1, QStringLiteral("Time"), QStringLiteral("Launch")),
                              Macro(QStringLiteral("At Login"), 2, QStringLiteral("Time"), QStringLiteral("Login"))};
    for (const bool loginItem : {false, true})
    {
        SCOPED_TRACE(loginItem);
        ASSERT_TRUE(TestSupport::PrepareEngineStart({.root = MacroFile(macros)}));
        const qsizetype before = LogLines().size();
        TestSupport::StartedEngine engine;
        engine.process.setProcessEnvironment(TestSupport::EngineStartEnvironment());
        QStringList arguments{QStringLiteral("--desktop=simulated")};
        if (loginItem)
            arguments << QStringLiteral("--login-item");
        engine.process.start(TestSupport::EngineProgram(), arguments);
        ASSERT_TRUE(RunMainLoopUntil([&] { return Logged(LogLines().mid(before), QStringLiteral("At Launch")) == 1; }, 30));
        // Both managers hear the one notification; the launch macro having run, the login one
        // has run too or never will.
        ASSERT_TRUE(TestSupport::EngineRoundTrip());
        engine.process.terminate();
        ASSERT_TRUE(engine.process.waitForFinished(10000));
        const QStringList lines = LogLines().mid(before);
        EXPECT_EQ(Logged(lines, QStringLiteral("At Launch")), 1);
        EXPECT_EQ(Logged(lines, QStringLiteral("At Login")), loginItem ? 1 : 0);
    }
}

TEST(EngineSystemEventTriggers, PowerSourceFlippingFiresWithTheNewState)
{
    QV_REQUIRE_PRIVATE_BUS();
    TestSupport::PrivateSystemBus bus;
    QV_REQUIRE_PRIVATE_SYSTEM_BUS(bus);
    const QString upower = QStringLiteral("org.freedesktop.UPower");
    ASSERT_TRUE(bus.StartTemplate(QStringLiteral("upower"), upower));
    auto set = [&](bool onBattery)
    {
        return bus.Call(upower, QStringLiteral("/org/freedesktop/UPower"), QStringLiteral("org.freedesktop.DBus.Mock"),
                        QStringLiteral("UpdateProperties"),
                        {upower, QVariantMap{{QStringLiteral("OnBattery"), onBattery}}})
            .type();
    };
    ASSERT_TRUE(TestSupport::PrepareEngineStart({.root = MacroFile({Macro(QStringLiteral("On Power"), 3, QStringLiteral("Power"))})}));
    TestSupport::StartedEngine engine;
    QProcessEnvironment environment = TestSupport::EngineStartEnvironment();
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), bus.Address());
    engine.process.setProcessEnvironment(environment);
    const qsizetype before = LogLines().size();
    engine.process.start(TestSupport::EngineProgram(), {QStringLiteral("--desktop=simulated")});
    ASSERT_TRUE(RunMainLoopUntil(
        [&] { return LogLines().mid(before).contains(QStringLiteral("Quavrel Engine started (pid %1)").arg(engine.process.processId())); },
        30));
    ASSERT_EQ(set(true), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(WaitLogged(QStringLiteral("On Power [1]")));
    ASSERT_EQ(set(false), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(WaitLogged(QStringLiteral("On Power [0]")));
}

// logind (dbusmock on a private system bus) putting the machine to sleep, waking it, and
// locking then unlocking the engine's session fire the sleep, wake and unlock triggers.
TEST(EngineSystemEventTriggers, LogindSleepWakeAndUnlockFireTheirTriggers)
{
    QV_REQUIRE_PRIVATE_BUS();
    TestSupport::PrivateSystemBus bus;
    QV_REQUIRE_PRIVATE_SYSTEM_BUS(bus);
    const QString login = QStringLiteral("org.freedesktop.login1");
    ASSERT_TRUE(bus.StartTemplate(QStringLiteral("logind"), login));
    ASSERT_EQ(bus.Call(login, QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.DBus.Mock"),
                       QStringLiteral("AddSession"),
                       {QStringLiteral("c7"), QStringLiteral("seat0"), uint(1000), QStringLiteral("user"), true})
                  .type(),
              QDBusMessage::ReplyMessage);
    const QVariantList macros{Macro(QStringLiteral("On Sleep"), 5, QStringLiteral("Sleep")),
                              Macro(QStringLiteral("On Wake"), 6, QStringLiteral("Wake")),
                              Macro(QStringLiteral("On Unlock"), 7, QStringLiteral("Unlock"))};
    ASSERT_TRUE(TestSupport::PrepareEngineStart({.root = MacroFile(macros)}));
    TestSupport::StartedEngine engine;
    QProcessEnvironment environment = TestSupport::EngineStartEnvironment();
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), bus.Address());
    environment.insert(QStringLiteral("XDG_SESSION_ID"), QStringLiteral("c7"));
    engine.process.setProcessEnvironment(environment);
    const qsizetype before = LogLines().size();
    engine.process.start(TestSupport::EngineProgram(), {QStringLiteral("--desktop=simulated")});
    ASSERT_TRUE(RunMainLoopUntil(
        [&] { return LogLines().mid(before).contains(QStringLiteral("Quavrel Engine started (pid %1)").arg(engine.process.processId())); },
        30));
    ASSERT_TRUE(TestSupport::EngineRoundTrip());

    const auto prepareForSleep = [&](bool sleeping) {
        return bus.EmitSignal(login, QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
                              QStringLiteral("PrepareForSleep"), QStringLiteral("b"), {sleeping});
    };
    ASSERT_TRUE(prepareForSleep(true));
    ASSERT_TRUE(WaitLogged(QStringLiteral("On Sleep")));
    ASSERT_TRUE(prepareForSleep(false));
    ASSERT_TRUE(WaitLogged(QStringLiteral("On Wake")));

    const QString session = QStringLiteral("/org/freedesktop/login1/session/c7");
    const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");
    ASSERT_EQ(bus.Call(login, session, sessionInterface, QStringLiteral("Lock"), {}).type(), QDBusMessage::ReplyMessage);
    ASSERT_EQ(bus.Call(login, session, sessionInterface, QStringLiteral("Unlock"), {}).type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(WaitLogged(QStringLiteral("On Unlock")));
    ASSERT_TRUE(TestSupport::EngineRoundTrip());
    const QStringList lines = LogLines().mid(before);
    EXPECT_EQ(Logged(lines, QStringLiteral("On Sleep")), 1);
    EXPECT_EQ(Logged(lines, QStringLiteral("On Wake")), 1);
    EXPECT_EQ(Logged(lines, QStringLiteral("On Unlock")), 1);
}

// The desktop portal (another program on the session bus) turning the colour scheme dark and
// back fires the appearance trigger once for each change.
TEST(EngineSystemEventTriggers, TheDesktopPortalsColourSchemeFiresTheAppearanceTrigger)
{
    QV_REQUIRE_PRIVATE_BUS();
    QDBusConnection portal = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-portal"));
    ASSERT_TRUE(portal.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    const std::unique_ptr<void, void (*)(void*)> disconnect(
        &portal, [](void*) { QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal")); });
    const auto announce = [&portal](uint scheme) {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                         QStringLiteral("org.freedesktop.portal.Settings"),
                                                         QStringLiteral("SettingChanged"));
        signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
               << QVariant::fromValue(QDBusVariant(scheme));
        return portal.send(signal);
    };
    ASSERT_TRUE(TestSupport::PrepareEngineStart(
        {.root = MacroFile({Macro(QStringLiteral("On Appearance"), 4, QStringLiteral("Appearance"))})}));
    TestSupport::StartedEngine engine;
    engine.process.setProcessEnvironment(TestSupport::EngineStartEnvironment());
    const qsizetype before = LogLines().size();
    engine.process.start(TestSupport::EngineProgram(), {QStringLiteral("--desktop=simulated")});
    ASSERT_TRUE(RunMainLoopUntil(
        [&] { return LogLines().mid(before).contains(QStringLiteral("Quavrel Engine started (pid %1)").arg(engine.process.processId())); },
        30));
    ASSERT_TRUE(TestSupport::EngineRoundTrip());
    ASSERT_TRUE(announce(1));
    ASSERT_TRUE(WaitLogged(QStringLiteral("On Appearance")));
    ASSERT_TRUE(announce(2));
    ASSERT_TRUE(WaitLogged(QStringLiteral("On Appearance"), 2));
    ASSERT_TRUE(TestSupport::EngineRoundTrip());
    EXPECT_EQ(Logged(LogLines().mid(before), QStringLiteral("On Appearance")), 2);
}

// One client of the private X server, as another program changing the screens or the desktop.
class XClient
{
public:
    explicit XClient(const QString& display) : mConnection(xcb_connect(display.toUtf8().constData(), nullptr)) {}
    ~XClient() { xcb_disconnect(mConnection); }
    bool Ok() const { return !xcb_connection_has_error(mConnection); }
    xcb_connection_t* Raw() const { return mConnection; }
    xcb_window_t Root() const { return xcb_setup_roots_iterator(xcb_get_setup(mConnection)).data->root; }

private:
    xcb_connection_t* mConnection;
};

// Offers a 800x600 mode on the first output and switches its CRTC to it.
::testing::AssertionResult SwitchToNewMode(XClient& client)
{
    xcb_connection_t* c = client.Raw();
    auto* resources = xcb_randr_get_screen_resources_current_reply(
        c, xcb_randr_get_screen_resources_current(c, client.Root()), nullptr);
    if (!resources || !xcb_randr_get_screen_resources_current_outputs_length(resources))
        return ::testing::AssertionFailure() << "no RandR output";
    const xcb_randr_output_t output = xcb_randr_get_screen_resources_current_outputs(resources)[0];
    const xcb_timestamp_t config = resources->config_timestamp;
    std::free(resources);
    const QByteArray name = "800x600_system_event";
    xcb_randr_mode_info_t info{};
    info.width = 800;
    info.height = 600;
    info.htotal = 1000;
    info.vtotal = 630;
    info.dot_clock = 1000 * 630 * 60;
    info.hsync_start = 840;
    info.hsync_end = 920;
    info.vsync_start = 603;
    info.vsync_end = 610;
    info.name_len = uint16_t(name.size());
    auto* created = xcb_randr_create_mode_reply(
        c, xcb_randr_create_mode(c, client.Root(), info, uint32_t(name.size()), name.constData()), nullptr);
    if (!created)
        return ::testing::AssertionFailure() << "mode not created";
    const xcb_randr_mode_t mode = created->mode;
    std::free(created);
    std::free(xcb_request_check(c, xcb_randr_add_output_mode_checked(c, output, mode)));
    auto* outputInfo = xcb_randr_get_output_info_reply(c, xcb_randr_get_output_info(c, output, config), nullptr);
    if (!outputInfo || !outputInfo->crtc)
        return ::testing::AssertionFailure() << "output without a CRTC";
    const xcb_randr_crtc_t crtc = outputInfo->crtc;
    std::free(outputInfo);
    auto* set = xcb_randr_set_crtc_config_reply(
        c, xcb_randr_set_crtc_config(c, crtc, XCB_CURRENT_TIME, config, 0, 0, mode, XCB_RANDR_ROTATION_ROTATE_0, 1, &output),
        nullptr);
    const bool ok = set && set->status == XCB_RANDR_SET_CONFIG_SUCCESS;
    std::free(set);
    return ok ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "mode not set";
}

TEST(EngineSystemEventTriggers, DisplayModeAndCurrentDesktopChangesOnX11FireTheirTriggers)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    XClient client(display);
    ASSERT_TRUE(client.Ok());
    TestSupport::EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(
        engine, {.root = MacroFile({Macro(QStringLiteral("On Display"), 4, QStringLiteral("Display")),
                                    Macro(QStringLiteral("On Space"), 5, QStringLiteral("Space"))})}));
    ASSERT_TRUE(engine.WaitUntilLaunched());
    const qsizetype before = LogLines().size();

    ASSERT_TRUE(SwitchToNewMode(client));
    ASSERT_TRUE(WaitLogged(QStringLiteral("On Display [")));
    // Another desktop, asked of the window manager as a pager does.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = client.Root();
    auto* atom = xcb_intern_atom_reply(client.Raw(), xcb_intern_atom(client.Raw(), 0, 20, "_NET_CURRENT_DESKTOP"), nullptr);
    ASSERT_TRUE(atom);
    message.type = atom->atom;
    std::free(atom);
    message.data.data32[0] = 1;
    xcb_send_event(client.Raw(), 0, client.Root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(client.Raw());
    ASSERT_TRUE(WaitLogged(QStringLiteral("On Space [")));
    ASSERT_TRUE(TestSupport::EngineRoundTrip());
    const QStringList lines = LogLines().mid(before);
    const QStringList fired = lines.filter(QStringLiteral("Log: On Display ["));
    ASSERT_EQ(fired.size(), 1) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(fired[0].contains(QStringLiteral("Mode"))) << fired[0].toStdString();
    EXPECT_EQ(Logged(lines, QStringLiteral("On Space [")), 1);
    ASSERT_TRUE(engine.Quit());
}

} // namespace
