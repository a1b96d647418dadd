// The destination table: typed hosts, what the network reports through the simulated browser,
// pruning at start, and answers that come after the end. Time is the test clock's.
#include <gtest/gtest.h>

#include "ClipboardTransfer/ClipboardDestinations.h"
#include "Defines/QVPreferences.h"
#include "HTTPServer/WebServerIdentity.h"
#include "HTTPServer/WebServerInterface.h"
#include "HTTPServer/WebServicePublisher.h"
#include "LogTestSupport.h"
#include "Platform/Clock.h"
#include "Platform/Workspace.h"
#include "TestSupport.h"
#include "Utility/Scheduling/PerformCoalesced.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"

namespace
{

constexpr double k1970To2001 = 978307200.0;

FoundService Service(const QString& name, bool secure = false, int interface = 1)
{
    return {name, QString::fromLatin1(secure ? kSecureClipboardServiceType : kClipboardServiceType), QStringLiteral("local"),
            interface, 0};
}

class DestinationsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QVPreferences::Remove(QVPreferences::kClipboardDestinationsID);
        QVPreferences::Set(QVPreferences::kWebServerHTTPPortID, uint32_t(4490));
        mBrowser = std::make_shared<SimulatedServiceBrowser>();
        ServiceBrowser::Install(mBrowser);
    }
    void TearDown() override
    {
        if (ClipboardDestinations::IsStarted())
            ClipboardDestinations::Stop();
        ServiceBrowser::Install(nullptr);
    }

    double Now() const { return Platform::Clock::Get().AbsoluteTime() + k1970To2001; }

    static QVariantMap Stored() { return QVPreferences::GetDictionary(QVPreferences::kClipboardDestinationsID).value_or(QVariantMap()); }
    static QVariantMap RecordOf(const QString& name) { return PlistDictionary(ClipboardDestinations::Destinations().value(name)).value_or(QVariantMap()); }

    // Found by the browser of its type and resolved to host and port.
    void FindAndResolve(const FoundService& service, const QString& host, int port)
    {
        mBrowser->Find(service);
        ASSERT_TRUE(mBrowser->IsResolving(service));
        mBrowser->AnswerResolved(service, host, port);
    }

    TestSupport::ScopedTestClock mClock;
    std::shared_ptr<SimulatedServiceBrowser> mBrowser;
};

TEST_F(DestinationsTest, TypedHostsMakeRecordsReusedByHostAndPort)
{
    ClipboardDestinations::Start();
    const struct
    {
        // Starts from an empty table.
        bool fresh;
        const char* typed;
        bool secure;
        const char* name;
        const char* portKey;
        qint64 port;
        const char* url;
    } cases[] = {
        {true, "studio:8080", true, "studio", "ports", 8080, "https://studio:8080/clipboard/"},
        {true, "studio", false, "studio", "port", 4490, "http://studio:4490/clipboard/"},
        // The same host and port again: the same record.
        {false, "studio", false, "studio", "port", 4490, "http://studio:4490/clipboard/"},
        {false, "studio", true, "studio 2", "ports", 4491, "https://studio:4491/clipboard/"},
        {false, "studio:8080", false, "studio 3", "port", 8080, "http://studio:8080/clipboard/"},
        {false, "studio:4491", true, "studio 2", "ports", 4491, "https://studio:4491/clipboard/"},
        {false, "10.0.1.2:4490", false, "10.0.1.2", "port", 4490, "http://10.0.1.2:4490/clipboard/"},
        {false, "mac-mini.local", true, "mac-mini.local", "ports", 4491, "https://mac-mini.local:4491/clipboard/"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        if (c.fresh)
        {
            ClipboardDestinations::Stop();
            QVPreferences::Remove(QVPreferences::kClipboardDestinationsID);
            ClipboardDestinations::Start();
        }
        mClock.Advance(10);
        const std::optional<QString> name = ClipboardDestinations::UsedHost(QString::fromUtf8(c.typed), c.secure);
        ASSERT_TRUE(name);
        EXPECT_EQ(*name, QString::fromUtf8(c.name));
        const QVariantMap record = RecordOf(*name);
        EXPECT_EQ(record.value(QStringLiteral("name")).toString(), *name);
        EXPECT_EQ(PlistInteger(record.value(QString::fromLatin1(c.portKey))), c.port);
        EXPECT_EQ(record.size(), 4) << "name, host, one port key and when";
        // A use is saved at once, with its time.
        EXPECT_TRUE(PlistEqual(Stored().value(*name), record));
        EXPECT_EQ(PlistReal(record.value(QStringLiteral("when"))), Now());
        EXPECT_EQ(ClipboardDestinations::URLForName(*name), QString::fromUtf8(c.url));
        EXPECT_EQ(ClipboardDestinations::IsSecure(*name), c.secure);
    }
    EXPECT_EQ(ClipboardDestinations::Destinations().keys(),
              (QStringList{QStringLiteral("10.0.1.2"), QStringLiteral("mac-mini.local"), QStringLiteral("studio"),
                           QStringLiteral("studio 2"), QStringLiteral("studio 3")}));
    EXPECT_FALSE(ClipboardDestinations::URLForName(QStringLiteral("nowhere")));
}

TEST_F(DestinationsTest, TheHTTPPortPreferenceGivesTheDefaultPorts)
{
    QVPreferences::Set(QVPreferences::kWebServerHTTPPortID, uint32_t(5000));
    ClipboardDestinations::Start();
    EXPECT_EQ(ClipboardDestinations::URLForName(*ClipboardDestinations::UsedHost(QStringLiteral("a"), false)),
              QStringLiteral("http://a:5000/clipboard/"));
    EXPECT_EQ(ClipboardDestinations::URLForName(*ClipboardDestinations::UsedHost(QStringLiteral("a"), true)),
              QStringLiteral("https://a:5001/clipboard/"));
    EXPECT_FALSE(ClipboardDestinations::UsedHost(QString(), true));
    EXPECT_EQ(ClipboardDestinations::Destinations().size(), 2);
}

TEST_F(DestinationsTest, StartForgetsRecordsUnusedForThirtyDays)
{
    const double now = Now();
    auto record = [](const char* name, const QVariant& when) {
        QVariantMap r{{QStringLiteral("name"), QString::fromUtf8(name)},
                      {QStringLiteral("host"), QString::fromUtf8(name)},
                      {QStringLiteral("port"), qint64(4490)}};
        if (when.isValid())
            r.insert(QStringLiteral("when"), when);
        return r;
    };
    QVPreferences::Set(QVPreferences::kClipboardDestinationsID,
                       QVariantMap{{QStringLiteral("old"), record("old", now - 31 * 86400.0)},
                                   {QStringLiteral("young"), record("young", now - 29 * 86400.0)},
                                   {QStringLiteral("timeless"), record("timeless", QVariant())},
                                   {QStringLiteral("garbled"), QStringLiteral("not a record")}});
    ClipboardDestinations::Start();
    EXPECT_EQ(ClipboardDestinations::Destinations().keys(), QStringList{QStringLiteral("young")});
    // Pruning changes only the table in memory; the file follows at the next save.
    ClipboardDestinations::Stop();
    EXPECT_EQ(Stored().keys(), QStringList{QStringLiteral("young")});
}

TEST_F(DestinationsTest, ResolvedServicesBecomeRecordsWithThePortOfTheirType)
{
    ClipboardDestinations::Start();
    EXPECT_TRUE(mBrowser->IsBrowsing(QString::fromLatin1(kClipboardServiceType)));
    EXPECT_TRUE(mBrowser->IsBrowsing(QString::fromLatin1(kSecureClipboardServiceType)));

    FindAndResolve(Service(QStringLiteral("Studio")), QStringLiteral("studio.local"), 4490);
    QVariantMap record = RecordOf(QStringLiteral("Studio"));
    EXPECT_EQ(record.value(QStringLiteral("host")).toString(), QStringLiteral("studio.local"));
    EXPECT_EQ(PlistInteger(record.value(QStringLiteral("port"))), 4490);
    EXPECT_FALSE(record.contains(QStringLiteral("ports")));
    EXPECT_FALSE(ClipboardDestinations::IsSecure(QStringLiteral("Studio")));
    EXPECT_FALSE(mBrowser->IsResolving(Service(QStringLiteral("Studio"))));

    mClock.Advance(5);
    FindAndResolve(Service(QStringLiteral("Studio"), true), QStringLiteral("studio.local"), 4491);
    record = RecordOf(QStringLiteral("Studio"));
    EXPECT_EQ(PlistInteger(record.value(QStringLiteral("port"))), 4490);
    EXPECT_EQ(PlistInteger(record.value(QStringLiteral("ports"))), 4491);
    EXPECT_EQ(PlistReal(record.value(QStringLiteral("when"))), Now());
    EXPECT_TRUE(ClipboardDestinations::IsSecure(QStringLiteral("Studio")));
    EXPECT_EQ(ClipboardDestinations::URLForName(QStringLiteral("Studio")), QStringLiteral("https://studio.local:4491/clipboard/"));
}

TEST_F(DestinationsTest, ResolvedRecordsAreSavedAtTheNextUseOrAtStop)
{
    ClipboardDestinations::Start();
    FindAndResolve(Service(QStringLiteral("Studio")), QStringLiteral("studio.local"), 4490);
    EXPECT_TRUE(Stored().isEmpty());
    ClipboardDestinations::Stop();
    EXPECT_EQ(Stored().keys(), QStringList{QStringLiteral("Studio")});
}

// The address asked for a send counts as a use: its time is kept at once and saved a second
// after the last such use (a write waits for the disk, and the post goes first), or at Stop.
TEST_F(DestinationsTest, ASendsUseIsSavedASecondLaterOrAtStop)
{
    ClipboardDestinations::Start();
    const std::optional<QString> name = ClipboardDestinations::UsedHost(QStringLiteral("studio"), false);
    ASSERT_TRUE(name);
    const auto storedWhen = [&] {
        return PlistReal(PlistDictionary(Stored().value(*name)).value_or(QVariantMap()).value(QStringLiteral("when")))
            .value_or(0);
    };
    double saved = storedWhen();
    EXPECT_EQ(saved, Now());
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        mClock.Advance(10);
        ASSERT_TRUE(ClipboardDestinations::URLForName(*name));
        EXPECT_EQ(PlistReal(RecordOf(*name).value(QStringLiteral("when"))), Now());
        const double used = Now();
        mClock.Advance(0.9);
        PerformCoalesced::WaitForQueue();
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(storedWhen(), saved);
        mClock.Advance(0.2);
        EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] {
            PerformCoalesced::WaitForQueue();
            return storedWhen() == used;
        }));
        saved = used;
    }
    // Used and stopped at once: Stop saves it.
    mClock.Advance(10);
    ASSERT_TRUE(ClipboardDestinations::URLForName(*name));
    const double last = Now();
    ClipboardDestinations::Stop();
    EXPECT_EQ(storedWhen(), last);
}

TEST_F(DestinationsTest, ASecondHostWithTheSameNameIsLoggedAndLeftOut)
{
    ScopedLogPreferences logs({});
    ClipboardDestinations::Start();
    FindAndResolve(Service(QStringLiteral("Studio")), QStringLiteral("studio.local"), 4490);
    FindAndResolve(Service(QStringLiteral("Studio"), false, 2), QStringLiteral("other.local"), 5000);
    const QVariantMap record = RecordOf(QStringLiteral("Studio"));
    EXPECT_EQ(record.value(QStringLiteral("host")).toString(), QStringLiteral("studio.local"));
    EXPECT_EQ(PlistInteger(record.value(QStringLiteral("port"))), 4490);
    EXPECT_TRUE(logs.Lines().contains(
        QStringLiteral("Multiple hosts with name Studio and different host names (studio.local and other.local)")))
        << logs.Lines().join(u'\n').toStdString();
}

TEST_F(DestinationsTest, AnswersOutsideTheAcceptedFormAddNothing)
{
    ClipboardDestinations::Start();
    const QString longName(64, QLatin1Char('n'));
    const struct
    {
        QString name;
        QString host;
        int port;
    } cases[] = {
        {QString(), QStringLiteral("a.local"), 4490},
        {QStringLiteral("NoHost"), QString(), 4490},
        {QStringLiteral("PortZero"), QStringLiteral("a.local"), 0},
        {QStringLiteral("PortTooHigh"), QStringLiteral("a.local"), 65536},
        {QStringLiteral("PortNegative"), QStringLiteral("a.local"), -1},
        {longName, QStringLiteral("a.local"), 4490},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name.toStdString());
        FindAndResolve(Service(c.name), c.host, c.port);
        EXPECT_FALSE(mBrowser->IsResolving(Service(c.name)));
    }
    EXPECT_TRUE(ClipboardDestinations::Destinations().isEmpty());
    // 63 bytes is a whole DNS-SD label: accepted.
    FindAndResolve(Service(QString(21, QChar(0x00E9)) + QString(21, QLatin1Char('e'))), QStringLiteral("a.local"), 4490);
    EXPECT_EQ(ClipboardDestinations::Destinations().size(), 1);
}

TEST_F(DestinationsTest, AResolveSilentForSixtySecondsIsForgotten)
{
    ClipboardDestinations::Start();
    const FoundService studio = Service(QStringLiteral("Studio"));
    mBrowser->Find(studio);
    mClock.Advance(59.9);
    EXPECT_TRUE(mBrowser->IsResolving(studio));
    mClock.Advance(0.2);
    EXPECT_FALSE(mBrowser->IsResolving(studio));
    // An answer after the deadline belongs to a resolve that is over.
    mBrowser->AnswerResolved(studio, QStringLiteral("studio.local"), 4490);
    EXPECT_TRUE(ClipboardDestinations::Destinations().isEmpty());
    // Reported again, it is resolved again.
    FindAndResolve(studio, QStringLiteral("studio.local"), 4490);
    EXPECT_EQ(ClipboardDestinations::Destinations().size(), 1);
    mClock.Advance(120);
    EXPECT_EQ(ClipboardDestinations::Destinations().size(), 1);
}

TEST_F(DestinationsTest, RemovedOrUnresolvedServicesKeepTheirRecords)
{
    ClipboardDestinations::Start();
    const FoundService studio = Service(QStringLiteral("Studio"));
    FindAndResolve(studio, QStringLiteral("studio.local"), 4490);
    for (const bool removed : {true, false})
    {
        SCOPED_TRACE(removed ? "removed" : "not resolved");
        mBrowser->Find(studio);
        ASSERT_TRUE(mBrowser->IsResolving(studio));
        if (removed)
            mBrowser->Remove(studio);
        else
            mBrowser->AnswerNotResolved(studio);
        EXPECT_FALSE(mBrowser->IsResolving(studio));
        EXPECT_EQ(ClipboardDestinations::Destinations().keys(), QStringList{QStringLiteral("Studio")});
    }
}

TEST_F(DestinationsTest, LateCallbacksAfterStopReachNothing)
{
    ClipboardDestinations::Start();
    const FoundService pending = Service(QStringLiteral("Pending"));
    mBrowser->Find(pending);
    ClipboardDestinations::Stop();
    EXPECT_FALSE(mBrowser->IsResolving(pending));
    EXPECT_FALSE(mBrowser->IsBrowsing(QString::fromLatin1(kClipboardServiceType)));
    const size_t timers = Platform::Clock::Get().PendingAfterCount();

    mBrowser->AnswerResolved(pending, QStringLiteral("pending.local"), 4490);
    mBrowser->Find(Service(QStringLiteral("Late")));
    mBrowser->AnswerNotResolved(pending);
    mBrowser->Remove(pending);
    mClock.Advance(120);
    EXPECT_FALSE(mBrowser->IsResolving(Service(QStringLiteral("Late"))));
    EXPECT_LE(Platform::Clock::Get().PendingAfterCount(), timers);
    EXPECT_TRUE(Stored().isEmpty());
    EXPECT_TRUE(ClipboardDestinations::Destinations().isEmpty());
    EXPECT_FALSE(ClipboardDestinations::UsedHost(QStringLiteral("studio"), false));
}

TEST_F(DestinationsTest, StartTwiceOrStopUnstartedChangesNothing)
{
    ClipboardDestinations::Stop();
    EXPECT_FALSE(ClipboardDestinations::IsStarted());
    ClipboardDestinations::Start();
    ClipboardDestinations::UsedHost(QStringLiteral("studio"), false);
    ClipboardDestinations::Start();
    EXPECT_EQ(ClipboardDestinations::Destinations().keys(), QStringList{QStringLiteral("studio")});
}

TEST_F(DestinationsTest, TheOldestRecordsMakeRoomBeyondTheLimit)
{
    QVariantMap table;
    const double now = Now();
    for (int i = 0; i < ClipboardServiceBrowser::kMaximumDestinations; ++i)
    {
        const QString name = QStringLiteral("host%1").arg(i);
        table.insert(name, QVariantMap{{QStringLiteral("name"), name},
                                       {QStringLiteral("host"), name},
                                       {QStringLiteral("port"), qint64(4490)},
                                       {QStringLiteral("when"), now - 1000 + i}});
    }
    QVPreferences::Set(QVPreferences::kClipboardDestinationsID, table);
    ClipboardDestinations::Start();
    FindAndResolve(Service(QStringLiteral("Newcomer")), QStringLiteral("new.local"), 4490);
    ClipboardDestinations::UsedHost(QStringLiteral("typed"), false);
    const QVariantMap destinations = ClipboardDestinations::Destinations();
    EXPECT_EQ(destinations.size(), ClipboardServiceBrowser::kMaximumDestinations);
    EXPECT_FALSE(destinations.contains(QStringLiteral("host0")));
    EXPECT_FALSE(destinations.contains(QStringLiteral("host1")));
    EXPECT_TRUE(destinations.contains(QStringLiteral("host2")));
    EXPECT_TRUE(destinations.contains(QStringLiteral("Newcomer")));
    EXPECT_TRUE(destinations.contains(QStringLiteral("typed")));
}

TEST_F(DestinationsTest, WithoutADaemonOnlyTypedHostsAreOfferedAndThatIsSaidOnce)
{
    ScopedLogPreferences logs({});
    mBrowser->SetAvailable(false);
    const QString line = QStringLiteral("Finding other computers is not available on this system (avahi-daemon is not running)");
    for (int start = 0; start < 2; ++start)
    {
        ClipboardDestinations::Start();
        EXPECT_FALSE(mBrowser->IsBrowsing(QString::fromLatin1(kClipboardServiceType)));
        EXPECT_EQ(ClipboardDestinations::UsedHost(QStringLiteral("studio"), false), QStringLiteral("studio"));
        ClipboardDestinations::Stop();
    }
    EXPECT_EQ(logs.Lines().count(line), 1) << logs.Lines().join(u'\n').toStdString();
}

TEST_F(DestinationsTest, AResolvedNameIsAnnouncedOneSecondLater)
{
    QV_REQUIRE_PRIVATE_BUS();
    QStringList announced;
    const int observer = 0;
    XNotificationCenter::AddCocoaObserver(
        &observer,
        [&](const XNotification& n) {
            announced << PlistString(n.userInfo.value_or(QVariantMap()).value(QStringLiteral("ResolvedName"))).value_or(QStringLiteral("?"));
        },
        QStringLiteral("QV_NetServiceResolvedName"));
    ClipboardDestinations::Start();
    FindAndResolve(Service(QStringLiteral("Studio")), QStringLiteral("studio.local"), 4490);
    ASSERT_TRUE(TestSupport::DrainBus());
    mClock.Advance(0.9);
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_TRUE(announced.isEmpty());
    mClock.Advance(0.1);
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_EQ(announced, QStringList{QStringLiteral("Studio")});
    XNotificationCenter::RemoveEveryCocoaObserver(&observer);
}

TEST_F(DestinationsTest, HostsInLocalAreLookedUpThroughTheDaemonAndOthersLeftToTheSystem)
{
    mBrowser->SetHostAddress(QStringLiteral("studio.local"), QStringLiteral("10.0.1.7"));
    mBrowser->SetHostAddress(QStringLiteral("Attic.LOCAL"), QStringLiteral("fe80::1"));
    const struct
    {
        const char* host;
        std::optional<QString> expected;
    } cases[] = {
        {"studio.local", QStringLiteral("10.0.1.7")},
        {"Attic.LOCAL", QStringLiteral("fe80::1")},
        {"unknown.local", std::nullopt},
        // Not in .local: the name itself, for the system's resolver.
        {"10.0.1.2", QStringLiteral("10.0.1.2")},
        {"studio.example.org", QStringLiteral("studio.example.org")},
        {"localhost", QStringLiteral("localhost")},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.host);
        bool answered = false;
        std::optional<QString> address;
        ClipboardDestinations::LookUpHost(QString::fromUtf8(c.host), [&](std::optional<QString> a) {
            answered = true;
            address = a;
        });
        // Always later, so a caller can hold state across the call.
        EXPECT_FALSE(answered);
        ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return answered; }, 5));
        EXPECT_EQ(address, c.expected);
    }
}

// This engine's own clipboard services, as the web server registered them.
class OwnServicesTest : public DestinationsTest
{
protected:
    void SetUp() override
    {
        DestinationsTest::SetUp();
        mPublisher = std::make_shared<SimulatedWebServicePublisher>();
        WebServicePublisher::Install(mPublisher);
        QVPreferences::SetBoolean(QVPreferences::kWebServerReceiveClipboardsID, true);
        WebServerInterface::StartWithHTTP(0, 0);
    }
    void TearDown() override
    {
        WebServerInterface::Stop();
        EXPECT_TRUE(TestSupport::RunMainLoopUntil([] { return !WebServerIdentity::LookingUpForTesting(); }));
        WebServerIdentity::ForgetForTesting();
        WebServicePublisher::Install(nullptr);
        DestinationsTest::TearDown();
    }
    std::shared_ptr<SimulatedWebServicePublisher> mPublisher;
};

TEST_F(OwnServicesTest, OwnServicesAreNeverListed)
{
    const QStringList ours = mPublisher->RegisteredNames();
    ASSERT_FALSE(ours.isEmpty());
    ClipboardDestinations::Start();
    for (const QString& name : ours)
        for (const bool secure : {false, true})
        {
            SCOPED_TRACE(name.toStdString());
            mBrowser->Find(Service(name, secure));
            EXPECT_FALSE(mBrowser->IsResolving(Service(name, secure)));
        }
    const FoundService other = Service(QStringLiteral("Elsewhere"));
    mBrowser->Find(other);
    mBrowser->AnswerResolved(other, QStringLiteral("elsewhere.local"), 4490);
    EXPECT_EQ(ClipboardDestinations::Destinations().keys(), QStringList{QStringLiteral("Elsewhere")});
    for (const QString& name : ours)
        EXPECT_FALSE(ClipboardDestinations::Destinations().contains(name));
}

} // namespace
