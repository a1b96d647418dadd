// The Wi-Fi services: the listener's reports over the simulated source, and NetworkManager's
// Wi-Fi devices and locations under dbusmock on a private system bus.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

#include "MFramework/NetworkLocation.h"
#include "MFramework/WirelessNetwork.h"
#include "Platform/NetworkManager/NMNetworkLocation.h"
#include "Platform/NetworkManager/NMWirelessNetworks.h"
#include "Platform/SessionBus.h"
#include "Platform/Simulated/SimulatedWirelessNetworks.h"
#include "PrivateSystemBus.h"
#include "TestSupport.h"

namespace
{
using Platform::SimulatedWirelessNetworks;
using TestSupport::RunMainLoopUntil;

WirelessNetworkEntry Entry(const char* ssid, const char* bssid)
{
    return {QString::fromUtf8(ssid), QString::fromUtf8(bssid)};
}

class WirelessNetworkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WirelessNetwork::ResetForTesting();
        Platform::WirelessNetworks::Install(mNetworks);
    }
    void TearDown() override
    {
        WirelessNetwork::ResetForTesting();
        Platform::WirelessNetworks::Install(nullptr);
    }
    std::shared_ptr<SimulatedWirelessNetworks> mNetworks = std::make_shared<SimulatedWirelessNetworks>();
};

TEST_F(WirelessNetworkTest, ReportsEachChangeOfTheJoinedSetOnceAndNothingElse)
{
    TestSupport::ScopedTestClock clock;
    mNetworks->SetJoined({Entry("Home", "aa:aa:aa:aa:aa:01")});
    std::vector<std::pair<WirelessNetwork::Networks, WirelessNetwork::Networks>> reports;
    const int token = WirelessNetwork::ListenForChanges(
        [&](const WirelessNetwork::Networks& before, const WirelessNetwork::Networks& after)
        { reports.emplace_back(before, after); });
    EXPECT_EQ(WirelessNetwork::Get(), (WirelessNetwork::Networks{Entry("Home", "aa:aa:aa:aa:aa:01")}));

    // Roaming to another access point of the same network is a change.
    mNetworks->SetJoined({Entry("Home", "aa:aa:aa:aa:aa:02")});
    ASSERT_TRUE(RunMainLoopUntil([&] { return reports.size() == 1; }, 5));
    EXPECT_EQ(reports[0].first, (WirelessNetwork::Networks{Entry("Home", "aa:aa:aa:aa:aa:01")}));
    EXPECT_EQ(reports[0].second, (WirelessNetwork::Networks{Entry("Home", "aa:aa:aa:aa:aa:02")}));

    // Word of a change that left things as they were says nothing: the next real change is the
    // second report.
    mNetworks->Announce();
    mNetworks->SetJoined({});
    ASSERT_TRUE(RunMainLoopUntil([&] { return reports.size() == 2; }, 5));
    EXPECT_TRUE(reports[1].second.empty());
    EXPECT_TRUE(WirelessNetwork::Get().empty());

    // The interface list is read again every hour.
    const int reads = mNetworks->interfaceReads;
    clock.Advance(3600);
    EXPECT_EQ(mNetworks->interfaceReads, reads + 1);

    // A stopped handler hears nothing more; listening itself goes on.
    WirelessNetwork::StopReportingChanges(token);
    int second = 0;
    WirelessNetwork::ListenForChanges([&](const auto&, const auto&) { ++second; });
    mNetworks->SetJoined({Entry("Cafe", "bb:bb:bb:bb:bb:01")});
    ASSERT_TRUE(RunMainLoopUntil([&] { return second == 1; }, 5));
    EXPECT_EQ(reports.size(), 2u);
    // The listener's timer belongs to this test's clock.
    WirelessNetwork::ResetForTesting();
}

TEST(WirelessNetworkChange, OnlyOneNetworkJoinedOrLeftIsAChange)
{
    const WirelessNetworkEntry home = Entry("Home", "aa:aa:aa:aa:aa:01");
    const WirelessNetworkEntry cafe = Entry("Cafe", "bb:bb:bb:bb:bb:01");
    const WirelessNetworkEntry office = Entry("Office", "cc:cc:cc:cc:cc:01");
    struct Case
    {
        const char* what;
        WirelessNetwork::Networks before;
        WirelessNetwork::Networks after;
        std::optional<WirelessNetworkEntry> network;
        std::optional<bool> joined;
    } cases[] = {
        {"one joined", {home}, {home, cafe}, cafe, true},
        {"one left", {home, cafe}, {cafe}, home, false},
        {"one replaced by another", {home}, {cafe}, std::nullopt, std::nullopt},
        {"two joined", {}, {cafe, office}, std::nullopt, std::nullopt},
        {"two left", {cafe, office}, {}, std::nullopt, std::nullopt},
        {"nothing changed", {home}, {home}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases)
        for (const bool start : {false, true})
        {
            SCOPED_TRACE(std::string(c.what) + (start ? ", flag set before" : ", flag clear before"));
            bool joined = start;
            EXPECT_EQ(WirelessNetwork::Change(c.before, c.after, joined), c.network);
            // Without a change the flag is left as it was.
            EXPECT_EQ(joined, c.joined.value_or(start));
        }
}

// NetworkManager as dbusmock plays it: a Wi-Fi device whose active access point the test sets
// (the template sets only the active connection), a saved profile and the primary connection.
class NetworkManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QV_REQUIRE_PRIVATE_SYSTEM_BUS(mBus);
        ASSERT_TRUE(mBus.StartTemplate(QStringLiteral("networkmanager"), QStringLiteral("org.freedesktop.NetworkManager")));
        mDevice = MockCall(kManagerPath, QStringLiteral("AddWiFiDevice"),
                           {QStringLiteral("wlan0"), QStringLiteral("wlan0"), uint(100)});
        ASSERT_FALSE(mDevice.isEmpty());
        mPoint = MockCall(kManagerPath, QStringLiteral("AddAccessPoint"),
                          {mDevice, QStringLiteral("ap1"), QStringLiteral("Office"), QStringLiteral("00:11:22:33:44:55"),
                           uint(2), uint(2412), uint(54000), uchar(80), uint(0)});
        ASSERT_FALSE(mPoint.isEmpty());
        ASSERT_TRUE(Mock(mDevice, QStringLiteral("AddProperty"),
                         {kWireless, QStringLiteral("ActiveAccessPoint"),
                          QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusObjectPath(QStringLiteral("/")))))}));
    }

    static inline const QString kManagerPath = QStringLiteral("/org/freedesktop/NetworkManager");
    static inline const QString kWireless = QStringLiteral("org.freedesktop.NetworkManager.Device.Wireless");

    QDBusMessage Send(const QString& path, const QString& method, const QVariantList& arguments)
    {
        return mBus.Call(QStringLiteral("org.freedesktop.NetworkManager"), path,
                         QStringLiteral("org.freedesktop.DBus.Mock"), method, arguments);
    }
    ::testing::AssertionResult Mock(const QString& path, const QString& method, const QVariantList& arguments)
    {
        const QDBusMessage reply = Send(path, method, arguments);
        if (reply.type() != QDBusMessage::ReplyMessage)
            return ::testing::AssertionFailure() << method.toStdString() << ": " << reply.errorMessage().toStdString();
        return ::testing::AssertionSuccess();
    }
    QString MockCall(const QString& path, const QString& method, const QVariantList& arguments)
    {
        const QDBusMessage reply = Send(path, method, arguments);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        return reply.arguments().value(0).toString();
    }
    // The mock's Set announces the change as NetworkManager does (its UpdateProperties cannot
    // carry object paths).
    ::testing::AssertionResult Update(const QString& path, const QString& interface, const QVariantMap& properties)
    {
        for (auto property = properties.begin(); property != properties.end(); ++property)
        {
            const QDBusMessage reply = mBus.Call(QStringLiteral("org.freedesktop.NetworkManager"), path,
                                                 QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"),
                                                 {interface, property.key(), QVariant::fromValue(QDBusVariant(*property))});
            if (reply.type() != QDBusMessage::ReplyMessage)
                return ::testing::AssertionFailure() << reply.errorMessage().toStdString();
        }
        return ::testing::AssertionSuccess();
    }

    TestSupport::PrivateSystemBus mBus;
    QString mDevice;
    QString mPoint;
};

TEST_F(NetworkManagerTest, JoinedNetworksFollowTheActiveAccessPointAndItsOwnersSignals)
{
    Platform::NMWirelessNetworks networks;
    EXPECT_EQ(networks.Joined().value(), WirelessNetwork::Networks{}) << "no active access point yet";
    EXPECT_EQ(networks.Interfaces().value(), QStringList{mDevice});
    int changes = 0;
    const int token = networks.Watch([&] { ++changes; });
    ASSERT_NE(token, 0);

    // Neither a look-alike signal from another client of the bus nor an access point's strength
    // is news.
    ASSERT_TRUE(Update(mPoint, QStringLiteral("org.freedesktop.NetworkManager.AccessPoint"),
                       {{QStringLiteral("Strength"), QVariant::fromValue(uchar(20))}}));
    QDBusMessage fake = QDBusMessage::createSignal(mDevice, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                   QStringLiteral("PropertiesChanged"));
    fake << kWireless << QVariantMap{{QStringLiteral("ActiveAccessPoint"), QVariant::fromValue(QDBusObjectPath(mPoint))}}
         << QStringList();
    ASSERT_TRUE(Platform::SystemBus().send(fake));

    ASSERT_TRUE(Update(mDevice, kWireless, {{QStringLiteral("ActiveAccessPoint"), QVariant::fromValue(QDBusObjectPath(mPoint))}}));
    ASSERT_TRUE(RunMainLoopUntil([&] { return changes >= 1; }, 10));
    EXPECT_EQ(networks.Joined().value(), (WirelessNetwork::Networks{Entry("Office", "00:11:22:33:44:55")}));
    // Both signals came before the answer to a later call; what they posted has run after
    // processing the posted events.
    ASSERT_TRUE(Platform::SystemBus().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.NetworkManager")).value());
    QCoreApplication::processEvents();
    EXPECT_EQ(changes, 1);

    // An SSID is raw bytes: invalid UTF-8 is replaced, NULs dropped, no more than 32 bytes kept.
    const QByteArray raw = QByteArray("Caf\xff", 4) + QByteArray(1, '\0') + QByteArray(40, 'x');
    ASSERT_TRUE(Update(mPoint, QStringLiteral("org.freedesktop.NetworkManager.AccessPoint"), {{QStringLiteral("Ssid"), raw}}));
    ASSERT_TRUE(RunMainLoopUntil([&] { return changes >= 2; }, 10));
    EXPECT_EQ(networks.Joined().value().at(0).ssid, QStringLiteral("Caf\uFFFD") + QString(27, u'x'));
    // A hidden network tells no name.
    ASSERT_TRUE(Update(mPoint, QStringLiteral("org.freedesktop.NetworkManager.AccessPoint"), {{QStringLiteral("Ssid"), QByteArray()}}));
    ASSERT_TRUE(RunMainLoopUntil([&] { return changes >= 3; }, 10));
    EXPECT_EQ(networks.Joined().value(), (WirelessNetwork::Networks{Entry("SSID Unavailable", "00:11:22:33:44:55")}));
    networks.StopWatching(token);
}

TEST_F(NetworkManagerTest, TheLocationIsThePrimaryConnectionsProfile)
{
    Platform::NetworkLocation::Install(std::make_shared<Platform::NMNetworkLocation>());
    QString identifier = QStringLiteral("stale");
    EXPECT_EQ(NetworkLocation::Get(identifier), QStringLiteral("Unknown"));
    EXPECT_EQ(identifier, QString());

    const QString profile = MockCall(kManagerPath, QStringLiteral("AddWiFiConnection"),
                                     {mDevice, QStringLiteral("office_profile"), QStringLiteral("Office"), QString()});
    ASSERT_FALSE(profile.isEmpty());
    const auto saved = Platform::NetworkLocation::Current().SavedLocations();
    ASSERT_TRUE(saved && saved->size() == 1);
    const QString uuid = saved->front().identifier;
    EXPECT_EQ(saved->front().name, QStringLiteral("Office"));

    // Choosing by name activates that profile; the template names active connections by number.
    NetworkLocation::Set(QStringLiteral("Office"));
    const QString active = QStringLiteral("/org/freedesktop/NetworkManager/ActiveConnection/0");
    ASSERT_TRUE(Mock(kManagerPath, QStringLiteral("AddProperty"),
                     {QStringLiteral("org.freedesktop.NetworkManager"), QStringLiteral("PrimaryConnection"),
                      QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusObjectPath(active))))}))
        << "the activation made " << active.toStdString();
    EXPECT_EQ(NetworkLocation::Get(identifier), QStringLiteral("Office"));
    EXPECT_EQ(identifier, uuid);

    // Setting by identifier passes it on unchanged; an unknown one fails in the log only.
    NetworkLocation::Set(uuid);
    NetworkLocation::Set(QStringLiteral("no such place"));
    const QDBusMessage reply = mBus.Call(QStringLiteral("org.freedesktop.NetworkManager"), kManagerPath,
                                         QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                         {QStringLiteral("org.freedesktop.NetworkManager"), QStringLiteral("ActiveConnections")});
    QList<QDBusObjectPath> activations;
    qvariant_cast<QDBusVariant>(reply.arguments().value(0)).variant().value<QDBusArgument>() >> activations;
    EXPECT_EQ(activations.size(), 2) << "the profile, by name and by identifier";
    Platform::NetworkLocation::Install(nullptr);
}

TEST_F(NetworkManagerTest, RememberedNetworksAndLocationsAreTheSavedProfiles)
{
    Platform::WirelessNetworks::Install(std::make_shared<Platform::NMWirelessNetworks>());
    Platform::NetworkLocation::Install(std::make_shared<Platform::NMNetworkLocation>());
    EXPECT_TRUE(WirelessNetwork::ListRemembered().isEmpty());
    EXPECT_TRUE(NetworkLocation::List().isEmpty());
    // The template saves a profile only for a network it can see.
    const QString cafe = QString::fromUtf8("Caf\u00e9 Lumi\u00e8re");
    ASSERT_FALSE(MockCall(kManagerPath, QStringLiteral("AddAccessPoint"),
                          {mDevice, QStringLiteral("ap2"), cafe, QStringLiteral("00:11:22:33:44:66"), uint(2),
                           uint(2437), uint(54000), uchar(60), uint(0)})
                     .isEmpty());
    for (const auto& [profile, ssid] : {std::pair{QStringLiteral("office_profile"), QStringLiteral("Office")},
                                        std::pair{QStringLiteral("cafe_profile"), cafe}})
        ASSERT_FALSE(MockCall(kManagerPath, QStringLiteral("AddWiFiConnection"), {mDevice, profile, ssid, QString()})
                         .isEmpty());
    EXPECT_EQ(WirelessNetwork::ListRemembered(), (QSet<QString>{QStringLiteral("Office"), cafe}));
    // The template names each profile after its network.
    EXPECT_EQ(NetworkLocation::List(), (QSet<QString>{QStringLiteral("Office"), cafe}));
    Platform::WirelessNetworks::Install(nullptr);
    Platform::NetworkLocation::Install(nullptr);
    EXPECT_TRUE(WirelessNetwork::ListRemembered().isEmpty()) << "no source: nothing remembered";
}
} // namespace
