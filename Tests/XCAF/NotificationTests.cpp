#include <gtest/gtest.h>

#include <fcntl.h>
#include <map>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QPointF>

#include "LogTestSupport.h"
#include "Defines/QVPreferences.h"
#include "Platform/NotificationBus.h"
#include "Platform/Platform.h"
#include "TestSupport.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"

using TestSupport::RunMainLoopUntil;

namespace NotificationTests
{
struct Received
{
    QString name;
    std::optional<QVariantMap> userInfo;
    bool onMainThread = false;
};

class Recorder : public XNotificationCenter
{
public:
    explicit Recorder(std::vector<Received>* log) : mLog(log) {}
    void NotificationCallback(const QString& name, const std::optional<QVariantMap>& userInfo) override
    {
        mLog->push_back({name, userInfo, IsMainThread()});
    }

private:
    std::vector<Received>* mLog;
};

int CountLinesContaining(const QString& text)
{
    int count = 0;
    for (const QString& line : ScopedLogPreferences::Lines())
        count += line.contains(text) ? 1 : 0;
    return count;
}

// Emits `name` from a connection of its own that then leaves the bus, and returns once the bus
// has seen it go, without running the main loop: the signal is handled after its sender left,
// as with a poster that exits at once.
bool EmitFromASenderThatLeaves(const QString& name)
{
    const QString connectionName = QStringLiteral("leaving-poster");
    QString unique;
    {
        QDBusConnection poster = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName);
        unique = poster.baseService();
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/com/tollmere/quavrel/notification"),
                                                         QStringLiteral("com.tollmere.quavrel.notification"), name);
        signal << QByteArray();
        if (!poster.send(signal))
            return false;
        // One round trip on the same connection: the signal has reached the bus before it.
        (void)poster.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus"));
    }
    QDBusConnection::disconnectFromBus(connectionName);
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    const QDeadlineTimer deadline(10000);
    while (bus->isServiceRegistered(unique).value())
        if (deadline.hasExpired())
            return false;
    return true;
}

class Notifications : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TestSupport::PrivateBus()) << "no dbus-daemon";
        // Registrations an earlier test left behind in this process must not answer here.
        XNotificationCenter::ResetForTesting();
    }
};

TEST_F(Notifications, InheritingReceiverGetsNamesAndUserInfoUntilDestroyed)
{
    std::vector<Received> log;
    auto receiver = std::make_unique<Recorder>(&log);
    receiver->AddObserver(QStringLiteral("QV_TestA"));
    receiver->AddObserver(QStringLiteral("QV_TestB"));
    receiver->AddObserver(QStringLiteral("QV_TestEmpty"));

    const QVariantMap info{{QStringLiteral("Variable"), QStringLiteral("Größe ✓")},
                           {QStringLiteral("Count"), qint64(42)},
                           {QStringLiteral("List"), QVariantList{qint64(1), QStringLiteral("two")}}};
    XNotificationCenter::PostNotification(QStringLiteral("QV_TestA"), info);
    XNotificationCenter::PostNotification(QStringLiteral("QV_TestB"));
    XNotificationCenter::PostNotification(QStringLiteral("QV_TestEmpty"), QVariantMap());
    XNotificationCenter::PostNotification(QStringLiteral("QV_TestUnobserved"), info);
    EXPECT_TRUE(log.empty()) << "delivery must come from the bus, after the post returns";

    ASSERT_TRUE(TestSupport::DrainBus());
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].name, QStringLiteral("QV_TestA"));
    ASSERT_TRUE(log[0].userInfo);
    EXPECT_TRUE(PlistEqual(QVariant(*log[0].userInfo), QVariant(info)));
    EXPECT_TRUE(log[0].onMainThread);
    EXPECT_EQ(log[1].name, QStringLiteral("QV_TestB"));
    EXPECT_FALSE(log[1].userInfo) << "no user info arrives as null";
    ASSERT_TRUE(log[2].userInfo) << "an empty dictionary stays a dictionary";
    EXPECT_TRUE(log[2].userInfo->isEmpty());

    receiver.reset();
    XNotificationCenter::PostNotification(QStringLiteral("QV_TestA"), info);
    XNotificationCenter::PostNotification(QStringLiteral("QV_TestB"));
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(Notifications, RemovingAnUnregisteredNameAssertsAndKeepsTheOthers)
{
    ScopedLogPreferences logging({});
    std::vector<Received> log;
    Recorder receiver(&log);
    receiver.AddObserver(QStringLiteral("QV_TestKept"));
    receiver.AddObserver(QStringLiteral("QV_TestKept"));
    receiver.RemoveObserver(QStringLiteral("QV_TestNeverAdded"));
    EXPECT_EQ(CountLinesContaining(QStringLiteral("Assertion Failed: ![mRegistered containsObject:name]")), 1);
    EXPECT_EQ(CountLinesContaining(QStringLiteral("Assertion Failed: [mRegistered containsObject:name]")), 1);

    XNotificationCenter::PostNotification(QStringLiteral("QV_TestKept"));
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_EQ(log.size(), 1u) << "a duplicate AddObserver must not deliver twice";

    receiver.RemoveObserver(QStringLiteral("QV_TestKept"));
    XNotificationCenter::PostNotification(QStringLiteral("QV_TestKept"));
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(Notifications, SelectorReceiversLogUnmatchedRegistrations)
{
    ScopedLogPreferences logging({});
    int owner = 0;
    int otherOwner = 0;
    int calls = 0;
    const auto count = [&](const XNotification& notification) {
        EXPECT_EQ(notification.object.toString(), kQVNotificationObject);
        ++calls;
    };
    XNotificationCenter::AddCocoaObserver(&owner, count, QStringLiteral("QV_TestSel"));
    XNotificationCenter::AddCocoaObserver(&owner, count, QStringLiteral("QV_TestSel"));
    XNotificationCenter::RemoveCocoaObserver(&otherOwner, QStringLiteral("QV_TestSel"));
    XNotificationCenter::RemoveCocoaObserver(&owner, QStringLiteral("QV_TestOther"));

    const struct
    {
        const char* text;
        int times;
    } expected[] = {
        {"Duplicate AddCocoaObserver for QV_TestSel", 1},
        {"No Target for RemoveCocoaObserver for QV_TestSel", 1},
        {"Missing Name for RemoveCocoaObserver for QV_TestOther", 1},
    };
    for (const auto& line : expected)
        EXPECT_EQ(CountLinesContaining(QString::fromUtf8(line.text)), line.times) << line.text;

    XNotificationCenter::PostNotification(QStringLiteral("QV_TestSel"));
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_EQ(calls, 2) << "a duplicate registration registers again";

    XNotificationCenter::RemoveEveryCocoaObserver(&owner);
    XNotificationCenter::PostNotification(QStringLiteral("QV_TestSel"));
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_EQ(calls, 2);
}

TEST_F(Notifications, RemainingSelectorReceiversAreDumpedOnlyWhenZany)
{
    int owner = 0;
    const auto ignore = [](const XNotification&) {};
    XNotificationCenter::AddCocoaObserver(&owner, ignore, QStringLiteral("QV_TestDumpB"));
    XNotificationCenter::AddCocoaObserver(&owner, ignore, QStringLiteral("QV_TestDumpA"));
    const QString expected = QStringLiteral("observer %1: QV_TestDumpA,QV_TestDumpB").arg(QString::asprintf("%p", &owner));
    for (const bool zany : {false, true})
    {
        ScopedLogPreferences logging({{QStringLiteral("Zany"), zany}});
        XNotificationCenter::DumpRemainingCocoaNotifications();
        EXPECT_EQ(CountLinesContaining(expected), zany ? 1 : 0);
    }
    XNotificationCenter::RemoveEveryCocoaObserver(&owner);
}

TEST_F(Notifications, BlockObserverStopsTheMomentItIsReleased)
{
    std::optional<std::optional<QVariantMap>> seenInfo;
    auto withInfo = BlockNotificationObserver::blockNotificationObserver(
        QStringLiteral("QV_TestBlock"), [&](const std::optional<QVariantMap>& info) { seenInfo = info; });

    int laterCalls = 0;
    std::shared_ptr<BlockNotificationObserver> later;
    // Registered first, so it runs first and lets the second one go within the same delivery.
    auto releaser = BlockNotificationObserver::blockNotificationObserver(QStringLiteral("QV_TestBlock"),
                                                                          [&] { later.reset(); });
    later = BlockNotificationObserver::blockNotificationObserver(QStringLiteral("QV_TestBlock"), [&] { ++laterCalls; });

    XNotificationCenter::PostNotification(QStringLiteral("QV_TestBlock"));
    ASSERT_TRUE(TestSupport::DrainBus());
    ASSERT_TRUE(seenInfo.has_value());
    EXPECT_FALSE(seenInfo->has_value()) << "no user info reaches the block as nil";
    EXPECT_EQ(laterCalls, 0);
    EXPECT_FALSE(later);
}

TEST_F(Notifications, SignalsFromAnotherUserAreDropped)
{
    ScopedLogPreferences logging({});
    int calls = 0;
    auto observer = BlockNotificationObserver::blockNotificationObserver(QStringLiteral("QV_TestForeign"), [&] { ++calls; });
    Platform::NotificationBus::SetExpectedUserForTesting(unsigned(::geteuid()) + 1);
    XNotificationCenter::PostNotification(QStringLiteral("QV_TestForeign"));
    const bool logged = RunMainLoopUntil(
        [] { return CountLinesContaining(QStringLiteral("Distributed Notification QV_TestForeign from")) == 1; }, 10);
    Platform::NotificationBus::SetExpectedUserForTesting(std::nullopt);
    EXPECT_TRUE(logged);
    EXPECT_EQ(calls, 0);

    XNotificationCenter::PostNotification(QStringLiteral("QV_TestForeign"));
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_EQ(calls, 1);
}

TEST_F(Notifications, ASenderThatLeftTheUsersOwnBusIsHeardAndOnAnyOtherBusDropped)
{
    ScopedLogPreferences logging({});
    int calls = 0;
    auto observer = BlockNotificationObserver::blockNotificationObserver(QStringLiteral("QV_TestLeaver"), [&] { ++calls; });
    ASSERT_TRUE(EmitFromASenderThatLeaves(QStringLiteral("QV_TestLeaver")));
    EXPECT_TRUE(RunMainLoopUntil([&] { return calls == 1; }, 10));

    // A bus whose daemon is not this user's vouches for nobody who has left it.
    Platform::NotificationBus::SetExpectedUserForTesting(unsigned(::geteuid()) + 1);
    ASSERT_TRUE(EmitFromASenderThatLeaves(QStringLiteral("QV_TestLeaver")));
    const bool logged = RunMainLoopUntil(
        [] { return CountLinesContaining(QStringLiteral("dropped: sender left a bus not of this user")) == 1; }, 10);
    Platform::NotificationBus::SetExpectedUserForTesting(std::nullopt);
    EXPECT_TRUE(logged);
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_EQ(calls, 1);
}

TEST_F(Notifications, BadNamesAndUserInfoAreRefusedWithAReason)
{
    ScopedLogPreferences logging({});
    int calls = 0;
    auto observer = BlockNotificationObserver::blockNotificationObserver(QStringLiteral("QV_Test's Key"), [&] { ++calls; });
    XNotificationCenter::PostNotification(QStringLiteral("QV_Test's Key"));
    XNotificationCenter::PostNotification(QStringLiteral("QV_TestBadInfo"),
                                          QVariantMap{{QStringLiteral("Point"), QVariant(QPointF(1, 2))}});
    XNotificationCenter::PostNotification(QString());
    XNotificationCenter::PostNotification(QString(4097, QLatin1Char(' ')));
    EXPECT_EQ(CountLinesContaining(QStringLiteral("Distributed Notification QV_Test's Key not observed")), 1);
    EXPECT_EQ(CountLinesContaining(QStringLiteral("Distributed Notification QV_Test's Key not posted")), 1);
    EXPECT_EQ(CountLinesContaining(QStringLiteral("Distributed Notification QV_TestBadInfo not posted")), 1);
    EXPECT_EQ(CountLinesContaining(QStringLiteral("Assertion Failed: !IsEmpty( name )")), 1);
    EXPECT_EQ(CountLinesContaining(QStringLiteral("not posted: the name cannot travel")), 2);
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_EQ(calls, 0);
}

TEST_F(Notifications, NamesThatAreNotMemberNamesTravelAsTheirText)
{
    // Each observer records what reaches it; a name must reach its own observers only, once.
    const QString names[] = {
        QStringLiteral("Quavrel Stream Deck Key"),
        QStringLiteral("Quavrel Stream Deck"),
        QStringLiteral("QV_Test-Dash"),
        QStringLiteral("Größe, \\ \"quoted\" ✓"),
        QStringLiteral("Notification"), // a member name that is also the text form's member
        QString(512, QLatin1Char('x')) + QStringLiteral("."), // over 255: too long for a member
    };
    std::map<QString, std::vector<std::optional<QVariantMap>>> seen;
    std::vector<std::shared_ptr<BlockNotificationObserver>> observers;
    for (const QString& name : names)
        observers.push_back(BlockNotificationObserver::blockNotificationObserver(
            name, [&seen, name](const std::optional<QVariantMap>& info) { seen[name].push_back(info); }));

    for (const QString& name : names)
    {
        SCOPED_TRACE(name.left(40).toStdString());
        seen.clear();
        const QVariantMap info{{QStringLiteral("name"), name}};
        XNotificationCenter::PostNotification(name, info);
        ASSERT_TRUE(TestSupport::DrainBus());
        ASSERT_EQ(seen.size(), 1u);
        ASSERT_EQ(seen.begin()->first, name);
        ASSERT_EQ(seen.begin()->second.size(), 1u);
        ASSERT_TRUE(seen.begin()->second[0]);
        EXPECT_TRUE(PlistEqual(QVariant(*seen.begin()->second[0]), QVariant(info)));
    }

    // What a program outside the suite sends: the member "Notification" with (s name, ay info).
    seen.clear();
    QDBusMessage raw = QDBusMessage::createSignal(QStringLiteral("/com/tollmere/quavrel/notification"),
                                                  QStringLiteral("com.tollmere.quavrel.notification"),
                                                  QStringLiteral("Notification"));
    raw << QStringLiteral("Quavrel Stream Deck Key") << QByteArray();
    ASSERT_TRUE(QDBusConnection::sessionBus().send(raw));
    ASSERT_TRUE(RunMainLoopUntil([&] { return !seen.empty(); }, 10));
    ASSERT_TRUE(TestSupport::DrainBus());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen.begin()->first, QStringLiteral("Quavrel Stream Deck Key"));
    ASSERT_EQ(seen.begin()->second.size(), 1u);
    EXPECT_FALSE(seen.begin()->second[0]) << "an empty payload is no user info";

    // Once its observer has gone, nothing of that name arrives, and the others still do.
    observers[0].reset();
    seen.clear();
    XNotificationCenter::PostNotification(names[0]);
    XNotificationCenter::PostNotification(names[1]);
    ASSERT_TRUE(TestSupport::DrainBus());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen.begin()->first, names[1]);
}

TEST_F(Notifications, SecurityPreferenceChangesAreAnnounced)
{
    QVPreferences::Remove(QVPreferences::kEngineHasAssistiveDevicesID);
    int announced = 0;
    auto observer = BlockNotificationObserver::blockNotificationObserver(QStringLiteral("QV_EngineSecurityUpdated"),
                                                                         [&] { ++announced; });
    QVPreferences::SetSecurityBoolean(QVPreferences::kEngineHasAssistiveDevicesID, true);
    QVPreferences::SetSecurityBoolean(QVPreferences::kEngineHasAssistiveDevicesID, true); // unchanged: silent
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_EQ(announced, 1);
}

TEST(InternalNotifications, DeliverSynchronouslyInThisProcessOnly)
{
    std::vector<QString> seen;
    int owner = 0;
    XNotificationCenter::AddApplicationInternalObserver(
        &owner,
        [&](const XNotification& notification) {
            seen.push_back(notification.name + QLatin1Char(':') + notification.object.toString() + QLatin1Char(':') +
                           (notification.userInfo ? notification.userInfo->value(QStringLiteral("K")).toString()
                                                  : QStringLiteral("nil")));
        },
        QStringLiteral("QV_InternalTest"));
    XNotificationCenter::PostApplicationInternalNotification(QStringLiteral("QV_InternalTest"), QStringLiteral("obj"),
                                                             QVariantMap{{QStringLiteral("K"), QStringLiteral("v")}});
    XNotificationCenter::PostApplicationInternalNotification(QStringLiteral("QV_InternalTest"));
    XNotificationCenter::PostApplicationInternalNotification(QStringLiteral("QV_InternalOther"));
    EXPECT_EQ(seen, (std::vector<QString>{QStringLiteral("QV_InternalTest:obj:v"), QStringLiteral("QV_InternalTest::nil")}));

    XNotificationCenter::RemoveApplicationInternalObserver(&owner);
    XNotificationCenter::PostApplicationInternalNotification(QStringLiteral("QV_InternalTest"));
    EXPECT_EQ(seen.size(), 2u);
}

// ---------------------------------------------------------------------------------------------
// Two processes on one session bus.

// Reads one command line from standard input while the main loop runs.
bool ReadCommand(QByteArray& buffer, QByteArray& line)
{
    const bool got = RunMainLoopUntil(
        [&] {
            char chunk[256];
            const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
            if (n > 0)
                buffer.append(chunk, n);
            return buffer.contains('\n');
        },
        30);
    if (!got)
        return false;
    const qsizetype end = buffer.indexOf('\n');
    line = buffer.left(end).trimmed();
    buffer.remove(0, end + 1);
    return true;
}

QV_TEST_CHILD(NotificationPoster)
{
    ::fcntl(STDIN_FILENO, F_SETFL, ::fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
    QByteArray buffer;
    QByteArray line;
    while (ReadCommand(buffer, line))
    {
        if (line.startsWith("ping "))
            XNotificationCenter::PostNotification(
                QStringLiteral("QV_TestPing"),
                QVariantMap{{QStringLiteral("Count"), line.mid(5).toLongLong()},
                            {QStringLiteral("From"), QStringLiteral("child ✓")},
                            {QStringLiteral("Engine"), true}});
        else if (line.startsWith("key "))
        {
            const QList<QByteArray> fields = line.mid(4).split(' ');
            if (fields.size() != 3)
                return 2;
            XNotificationCenter::PostNotification(QStringLiteral("Quavrel Stream Deck Key"),
                                                  QVariantMap{{QStringLiteral("row"), fields[0].toLongLong()},
                                                              {QStringLiteral("column"), fields[1].toLongLong()},
                                                              {QStringLiteral("pressed"), fields[2] == "1"}});
        }
        else if (line == "done")
            XNotificationCenter::PostNotification(QStringLiteral("QV_TestDone"));
        else if (line == "quit")
            return 0;
    }
    return 1;
}

TEST_F(Notifications, ArriveFromAnotherProcessOnTheMainLoop)
{
    std::vector<Received> log;
    auto receiver = std::make_unique<Recorder>(&log);
    receiver->AddObserver(QStringLiteral("QV_TestPing"));
    int done = 0;
    auto doneObserver =
        BlockNotificationObserver::blockNotificationObserver(QStringLiteral("QV_TestDone"), [&] { ++done; });

    const size_t cachedBefore = Platform::NotificationBus::CachedSenderCount();
    auto child = TestSupport::StartChild(QStringLiteral("NotificationPoster"));
    ASSERT_TRUE(child->waitForStarted(5000));
    child->write("ping 1\n");
    ASSERT_TRUE(RunMainLoopUntil([&] { return !log.empty(); }, 20));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].name, QStringLiteral("QV_TestPing"));
    EXPECT_TRUE(log[0].onMainThread);
    ASSERT_TRUE(log[0].userInfo);
    EXPECT_EQ(PlistInteger(log[0].userInfo->value(QStringLiteral("Count"))), 1);
    EXPECT_EQ(PlistString(log[0].userInfo->value(QStringLiteral("From"))), QStringLiteral("child ✓"));
    EXPECT_EQ(PlistBool(log[0].userInfo->value(QStringLiteral("Engine"))), true);

    // Once the receiver is gone, nothing reaches it: the later "done" proves the ping before it
    // has been through.
    receiver.reset();
    child->write("ping 2\ndone\n");
    ASSERT_TRUE(RunMainLoopUntil([&] { return done == 1; }, 20));
    EXPECT_EQ(log.size(), 1u);

    EXPECT_EQ(Platform::NotificationBus::CachedSenderCount(), cachedBefore + 1) << "looked up once per sender";

    child->write("quit\n");
    ASSERT_TRUE(child->waitForFinished(10000));
    EXPECT_EQ(child->exitCode(), 0);
    EXPECT_TRUE(RunMainLoopUntil([&] { return Platform::NotificationBus::CachedSenderCount() == cachedBefore; }, 10))
        << "a sender that leaves the bus is forgotten";
}

TEST_F(Notifications, ANameWithSpacesArrivesFromAnotherProcess)
{
    std::vector<Received> log;
    Recorder receiver(&log);
    receiver.AddObserver(QStringLiteral("Quavrel Stream Deck Key"));
    receiver.AddObserver(QStringLiteral("Quavrel Stream Deck"));
    int done = 0;
    auto doneObserver =
        BlockNotificationObserver::blockNotificationObserver(QStringLiteral("QV_TestDone"), [&] { ++done; });

    auto child = TestSupport::StartChild(QStringLiteral("NotificationPoster"));
    ASSERT_TRUE(child->waitForStarted(5000));
    child->write("key 2 3 1\nkey 0 4 0\ndone\n");
    ASSERT_TRUE(RunMainLoopUntil([&] { return done == 1; }, 20));
    ASSERT_EQ(log.size(), 2u);
    const struct
    {
        qint64 row;
        qint64 column;
        bool pressed;
    } expected[] = {{2, 3, true}, {0, 4, false}};
    for (size_t i = 0; i < log.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(log[i].name, QStringLiteral("Quavrel Stream Deck Key"));
        EXPECT_TRUE(log[i].onMainThread);
        ASSERT_TRUE(log[i].userInfo);
        EXPECT_EQ(PlistInteger(log[i].userInfo->value(QStringLiteral("row"))), expected[i].row);
        EXPECT_EQ(PlistInteger(log[i].userInfo->value(QStringLiteral("column"))), expected[i].column);
        EXPECT_EQ(PlistBool(log[i].userInfo->value(QStringLiteral("pressed"))), expected[i].pressed);
    }

    child->write("quit\n");
    ASSERT_TRUE(child->waitForFinished(10000));
    EXPECT_EQ(child->exitCode(), 0);
}

QV_TEST_CHILD(NotificationWithoutBus)
{
    // Nothing has connected yet in this process: point it at a bus that does not exist.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quavrel-test-bus", 1);
    ScopedLogPreferences logging({});
    int calls = 0;
    std::optional<QVariantMap> info;
    auto observer = BlockNotificationObserver::blockNotificationObserver(
        QStringLiteral("QV_TestLocal"), [&](const std::optional<QVariantMap>& userInfo) {
            ++calls;
            info = userInfo;
        });
    XNotificationCenter::PostNotification(QStringLiteral("QV_TestLocal"), QVariantMap{{QStringLiteral("K"), qint64(7)}});
    XNotificationCenter::PostNotification(QStringLiteral("QV_TestLocal"));
    if (calls != 0)
        return 2; // must stay asynchronous
    if (!RunMainLoopUntil([&] { return calls == 2; }, 10))
        return 3;
    if (CountLinesContaining(QStringLiteral("No session bus")) != 1)
        return 4;
    return Platform::NotificationBus::IsAvailable() ? 5 : 0;
}

TEST(NotificationsWithoutBus, AreDeliveredLocallyAndLoggedOnce)
{
    auto child = TestSupport::StartChild(QStringLiteral("NotificationWithoutBus"));
    ASSERT_TRUE(child->waitForFinished(20000));
    EXPECT_EQ(child->exitCode(), 0);
}

} // namespace NotificationTests
