// The location over GeoClue2 as the location service gives it: our own dbusmock template
// (Tests/Fixtures/dbusmock/geoclue2.py) plays the Manager, the client and a Location object per
// update on a private system bus. The request keeps the best update until one is within a
// hundred metres; the action hands that position on, fails with the service's own error, or
// runs into its time-out, and the client is stopped in every case.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

#include "Actions/Location/AGetLocation.h"
#include "Actions/Location/AGetLocationInfo.h"
#include "Actions/Variables/VariableActionFixture.h"
#include "Platform/GetLocationInterface.h"
#include "PrivateSystemBus.h"
#include "TestSupport.h"

using TestSupport::RunMainLoopUntil;

namespace GetLocationTests
{
const QString kGeoClue = QStringLiteral("org.freedesktop.GeoClue2");
const QString kManagerPath = QStringLiteral("/org/freedesktop/GeoClue2/Manager");
const QString kMock = QStringLiteral("org.freedesktop.DBus.Mock");

class GeoClueTest : public VariableActionFixture
{
protected:
    void SetUp() override
    {
        VariableActionFixture::SetUp();
        QV_REQUIRE_PRIVATE_SYSTEM_BUS(mBus);
    }

    void StartGeoClue()
    {
        ASSERT_TRUE(mBus.StartTemplate(TestSupport::Fixture(QStringLiteral("dbusmock/geoclue2.py")), kGeoClue));
    }

    QString ClientState()
    {
        return mBus.Call(kGeoClue, kManagerPath, kMock, QStringLiteral("ClientState")).arguments().value(0).toString();
    }

    // Waits (running the executor meanwhile) until the last client made is `state`.
    bool WaitForClient(const QString& state)
    {
        return RunMainLoopUntil(
            [&]
            {
                Tick();
                return ClientState() == state;
            },
            10);
    }

    void Update(double latitude, double longitude, double accuracy)
    {
        const QDBusMessage reply = mBus.Call(kGeoClue, kManagerPath, kMock, QStringLiteral("UpdateLocation"),
                                             {latitude, longitude, accuracy});
        ASSERT_NE(reply.type(), QDBusMessage::ErrorMessage) << reply.errorMessage().toStdString();
    }

    // Starts Get Location into the variable "Where", followed by an action that marks that the
    // macro went on.
    void StartAction()
    {
        Put(QStringLiteral("Where"), QStringLiteral("nowhere"));
        Put(QStringLiteral("Went On"), QStringLiteral("no"));
        auto list = std::make_shared<HActionList>();
        list->AppendAction(Load({{"MacroActionType", "GetLocation"}, {"ActionUID", kActionUID},
                                 {"DisplayKind", "Variable"}, {"Variable", "Where"}}));
        list->AppendAction(Load({{"MacroActionType", "SetVariableToText"}, {"Variable", "Went On"}, {"Text", "yes"}}));
        Run(list);
    }

    bool WaitForMacroEnd()
    {
        return RunMainLoopUntil(
            [&]
            {
                Tick();
                return !HExecuteActionListManager::IsExecuting();
            },
            10);
    }

    TestSupport::PrivateSystemBus mBus;
};

// A request of its own, without the executor: waits for `count` updates to have been taken in.
bool WaitForUpdates(const Platform::GetLocationInterface& request, int count)
{
    return RunMainLoopUntil([&] { return request.updatesSeen() >= count || request.isDone(); }, 10);
}

TEST_F(GeoClueTest, TheFirstFixWithinAHundredMetresGoesToTheVariable)
{
    StartGeoClue();
    ScopedLogPreferences logs({});
    StartAction();
    // The client says who asks and how closely before it starts.
    ASSERT_TRUE(WaitForClient(QStringLiteral("quavrel-engine|6|active")));
    Update(51.4, -0.2, 150);
    Update(51.5, -0.12, 80);
    ASSERT_TRUE(WaitForMacroEnd());
    EXPECT_EQ(FailureLogged(), std::nullopt);
    EXPECT_EQ(Get(QStringLiteral("Where")), QStringLiteral("51.500000,-0.120000"));
    EXPECT_EQ(Get(QStringLiteral("Went On")), QStringLiteral("yes"));
    EXPECT_TRUE(WaitForClient(QStringLiteral("quavrel-engine|6|stopped")));
}

TEST_F(GeoClueTest, TheBestUpdateIsKeptUntilOneIsCloseEnough)
{
    StartGeoClue();
    Platform::GetLocationInterface request;
    ASSERT_TRUE(RunMainLoopUntil([&] { return ClientState().endsWith(QLatin1String("|active")); }, 10));
    const struct
    {
        double latitude, longitude, accuracy;
        // The best accuracy after it, and whether the request is done.
        double best;
        bool done;
    } updates[] = {
        {10, 20, 60000, 50000, false}, // worse than the starting accuracy: never a result
        {11, 21, -1, 50000, false},    // an invalid accuracy
        {12, 22, 150, 150, false},
        {13, 23, 400, 150, false},
        {14, 24, 150, 150, false},     // as good as the best: taken
        {15, 25, 100, 100, true},
    };
    int seen = 0;
    for (const auto& u : updates)
    {
        SCOPED_TRACE(u.accuracy);
        Update(u.latitude, u.longitude, u.accuracy);
        ASSERT_TRUE(WaitForUpdates(request, ++seen));
        EXPECT_EQ(request.bestAccuracy(), u.best);
        EXPECT_EQ(request.isDone(), u.done);
    }
    EXPECT_EQ(request.coordinate(), std::make_pair(15.0, 25.0));
    EXPECT_FALSE(request.error());
    EXPECT_TRUE(RunMainLoopUntil([&] { return ClientState().endsWith(QLatin1String("|stopped")); }, 10));
}

TEST_F(GeoClueTest, ValuesOutOfRangeAreIgnored)
{
    StartGeoClue();
    Platform::GetLocationInterface request;
    ASSERT_TRUE(RunMainLoopUntil([&] { return ClientState().endsWith(QLatin1String("|active")); }, 10));
    Update(95, 0, 10);
    Update(0, -181, 10);
    Update(std::numeric_limits<double>::quiet_NaN(), 0, 10);
    Update(1, 2, std::numeric_limits<double>::infinity());
    Update(-33.9, 151.2, 20);
    ASSERT_TRUE(RunMainLoopUntil([&] { return request.isDone(); }, 10));
    // Only the last reached the rule.
    EXPECT_EQ(request.updatesSeen(), 1);
    EXPECT_EQ(request.coordinate(), std::make_pair(-33.9, 151.2));
}

TEST_F(GeoClueTest, SignalsFromAnyoneButTheServiceAreIgnored)
{
    StartGeoClue();
    Platform::GetLocationInterface request;
    ASSERT_TRUE(RunMainLoopUntil([&] { return ClientState().endsWith(QLatin1String("|active")); }, 10));
    // A close fix the service holds but never announced, announced by another program.
    const QString forged = QStringLiteral("/org/freedesktop/GeoClue2/Location/forged");
    const QDBusMessage added = mBus.Call(
        kGeoClue, kManagerPath, kMock, QStringLiteral("AddObject"),
        {forged, QStringLiteral("org.freedesktop.GeoClue2.Location"),
         QVariant::fromValue(QVariantMap{{"Latitude", 1.0}, {"Longitude", 1.0}, {"Accuracy", 5.0}}),
         QVariant::fromValue(QList<QVariant>())});
    ASSERT_NE(added.type(), QDBusMessage::ErrorMessage) << added.errorMessage().toStdString();
    QDBusConnection other = QDBusConnection::connectToBus(mBus.Address(), QStringLiteral("location-forger"));
    ASSERT_TRUE(other.isConnected());
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/GeoClue2/Client/1"),
                                                     QStringLiteral("org.freedesktop.GeoClue2.Client"),
                                                     QStringLiteral("LocationUpdated"));
    signal << QVariant::fromValue(QDBusObjectPath("/")) << QVariant::fromValue(QDBusObjectPath(forged));
    ASSERT_TRUE(other.send(signal));
    // The bus has routed the signal once it answers the forger's next call.
    other.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                              QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));
    Update(48.85, 2.35, 30);
    ASSERT_TRUE(RunMainLoopUntil([&] { return request.isDone(); }, 10));
    EXPECT_EQ(request.coordinate(), std::make_pair(48.85, 2.35));
    QDBusConnection::disconnectFromBus(QStringLiteral("location-forger"));
}

TEST_F(GeoClueTest, ServiceErrorsFailTheActionAndStopTheMacro)
{
    const struct
    {
        const char* name;
        bool running;
        const char* refusal;
        // A client property the service will not have set: its Set fails while Start, sent
        // before that answer, succeeds.
        const char* refusedProperty;
        QString expected;
        // The last client's state afterwards; empty when none was made.
        QString client;
    } cases[] = {
        {"no location service", false, nullptr, nullptr,
         "Get Location Action failed with error The name org.freedesktop.GeoClue2 was not provided by any .service "
         "files",
         {}},
        {"access refused", true, "Geolocation disabled for UID 0", nullptr,
         "Get Location Action failed with error Geolocation disabled for UID 0", {}},
        {"accuracy level refused", true, nullptr, "RequestedAccuracyLevel",
         "Get Location Action failed with error no such property RequestedAccuracyLevel", "quavrel-engine|-|stopped"},
    };
    bool started = false;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.running)
        {
            // A service of each case's own: the one before gives its name up first.
            if (started)
            {
                ASSERT_NE(mBus.Call(kGeoClue, kManagerPath, kMock, QStringLiteral("Vanish")).type(),
                          QDBusMessage::ErrorMessage);
            }
            StartGeoClue();
            started = true;
        }
        if (c.refusal)
        {
            const QDBusMessage refused =
                mBus.Call(kGeoClue, kManagerPath, kMock, QStringLiteral("Refuse"),
                          {QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"), QString::fromUtf8(c.refusal)});
            ASSERT_NE(refused.type(), QDBusMessage::ErrorMessage) << refused.errorMessage().toStdString();
        }
        if (c.refusedProperty)
        {
            const QDBusMessage dropped = mBus.Call(kGeoClue, kManagerPath, kMock, QStringLiteral("DropProperty"),
                                                   {QString::fromUtf8(c.refusedProperty)});
            ASSERT_NE(dropped.type(), QDBusMessage::ErrorMessage) << dropped.errorMessage().toStdString();
        }
        ScopedLogPreferences logs({});
        StartAction();
        ASSERT_TRUE(WaitForMacroEnd());
        EXPECT_EQ(FailureLogged(), c.expected);
        EXPECT_EQ(Get(QStringLiteral("Where")), QStringLiteral("nowhere"));
        EXPECT_EQ(Get(QStringLiteral("Went On")), QStringLiteral("no"));
        if (!c.client.isEmpty())
        {
            EXPECT_TRUE(WaitForClient(c.client)) << ClientState().toStdString();
        }
    }
}

TEST_F(GeoClueTest, AFixThatNeverGetsCloseEndsInTheTimeOutAndStopsTheClient)
{
    StartGeoClue();
    ScopedLogPreferences logs({});
    StartAction();
    ASSERT_TRUE(WaitForClient(QStringLiteral("quavrel-engine|6|active")));
    Update(51.5, -0.12, 60000);
    // Past the type's twenty seconds.
    mClock.Advance(20.5);
    ASSERT_TRUE(WaitForMacroEnd());
    XErrorHandler::Flush();
    EXPECT_FALSE(ScopedLogPreferences::Lines().filter(QStringLiteral("Timeout exceeded for action %1").arg(kActionUID)).isEmpty())
        << ScopedLogPreferences::Lines().join(u'\n').toStdString();
    EXPECT_EQ(Get(QStringLiteral("Where")), QStringLiteral("nowhere"));
    EXPECT_TRUE(WaitForClient(QStringLiteral("quavrel-engine|6|stopped")));
}

// Requests share the bus subscriptions: each must still hear only its own client, a service
// that goes must fail the request it serves, and one that comes back must serve the next.
TEST_F(GeoClueTest, RequestsInTurnAndAServiceThatGoesAndComesBack)
{
    StartGeoClue();
    for (const double latitude : {40.0, 41.0})
    {
        SCOPED_TRACE(latitude);
        Platform::GetLocationInterface request;
        ASSERT_TRUE(RunMainLoopUntil([&] { return ClientState().endsWith(QLatin1String("|active")); }, 10));
        Update(latitude, 3, 20);
        ASSERT_TRUE(RunMainLoopUntil([&] { return request.isDone(); }, 10));
        EXPECT_FALSE(request.error());
        EXPECT_EQ(request.coordinate(), std::make_pair(latitude, 3.0));
        EXPECT_TRUE(RunMainLoopUntil([&] { return ClientState().endsWith(QLatin1String("|stopped")); }, 10));
    }
    {
        Platform::GetLocationInterface request;
        ASSERT_TRUE(RunMainLoopUntil([&] { return ClientState().endsWith(QLatin1String("|active")); }, 10));
        const QDBusMessage vanished = mBus.Call(kGeoClue, kManagerPath, kMock, QStringLiteral("Vanish"));
        ASSERT_NE(vanished.type(), QDBusMessage::ErrorMessage) << vanished.errorMessage().toStdString();
        ASSERT_TRUE(RunMainLoopUntil([&] { return request.isDone(); }, 10));
        EXPECT_EQ(request.error(), QStringLiteral("failed with error the location service stopped"));
    }
    // Another process now owns the name, under a unique name of its own.
    StartGeoClue();
    Platform::GetLocationInterface request;
    ASSERT_TRUE(RunMainLoopUntil([&] { return ClientState().endsWith(QLatin1String("|active")); }, 10));
    Update(42, 4, 20);
    ASSERT_TRUE(RunMainLoopUntil([&] { return request.isDone(); }, 10));
    EXPECT_FALSE(request.error());
    EXPECT_EQ(request.coordinate(), std::make_pair(42.0, 4.0));
}

TEST(GetLocationResult, IsSixDecimalsWithAPeriodWhateverTheLocale)
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(AGetLocation::ResultText(51.5, -0.12), QStringLiteral("51.500000,-0.120000"));
    EXPECT_EQ(AGetLocation::ResultText(-90, 180), QStringLiteral("-90.000000,180.000000"));
    QLocale::setDefault(previous);
    AGetLocation action;
    EXPECT_TRUE(action.HasTimeOut());
    EXPECT_EQ(action.DefaultTimeOutPeriod(), 20);
    EXPECT_TRUE(action.ActionCanFail());
    EXPECT_TRUE(action.DefaultStopOnFailure());
    EXPECT_EQ(action.GetDisplayKind(), kDisplayResultsVariable);
}

} // namespace GetLocationTests
