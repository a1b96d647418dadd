// The Wi-Fi trigger in the running engine, driven from outside: NetworkManager played by dbusmock
// on a private system bus, whose Wi-Fi device joins a network.
#include <gtest/gtest.h>

#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QProcess>

#include "EngineLoggingMacros.h"
#include "EngineMacroFile.h"
#include "LogTestSupport.h"
#include "PrivateSystemBus.h"
#include "StartEngine.h"
#include "TestSupport.h"

namespace
{
using TestSupport::LogLines;
using TestSupport::RunMainLoopUntil;

QVariantMap Macro(const QString& name, int serial, const QVariantMap& trigger)
{
    return TestSupport::LoggingMacro(name, QStringLiteral("6C2B7C1E-0000-4000-8000-0000001F%1").arg(serial, 4, 10, QChar(u'0')),
                                     trigger);
}

QVariant MacroFileInEngineWiFiTrigger(const QVariantList& macros)
{
    return TestSupport::MacroFileWithGroup(QStringLiteral("SAVE-WIFI"), QStringLiteral("Wi-Fi"),
                                           QStringLiteral("6C2B7C1E-0000-4000-8000-0000001F0000"), macros);
}

using TestSupport::LoggedCount;
using Engine = TestSupport::SimulatedEngine;

TEST(EngineWiFiTrigger, JoiningANetworkFiresTheWiFiTriggerWithItsName)
{
    QV_REQUIRE_PRIVATE_BUS();
    TestSupport::PrivateSystemBus bus;
    QV_REQUIRE_PRIVATE_SYSTEM_BUS(bus);
    const QString manager = QStringLiteral("org.freedesktop.NetworkManager");
    const QString managerPath = QStringLiteral("/org/freedesktop/NetworkManager");
    const QString mock = QStringLiteral("org.freedesktop.DBus.Mock");
    const QString wireless = QStringLiteral("org.freedesktop.NetworkManager.Device.Wireless");
    ASSERT_TRUE(bus.StartTemplate(QStringLiteral("networkmanager"), manager));
    const QDBusMessage device = bus.Call(manager, managerPath, mock, QStringLiteral("AddWiFiDevice"),
                                         {QStringLiteral("wlan0"), QStringLiteral("wlan0"), uint(100)});
    ASSERT_EQ(device.type(), QDBusMessage::ReplyMessage) << device.errorMessage().toStdString();
    const QString devicePath = device.arguments().value(0).toString();
    const QDBusMessage point =
        bus.Call(manager, managerPath, mock, QStringLiteral("AddAccessPoint"),
                 {devicePath, QStringLiteral("ap1"), QStringLiteral("Office"), QStringLiteral("00:11:22:33:44:55"), uint(2),
                  uint(2412), uint(54000), uchar(80), uint(0)});
    ASSERT_EQ(point.type(), QDBusMessage::ReplyMessage) << point.errorMessage().toStdString();
    // Measured: the template gives a Wi-Fi device no active access point of its own.
    ASSERT_EQ(bus.Call(manager, devicePath, mock, QStringLiteral("AddProperty"),
                       {wireless, QStringLiteral("ActiveAccessPoint"),
                        QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusObjectPath(QStringLiteral("/")))))})
                  .type(),
              QDBusMessage::ReplyMessage);

    ASSERT_TRUE(TestSupport::PrepareEngineStart(
        {.root = MacroFileInEngineWiFiTrigger({Macro(QStringLiteral("Joined"), 2,
                                  {{QStringLiteral("MacroTriggerType"), QStringLiteral("WirelessNetwork")},
                                   {QStringLiteral("MatchType"), QStringLiteral("NameIs")},
                                   {QStringLiteral("Name"), QStringLiteral("office")},
                                   {QStringLiteral("Connected"), true}})})}));
    Engine engine;
    QProcessEnvironment environment = TestSupport::EngineStartEnvironment();
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), bus.Address());
    ASSERT_TRUE(engine.Start(environment));
    ASSERT_TRUE(LogLines().mid(engine.before).contains(QStringLiteral("Wi-Fi networks: networkmanager")));

    // The mock's Set announces the change as NetworkManager does.
    ASSERT_EQ(bus.Call(manager, devicePath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"),
                       {wireless, QStringLiteral("ActiveAccessPoint"),
                        QVariant::fromValue(QDBusVariant(
                            QVariant::fromValue(QDBusObjectPath(point.arguments().value(0).toString()))))})
                  .type(),
              QDBusMessage::ReplyMessage);
    ASSERT_TRUE(engine.WaitLogged(QStringLiteral("Joined [Office]")));
}
} // namespace
