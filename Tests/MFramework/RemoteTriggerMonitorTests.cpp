// The relay client against a scripted connection on the test clock: what it sends as the wanted
// names change, how it reads relay messages, its back-off and its early open when the network
// returns.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSet>
#include <QStringList>

#include "Defines/QVPreferences.h"
#include "LogTestSupport.h"
#include "MFramework/RemoteTriggerMonitor.h"
#include "Platform/SystemInfo.h"
#include "Platform/WebSocketClient.h"
#include "TestSupport.h"
#include "Utility/Network/Reachability.h"

namespace
{

// One scripted connection: it records what the client sends and lets the test play the relay.
class ScriptedConnection final : public Platform::WebSocketClient
{
public:
    ScriptedConnection(QStringList* sent, int* opens, Events events)
        : mSent(sent), mOpens(opens), mEvents(std::move(events))
    {
    }
    void Open() override { ++*mOpens; }
    bool IsOpen() const override { return mIsOpen; }
    void SendText(const QString& text) override { mSent->append(text); }
    void SendPing() override { mSent->append(QStringLiteral("<ping>")); }

    void Opened()
    {
        mIsOpen = true;
        mEvents.opened();
    }
    void Failed()
    {
        mIsOpen = false;
        mEvents.failed(QStringLiteral("connection refused"));
    }
    void Receive(const QString& text) { mEvents.text(text); }
    void ReceiveData() { mEvents.data(QByteArray("\x01\x02", 2)); }
    bool mIsOpen = false;

private:
    QStringList* mSent;
    int* mOpens;
    Events mEvents;
};

class SimulatedReachability final : public Platform::SystemInfo
{
public:
    std::optional<bool> NetworkReachable() override { return reachable; }
    bool reachable = true;
};

class RemoteTriggerMonitorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sent.clear();
        urls.clear();
        fired.clear();
        opens = 0;
        current = nullptr;
        RemoteTriggerMonitor::ResetForTesting();
        Reachability::Stop();
        Platform::SystemInfo::Install(mNetwork);
        QVPreferences::Set(QVPreferences::kRemoteTriggerRelayURLID, QStringLiteral("wss://relay.test.invalid"));
        Platform::WebSocketClient::InstallFactory(
            [this](const QUrl& url, Platform::WebSocketClient::Events events)
            {
                urls.append(url.toString());
                auto connection = std::make_unique<ScriptedConnection>(&sent, &opens, std::move(events));
                current = connection.get();
                return connection;
            });
        RemoteTriggerMonitor::SetManagerHooks([this] { return desired; },
                                              [this](const QString& name, const QString& value)
                                              { fired.append(name + QStringLiteral(" = ") + value); });
        RemoteTriggerMonitor::SetRandomHook([this] { return random; });
    }
    void TearDown() override
    {
        RemoteTriggerMonitor::ResetForTesting();
        RemoteTriggerMonitor::SetManagerHooks(nullptr, nullptr);
        RemoteTriggerMonitor::SetRandomHook(nullptr);
        Platform::WebSocketClient::InstallFactory(nullptr);
        Reachability::Stop();
        Platform::SystemInfo::Install(nullptr);
    }

    static QSet<QString> Names(int count, const QString& prefix = QStringLiteral("name"))
    {
        QSet<QString> names;
        for (int i = 0; i < count; ++i)
            names.insert(QStringLiteral("%1-%2").arg(prefix).arg(i, 4, 10, QLatin1Char('0')));
        return names;
    }

    // Wants `names`, lets the first attempt start and the relay accept it.
    void ConnectWith(const QSet<QString>& names)
    {
        desired = names;
        RemoteTriggerMonitor::Update();
        mClock.Advance(0.01);
        ASSERT_NE(current, nullptr);
        current->Opened();
    }

    // Lets the clock run to the scheduled connection attempt.
    void AdvanceToAttempt()
    {
        const double wait = RemoteTriggerMonitor::Instance()->NextOpenAttemptTime() - Platform::Clock::Get().EventTime();
        mClock.Advance(std::max(wait, 0.001) + 0.001);
    }

    // "IAM", "CLEAR", or a tag with the number of names ("REG 25").
    QStringList Summary() const
    {
        QStringList summary;
        for (const QString& message : sent)
        {
            const QString tag = message.section(QLatin1Char(':'), 0, 0);
            if (tag == QLatin1String("REG") || tag == QLatin1String("UNREG"))
                summary << QStringLiteral("%1 %2").arg(tag).arg(message.section(QLatin1Char(':'), 1).split(QLatin1Char(',')).size());
            else
                summary << tag;
        }
        return summary;
    }

    QSet<QString> NamesSentWith(const QString& tag) const
    {
        QSet<QString> names;
        for (const QString& message : sent)
            if (message.startsWith(tag + QLatin1Char(':')))
                for (const QString& name : message.section(QLatin1Char(':'), 1).split(QLatin1Char(',')))
                    names.insert(name);
        return names;
    }

    TestSupport::ScopedTestClock mClock;
    std::shared_ptr<SimulatedReachability> mNetwork = std::make_shared<SimulatedReachability>();
    QSet<QString> desired;
    QStringList sent;
    QStringList urls;
    QStringList fired;
    int opens = 0;
    uint32_t random = 0;
    ScriptedConnection* current = nullptr;
};

TEST_F(RemoteTriggerMonitorTest, SendsTheCheaperOfTheDifferencesAndTheWholeSet)
{
    struct Case
    {
        const char* what;
        int before;                                   // names registered when the change comes
        std::function<QSet<QString>(QSet<QString>)> change;
        QStringList expected;                         // after the connection's own messages
    };
    const Case cases[] = {
        {"thirty names on a fresh connection", 0, [](QSet<QString>) { return Names(30); }, {"REG 25", "REG 5"}},
        {"renaming one of a hundred", 100,
         [](QSet<QString> names)
         {
             names.remove(QStringLiteral("name-0042"));
             names.insert(QStringLiteral("renamed-0042"));
             return names;
         },
         {"UNREG 1", "REG 1"}},
        {"replacing most of a hundred", 100,
         [](QSet<QString> names)
         {
             for (int i = 0; i < 80; ++i)
                 names.remove(QStringLiteral("name-%1").arg(i, 4, 10, QLatin1Char('0')));
             return names + Names(80, QStringLiteral("other"));
         },
         {"CLEAR", "REG 25", "REG 25", "REG 25", "REG 25"}},
        {"removing every name", 3, [](QSet<QString>) { return QSet<QString>(); }, {"CLEAR"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        sent.clear();
        if (c.before)
        {
            ConnectWith(Names(c.before));
            ASSERT_EQ(Summary().value(0), QStringLiteral("IAM"));
        }
        else
        {
            ConnectWith(c.change({}));
            ASSERT_EQ(Summary().value(0), QStringLiteral("IAM"));
            EXPECT_EQ(sent.value(0), QStringLiteral("IAM:1:%1:OK").arg(QCoreApplication::applicationVersion()));
            EXPECT_EQ(Summary().mid(1), c.expected);
            EXPECT_EQ(NamesSentWith(QStringLiteral("REG")), Names(30));
            continue;
        }
        const QSet<QString> before = desired;
        sent.clear();
        desired = c.change(desired);
        RemoteTriggerMonitor::Update();
        EXPECT_EQ(Summary(), c.expected);
        if (c.expected.contains(QStringLiteral("CLEAR")))
            EXPECT_EQ(NamesSentWith(QStringLiteral("REG")), desired);
        else
        {
            EXPECT_EQ(NamesSentWith(QStringLiteral("REG")), desired - before);
            EXPECT_EQ(NamesSentWith(QStringLiteral("UNREG")), before - desired);
        }
        EXPECT_EQ(RemoteTriggerMonitor::Instance()->RegisteredNames(), desired);
        EXPECT_EQ(RemoteTriggerMonitor::Instance()->GetState(), RTState::kOpen);
    }
}

TEST_F(RemoteTriggerMonitorTest, WithNoNamesLeftAFailureLeavesItClosed)
{
    ConnectWith(Names(3));
    desired.clear();
    RemoteTriggerMonitor::Update();
    EXPECT_EQ(sent.last(), QStringLiteral("CLEAR"));
    EXPECT_EQ(RemoteTriggerMonitor::Instance()->GetState(), RTState::kOpen);
    current->Failed();
    EXPECT_EQ(RemoteTriggerMonitor::Instance()->GetState(), RTState::kClosed);
    mClock.Advance(4000);
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(urls, QStringList{QStringLiteral("wss://relay.test.invalid/r/")});
}

TEST_F(RemoteTriggerMonitorTest, ReadsRelayMessages)
{
    struct Case
    {
        QString text;
        RemoteTriggerMonitor::Message::Kind kind;
        const char* name;
        const char* value;
    };
    const QString longest = QStringLiteral("TRIG:x:abcdefgh?") + QString(1223 - 16, QLatin1Char('a'));
    const Case cases[] = {
        {QStringLiteral("TRIG:x:abcdefgh?hello%20world"), RemoteTriggerMonitor::Message::kTrigger, "abcdefgh", "hello world"},
        {QStringLiteral("TRIG:x:abcdefgh"), RemoteTriggerMonitor::Message::kTrigger, "abcdefgh", ""},
        {QStringLiteral("TRIG:x:a/b?1+2?3"), RemoteTriggerMonitor::Message::kTrigger, "a/b", "1+2?3"},
        {QStringLiteral("TRIG:x:n?caf%C3%A9"), RemoteTriggerMonitor::Message::kTrigger, "n", "caf\u00e9"},
        {QStringLiteral("TRIG:x:n?%E9t%E9"), RemoteTriggerMonitor::Message::kTrigger, "n", "\u00e9t\u00e9"},
        {QStringLiteral("TRIG:abcdefgh"), RemoteTriggerMonitor::Message::kUnknown, "", ""},
        {QStringLiteral("TRIG:x:n?a\nb"), RemoteTriggerMonitor::Message::kUnknown, "", ""},
        {QStringLiteral("trig:x:n"), RemoteTriggerMonitor::Message::kUnknown, "", ""},
        {QStringLiteral("GOOD"), RemoteTriggerMonitor::Message::kGood, "", ""},
        {QStringLiteral("GOOD "), RemoteTriggerMonitor::Message::kUnknown, "", ""},
        {longest, RemoteTriggerMonitor::Message::kTrigger, "abcdefgh", nullptr},
        {longest + QLatin1Char('a'), RemoteTriggerMonitor::Message::kTooLong, "", ""},
        {QString(5000, QLatin1Char('%')), RemoteTriggerMonitor::Message::kTooLong, "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text.left(40).toStdString());
        const RemoteTriggerMonitor::Message message = RemoteTriggerMonitor::ParseMessage(c.text);
        EXPECT_EQ(message.kind, c.kind);
        EXPECT_EQ(message.name, QString::fromUtf8(c.name));
        if (c.value)
        {
            EXPECT_EQ(message.value, QString::fromUtf8(c.value));
        }
    }
}

TEST_F(RemoteTriggerMonitorTest, HandsTriggersOnAndLogsWhatItIgnores)
{
    ScopedLogPreferences log({});
    ConnectWith(Names(1));
    current->Receive(QStringLiteral("TRIG:x:abcdefgh?hello%20world"));
    current->Receive(QStringLiteral("TRIG:x:abcdefgh"));
    current->Receive(QStringLiteral("TRIG:abcdefgh"));
    current->Receive(QStringLiteral("TRIG:x:abcdefgh?") + QString(1300, QLatin1Char('a')));
    current->ReceiveData();
    EXPECT_EQ(fired, (QStringList{"abcdefgh = hello world", "abcdefgh = "}));
    EXPECT_FALSE(RemoteTriggerMonitor::ParseMessage(QStringLiteral("TRIG:x:abcdefgh")).value.isNull());
    const QStringList lines = ScopedLogPreferences::Lines();
    EXPECT_EQ(lines.filter(QStringLiteral("RemoteTriggerMonitor got unknown trigger TRIG:abcdefgh")).size(), 1);
    EXPECT_EQ(lines.filter(QStringLiteral("RemoteTriggerMonitor got with too long trigger")).size(), 1);
    EXPECT_EQ(lines.filter(QStringLiteral("RemoteTriggerMonitor got data - ignored")).size(), 1);
}

TEST_F(RemoteTriggerMonitorTest, BacksOffWithinItsBoundsUntilTheRelaySaysGood)
{
    struct Case
    {
        uint32_t random;
        std::vector<double> delays;
    };
    const Case cases[] = {
        {0, {27, 81, 189, 405, 837, 1701, 1800, 1800}},
        {999999, {35, 105, 245, 525, 1085, 1889.99, 1889.99}},
        {500000, {31, 93, 217, 465, 961, 1845, 1845}},
    };
    double wait = 0.001;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.random);
        TearDown();
        SetUp();
        random = c.random;
        desired = Names(2);
        RemoteTriggerMonitor::Update();
        wait = 0.001;
        for (size_t i = 0; i < c.delays.size(); ++i)
        {
            SCOPED_TRACE(i);
            // Not a moment before the back-off allows.
            if (wait > 0.01)
            {
                mClock.Advance(wait - 0.01);
                EXPECT_EQ(opens, int(i));
            }
            mClock.Advance(0.01);
            ASSERT_EQ(opens, int(i + 1));
            EXPECT_NEAR(RemoteTriggerMonitor::Instance()->OpenRetryDelay(), c.delays[i], 0.01);
            wait = RemoteTriggerMonitor::Instance()->OpenRetryDelay();
            current->Failed();
        }
    }
    // The relay's word resets it: the next drop is retried at once, but never sooner than a
    // second after the attempt before, so a relay that says "GOOD" and hangs up cannot have the
    // engine reconnect in a loop.
    mClock.Advance(wait + 0.01);
    current->Opened();
    current->Receive(QStringLiteral("GOOD"));
    EXPECT_EQ(RemoteTriggerMonitor::Instance()->OpenRetryDelay(), 0);
    const int before = opens;
    current->Failed();
    mClock.Advance(0.001);
    EXPECT_EQ(opens, before) << "within a second of the last attempt";
    // That attempt started 0.01 s before the drop.
    mClock.Advance(RemoteTriggerMonitor::kMinimumOpenInterval - 0.05);
    EXPECT_EQ(opens, before);
    mClock.Advance(0.05);
    ASSERT_EQ(opens, before + 1);
    // A connection that lasted longer than that is retried at once after its drop.
    current->Opened();
    current->Receive(QStringLiteral("GOOD"));
    mClock.Advance(RemoteTriggerMonitor::kMinimumOpenInterval + 0.5);
    current->Failed();
    mClock.Advance(0.001);
    EXPECT_EQ(opens, before + 2);
}

TEST_F(RemoteTriggerMonitorTest, OpensAtOnceWhenTheNetworkReturns)
{
    desired = Names(2);
    RemoteTriggerMonitor::Update();
    for (int i = 0; i < 6; ++i) // the sixth attempt's back-off is 1701 s
    {
        AdvanceToAttempt();
        current->Failed();
    }
    // The next attempt is 1701 s away, scheduled while the network is up.
    const int scheduled = opens;
    mNetwork->reachable = false;
    Reachability::Reevaluate();
    mNetwork->reachable = true;
    Reachability::Reevaluate();
    EXPECT_EQ(opens, scheduled) << "it was reachable when the attempt was scheduled";

    AdvanceToAttempt();
    mNetwork->reachable = false;
    Reachability::Reevaluate();
    current->Failed(); // scheduled about 30 minutes ahead while the network is down
    EXPECT_GT(RemoteTriggerMonitor::Instance()->NextOpenAttemptTime() - Platform::Clock::Get().EventTime(), 1200);
    ASSERT_TRUE(RemoteTriggerMonitor::Instance()->IsDeferringOpen());
    const int waiting = opens;
    mClock.Advance(60);
    EXPECT_EQ(opens, waiting);
    mNetwork->reachable = true;
    Reachability::Reevaluate();
    EXPECT_EQ(opens, waiting + 1);
    EXPECT_FALSE(RemoteTriggerMonitor::Instance()->IsDeferringOpen());
}

TEST_F(RemoteTriggerMonitorTest, PingsWhileOpenAndReopensWhenAPingFindsItClosed)
{
    random = 500000; // pings every 2100 s
    ConnectWith(Names(1));
    sent.clear();
    mClock.Advance(2099);
    EXPECT_TRUE(sent.isEmpty());
    mClock.Advance(1);
    mClock.Advance(2100);
    EXPECT_EQ(sent, (QStringList{"<ping>", "<ping>"}));
    current->mIsOpen = false; // dropped without a word
    const int before = opens;
    mClock.Advance(2100);
    EXPECT_EQ(RemoteTriggerMonitor::Instance()->GetState(), RTState::kOpening);
    AdvanceToAttempt();
    EXPECT_EQ(opens, before + 1);
}

TEST_F(RemoteTriggerMonitorTest, DeferredChangesMakeOneUpdate)
{
    ScopedLogPreferences log({{QStringLiteral("Debug"), QStringLiteral("RemoteTrigger")}});
    desired = Names(3);
    RemoteTriggerMonitor::DeferChanges();
    RemoteTriggerMonitor::DeferChanges();
    for (uint32_t serial = 1; serial <= 3; ++serial)
        RemoteTriggerMonitor::RegisterTrigger(serial);
    RemoteTriggerMonitor::ProcessChanges();
    EXPECT_EQ(RemoteTriggerMonitor::Instance(), nullptr);
    RemoteTriggerMonitor::ProcessChanges();
    EXPECT_EQ(ScopedLogPreferences::Lines().filter(QStringLiteral("RemoteTriggerMonitor Update")).size(), 1);
    EXPECT_EQ(urls.size(), 1);
    RemoteTriggerMonitor::UnregisterTrigger(3);
    EXPECT_EQ(ScopedLogPreferences::Lines().filter(QStringLiteral("Undefered UnregisterTrigger 3")).size(), 1);
}

TEST_F(RemoteTriggerMonitorTest, WithoutARelayAddressItStaysClosedAndSaysSoOnce)
{
    ScopedLogPreferences log({});
    QVPreferences::Set(QVPreferences::kRemoteTriggerRelayURLID, QString());
    desired = Names(2);
    RemoteTriggerMonitor::Update();
    RemoteTriggerMonitor::Update();
    mClock.Advance(100);
    EXPECT_TRUE(urls.isEmpty());
    EXPECT_EQ(RemoteTriggerMonitor::Instance()->GetState(), RTState::kClosed);
    EXPECT_EQ(ScopedLogPreferences::Lines()
                  .filter(QStringLiteral("The remote trigger relay is not available on this system"))
                  .size(),
              1);
}

TEST(RemoteTriggerRelayURL, NeedsTLSExceptOnLoopback)
{
    const std::pair<const char*, const char*> cases[] = {
        {"wss://relay.example", "wss://relay.example/r/"},
        {"wss://relay.example:8443/somewhere?x=1", "wss://relay.example:8443/r/"},
        {"ws://127.0.0.1:4000", "ws://127.0.0.1:4000/r/"},
        {"ws://[::1]:4000", "ws://[::1]:4000/r/"},
        {"ws://localhost:4000", "ws://localhost:4000/r/"},
        {"ws://relay.example", nullptr},
        {"ws://10.0.0.1", nullptr},
        {"https://relay.example", nullptr},
        {"", nullptr},
        {"wss://", nullptr},
    };
    for (const auto& [base, expected] : cases)
    {
        SCOPED_TRACE(base);
        const std::optional<QUrl> url = RemoteTriggerMonitor::RelayURL(QString::fromUtf8(base));
        if (expected)
            EXPECT_EQ(url.value_or(QUrl()).toString(), QString::fromUtf8(expected));
        else
            EXPECT_FALSE(url.has_value());
    }
}

} // namespace
