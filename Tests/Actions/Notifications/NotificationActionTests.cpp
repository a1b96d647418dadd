// Desktop notifications as a notification server receives them: python3-dbusmock's
// notification_daemon on the private session bus records each call, read back through its own
// GetCalls. Push messages against a loopback server that answers as the push service does, with
// the request it read checked by an independent JSON reader.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QFileInfo>

#include "Actions/ActionTestSupport.h"
#include "Actions/ExecutorFixture.h"
#include "Actions/Framework/HActionList.h"
#include "Actions/Notifications/AGrowl.h"
#include "Actions/Notifications/ANotification.h"
#include "Actions/Notifications/ASendPushoverNotification.h"
#include "Defines/QVPreferences.h"
#include "Defines/QVUserNotifications.h"
#include "LogTestSupport.h"
#include "LoopbackDataServer.h"
#include "Platform/Clock.h"
#include "Platform/DesktopNotifications.h"
#include "SessionBusMock.h"
#include "TestSupport.h"
#include "Utility/Scheduling/ThreadDataHolder.h"
#include "Utility/Text/QVBasicStringExtension.h"

using TestSupport::RunMainLoopUntil;

namespace
{
const QString kNotificationService = QStringLiteral("org.freedesktop.Notifications");
const QString kNotificationPath = QStringLiteral("/org/freedesktop/Notifications");

// What a Notify call carried, in the order of the notification service's arguments.
struct Shown
{
    QString app;
    uint replaces = 0;
    QString icon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    int expire = 0;
};

Shown ShownBy(const TestSupport::SessionBusMock::Call& call)
{
    const QVariantList& a = call.arguments;
    return Shown{a.value(0).toString(), a.value(1).toUInt(),      a.value(2).toString(),    a.value(3).toString(),
                 a.value(4).toString(), a.value(5).toStringList(), a.value(6).toMap(), a.value(7).toInt()};
}

QVPreferences::PreferenceID KindPreference(QVUserNotificationKind kind)
{
    QVPreferences::PreferenceID id;
    QVPreferences::GetNotificationPreferenceID(&id, QVUserNotifications::KindName(kind));
    return id;
}

class DesktopNotificationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QV_REQUIRE_PRIVATE_BUS();
        Platform::DesktopNotifications::ResetForTesting();
        StartServer();
    }

    void StartServer(const QString& parameters = QString())
    {
        ASSERT_TRUE(mServer.Start(QStringLiteral("notification_daemon"), kNotificationService, kNotificationPath,
                                  parameters));
        // The change of owner has reached this process before anything is shown.
        ASSERT_TRUE(TestSupport::DrainBus());
    }

    std::vector<Shown> WaitForShown(size_t count)
    {
        EXPECT_TRUE(mServer.WaitForCalls(QStringLiteral("Notify"), count));
        std::vector<Shown> shown;
        for (const auto& call : mServer.Calls(QStringLiteral("Notify")))
            shown.push_back(ShownBy(call));
        return shown;
    }

    TestSupport::SessionBusMock mServer;
};

TEST_F(DesktopNotificationTest, DisplayNotificationSendsItsSoundOnlyWhenNamed)
{
    const struct
    {
        const char* sound;
        bool hinted;
    } cases[] = {{"", false}, {"message-new-instant", true}};
    size_t count = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.sound);
        ANotification action;
        action.SetTitle(QStringLiteral("Sound"));
        action.SetSubtitle(QString());
        action.SetText(QStringLiteral("text"));
        action.SetSoundName(QString::fromUtf8(c.sound));
        EXPECT_FLOAT_EQ(action.DoAction(), 10);
        const std::vector<Shown> shown = WaitForShown(++count);
        ASSERT_EQ(shown.size(), count);
        const Shown& last = shown.back();
        EXPECT_EQ(last.hints.contains(QStringLiteral("sound-name")), c.hinted);
        if (c.hinted)
        {
            EXPECT_EQ(last.hints.value(QStringLiteral("sound-name")).toString(), QString::fromUtf8(c.sound));
        }
        // Nothing to answer and nothing replaced; the server's own time-out.
        EXPECT_EQ(last.app, QStringLiteral("Quavrel"));
        EXPECT_EQ(last.replaces, 0u);
        EXPECT_TRUE(last.actions.isEmpty());
        EXPECT_EQ(last.expire, -1);
        EXPECT_TRUE(last.icon == QStringLiteral("quavrel") ||
                    (last.icon.endsWith(QStringLiteral("/quavrel.png")) && QFileInfo(last.icon).isFile()))
            << last.icon.toStdString();
        EXPECT_EQ(last.summary, QStringLiteral("Sound"));
        EXPECT_EQ(last.body, QStringLiteral("text"));
    }
}

TEST_F(DesktopNotificationTest, MarkupIsEscapedOnlyForServersThatReadIt)
{
    ANotification action;
    action.SetTitle(QStringLiteral("Title <b>&"));
    action.SetSubtitle(QStringLiteral("Sub <i>"));
    action.SetText(QStringLiteral("<b>& done"));
    action.DoAction();
    std::vector<Shown> shown = WaitForShown(1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].summary, QStringLiteral("Title <b>&"));
    EXPECT_EQ(shown[0].body, QStringLiteral("Sub &lt;i&gt;\n&lt;b&gt;&amp; done"));

    // Another server takes the name: its capabilities are asked afresh.
    ASSERT_TRUE(mServer.Stop());
    StartServer(QStringLiteral(R"({"capabilities": "body"})"));
    action.DoAction();
    shown = WaitForShown(1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].body, QStringLiteral("Sub <i>\n<b>& done"));
    EXPECT_EQ(mServer.Calls(QStringLiteral("GetCapabilities")).size(), 1u);
}

TEST_F(DesktopNotificationTest, TokensAreExpandedAndAnEmptySubtitleLeavesTheBodyAlone)
{
    ANotification action;
    action.SetTitle(QStringLiteral("100%%"));
    action.SetSubtitle(QString());
    action.SetText(QStringLiteral("%Calculate%1+2%"));
    action.DoAction();
    const std::vector<Shown> shown = WaitForShown(1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].summary, QStringLiteral("100%"));
    EXPECT_EQ(shown[0].body, QStringLiteral("3"));
}

class UserNotificationTest : public DesktopNotificationTest
{
protected:
    void SetUp() override
    {
        DesktopNotificationTest::SetUp();
        QVUserNotifications::ResetFirstPostsForTesting();
        for (int kind = 0; kind <= 5; ++kind)
            QVPreferences::Remove(KindPreference(QVUserNotificationKind(kind)));
    }
    void TearDown() override
    {
        for (int kind = 0; kind <= 5; ++kind)
            QVPreferences::Remove(KindPreference(QVUserNotificationKind(kind)));
        QVUserNotifications::ResetFirstPostsForTesting();
    }
};

TEST_F(UserNotificationTest, FirstPostsWriteEachKindsDefault)
{
    QVUserNotifications::Post(kQVUserNotificationActionFailed, QStringLiteral("it broke"));
    EXPECT_TRUE(QVPreferences::Exists(KindPreference(kQVUserNotificationActionFailed)));
    EXPECT_TRUE(QVPreferences::GetBoolean(KindPreference(kQVUserNotificationActionFailed), false));
    QVUserNotifications::Post(kQVUserNotificationInformation, QStringLiteral("for your information"));
    EXPECT_TRUE(QVPreferences::Exists(KindPreference(kQVUserNotificationInformation)));
    EXPECT_FALSE(QVPreferences::GetBoolean(KindPreference(kQVUserNotificationInformation), true));
    // A kind outside the table is Information, which is now off.
    QVUserNotifications::Post(QVUserNotificationKind(42), QStringLiteral("unknown kind"));
    // Notifications leave in order: the warning comes second only if nothing came between.
    QVUserNotifications::Post(kQVUserNotificationWarning, QStringLiteral("careful"));
    const std::vector<Shown> shown = WaitForShown(2);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].summary, QStringLiteral("Action Failed"));
    EXPECT_EQ(shown[0].body, QStringLiteral("it broke"));
    EXPECT_EQ(shown[1].summary, QStringLiteral("Warning"));
    EXPECT_EQ(shown[1].body, QStringLiteral("careful"));
}

TEST_F(UserNotificationTest, TurningAKindOnShowsItsLaterPosts)
{
    QVUserNotifications::Post(kQVUserNotificationMacroExecution, QStringLiteral("before"));
    EXPECT_FALSE(QVPreferences::GetBoolean(KindPreference(kQVUserNotificationMacroExecution), true));
    QVPreferences::SetBoolean(KindPreference(kQVUserNotificationMacroExecution), true);
    QVUserNotifications::Post(kQVUserNotificationMacroExecution, QStringLiteral("after"));
    // And a kind that is on by default, turned off, stays quiet.
    QVPreferences::SetBoolean(KindPreference(kQVUserNotificationReceivedClipboard), false);
    QVUserNotifications::Post(kQVUserNotificationReceivedClipboard, QStringLiteral("clipboard"));
    QVUserNotifications::Post(kQVUserNotificationMacroExecution, QStringLiteral("again"));
    const std::vector<Shown> shown = WaitForShown(2);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].summary, QStringLiteral("Macro Execution"));
    EXPECT_EQ(shown[0].body, QStringLiteral("after"));
    EXPECT_EQ(shown[1].body, QStringLiteral("again"));
}

TEST_F(UserNotificationTest, WithoutAServerTheTextsAreLoggedAndTheLackOnce)
{
    ASSERT_TRUE(mServer.Stop());
    ASSERT_TRUE(TestSupport::DrainBus());
    ScopedLogPreferences logging({{QStringLiteral("Debug"), QStringLiteral("UserNotifications")}});
    QVUserNotifications::Notify(QStringLiteral("First"), QStringLiteral("one"));
    QVUserNotifications::Notify(QStringLiteral("Second"), QStringLiteral("two"));
    ASSERT_TRUE(RunMainLoopUntil([] { return ScopedLogPreferences::Lines().contains(QStringLiteral("Second: two")); }, 15))
        << ScopedLogPreferences::Lines().join(u'\n').toStdString();
    const QStringList lines = ScopedLogPreferences::Lines();
    EXPECT_TRUE(lines.contains(QStringLiteral("First: one")));
    EXPECT_EQ(lines.count(QStringLiteral("Desktop notifications are not available on this system")), 1)
        << lines.join(u'\n').toStdString();
}

TEST(GrowlAction, LoadsAsADisplayNotificationAndSavesAsOne)
{
    const QVariantList stored{QVariantMap{{"MacroActionType", "Growl"},
                                          {"Title", "Growl title"},
                                          {"Text", "Growl text"},
                                          {"ActionName", "kept name"},
                                          {"ActionUID", qint64(4242)},
                                          {"IsActive", false}}};
    const HActionList list{QVariant(stored)};
    ASSERT_EQ(list.Count(), 1);
    const auto* notification = dynamic_cast<const ANotification*>(list.GetAction(0));
    ASSERT_NE(notification, nullptr);
    EXPECT_EQ(notification->GetTitle(), QStringLiteral("Growl title"));
    EXPECT_EQ(notification->GetText(), QStringLiteral("Growl text"));
    EXPECT_EQ(notification->GetSubtitle(), qvr::localized(QStringLiteral("kNotificationDefaultSubtitle")));
    EXPECT_EQ(notification->GetSoundName(), QString());
    EXPECT_EQ(notification->GetActionName(), QStringLiteral("kept name"));
    EXPECT_FALSE(notification->IsActive());

    const QVariantMap saved = list.CopyActionsToPropertyList().value(0).toMap();
    const QVariantMap expected{{"MacroActionType", "Notification"}, {"Title", "Growl title"},
                               {"Subtitle", qvr::localized(QStringLiteral("kNotificationDefaultSubtitle"))},
                               {"Text", "Growl text"},          {"SoundName", ""},
                               {"ActionName", "kept name"},     {"ActionUID", qint64(4242)},
                               {"IsActive", false}};
    EXPECT_TRUE(PlistEqual(saved, expected)) << DescribeDifference(expected, saved).toStdString();

    // Without its text a Growl action is not loaded at all.
    EXPECT_THROW(Load({{"MacroActionType", "Growl"}, {"Title", "only a title"}}), XException);
}

TEST(NotificationAction, MissingOrMistypedKeysTakeTheDefaults)
{
    const auto loaded = Load({{"MacroActionType", "Notification"}, {"Title", qint64(3)}, {"SoundName", true}});
    const auto* action = dynamic_cast<const ANotification*>(loaded.get());
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->GetTitle(), qvr::localized(QStringLiteral("kNotificationDefaultTitle")));
    EXPECT_EQ(action->GetText(), qvr::localized(QStringLiteral("kNotificationDefaultText")));
    EXPECT_EQ(action->GetSoundName(), QString());
    const QVariantMap saved = action->CopyToPropertyList();
    for (const char* key : {"Title", "Subtitle", "Text", "SoundName"})
        EXPECT_TRUE(saved.contains(QString::fromLatin1(key))) << key;
}

// ---- Push messages

// A push action whose failure the test reads instead of an executor.
class ProbedPush : public ASendPushoverNotification
{
public:
    ProbedPush()
    {
        SetToken(QStringLiteral("azGDORePK8gMaC0QOYAMyEEuzJnyUi"));
        SetUser(QStringLiteral("uQiRzpo4DXghDmr9QzzfQu27cmVRsG"));
        SetMessage(QStringLiteral("hello"));
    }
    void ThisActionFailed(const QString& message) override { failure = message; }
    std::optional<QString> failure;
};

const QString kMessagesPath = QStringLiteral("/1/messages.json");

class PushTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASendPushoverNotification::ResetLastSendForTesting();
        mClock->SetAbsoluteTime(8.0e8);
        QVPreferences::Set(QVPreferences::kPushoverAPIAddressID, mServer.Origin());
        mServer.Serve(kMessagesPath, R"({"status":1,"request":"647d2300-702c-4b38-8b2f-d56326ae460b"})");
    }
    void TearDown() override
    {
        QVPreferences::Remove(QVPreferences::kPushoverAPIAddressID);
        ASendPushoverNotification::ResetLastSendForTesting();
    }

    // Runs the action to its end as the executor polls it, starting at a fresh spacing.
    ::testing::AssertionResult Run(ProbedPush& action)
    {
        ASendPushoverNotification::ResetLastSendForTesting();
        EXPECT_FLOAT_EQ(action.DoAction(), 5);
        if (!RunMainLoopUntil([&] { return action.IsActionCompleted(); }, 10))
            return ::testing::AssertionFailure() << "the push did not complete";
        return ::testing::AssertionSuccess();
    }

    nlohmann::json LastBody() const
    {
        if (mServer.Requested().empty())
            return nlohmann::json();
        return nlohmann::json::parse(mServer.Requested().back().body.toStdString(), nullptr, false);
    }

    TestSupport::ScopedTestClock mClock;
    TestSupport::DataServer mServer;
};

TEST_F(PushTest, TheRequestIsCompactSortedJSONWithItsHeaders)
{
    ScopedLogPreferences logging({{QStringLiteral("Debug"), QStringLiteral("Pushover")}});
    ProbedPush action;
    action.SetDevice(QStringLiteral("a,b"));
    action.SetTitle(QStringLiteral("Title “quoted”"));
    action.SetMessage(QStringLiteral("<b>bold</b> & more"));
    action.SetMessageKind(kSendPushoverNotificationMessageKindHTML);
    action.SetURL(QStringLiteral("https://example.com/x?y=1"));
    action.SetURLTitle(QStringLiteral("Example"));
    action.SetSound(QStringLiteral("siren"));
    action.SetPriority(1);
    ASSERT_TRUE(Run(action));
    EXPECT_FALSE(action.failure) << action.failure->toStdString();

    ASSERT_EQ(mServer.Requested().size(), 1u);
    const TestSupport::DataServer::Received& request = mServer.Requested()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, kMessagesPath);
    EXPECT_EQ(request.headers.value("content-type"), "application/json");
    EXPECT_EQ(request.headers.value("content-length"), QByteArray::number(request.body.size()));
    EXPECT_FALSE(request.headers.contains("cookie"));
    EXPECT_FALSE(request.headers.contains("authorization"));
    const nlohmann::json body = nlohmann::json::parse(request.body.toStdString(), nullptr, false);
    ASSERT_TRUE(body.is_object()) << request.body.toStdString();
    // Compact, with its keys in order: exactly what a sorting writer makes of it.
    EXPECT_EQ(request.body.toStdString(), body.dump());
    const nlohmann::json expected = {
        {"token", "azGDORePK8gMaC0QOYAMyEEuzJnyUi"},
        {"user", "uQiRzpo4DXghDmr9QzzfQu27cmVRsG"},
        {"device", "a,b"},
        {"title", "Title “quoted”"},
        {"message", "<b>bold</b> & more"},
        {"html", 1},
        {"timestamp", 800000000 + 978307200},
        {"priority", 1},
        {"url", "https://example.com/x?y=1"},
        {"url_title", "Example"},
        {"sound", "siren"},
    };
    EXPECT_EQ(body, expected) << body.dump();

    // The secrets reach the log only as their last 4 characters.
    const QStringList sent = ScopedLogPreferences::Lines().filter(QStringLiteral("Pushover sent is "));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_FALSE(sent[0].contains(QStringLiteral("azGDORePK8gMaC0QOYAMyEEuzJnyUi")));
    EXPECT_FALSE(sent[0].contains(QStringLiteral("uQiRzpo4DXghDmr9QzzfQu27cmVRsG")));
    EXPECT_TRUE(sent[0].contains(QStringLiteral("\"token\":\"****nyUi\""))) << sent[0].toStdString();
    EXPECT_TRUE(sent[0].contains(QStringLiteral("\"user\":\"****VRsG\""))) << sent[0].toStdString();
    EXPECT_TRUE(sent[0].contains(QStringLiteral("\"message\":\"<b>bold</b> & more\"")));
    EXPECT_TRUE(ScopedLogPreferences::Lines().contains(
        QStringLiteral(R"(Pushover received json is {"status":1,"request":"647d2300-702c-4b38-8b2f-d56326ae460b"})")));
}

TEST_F(PushTest, MessageKindsAndTheEmergencyPriority)
{
    const struct
    {
        SendPushoverNotificationMessageKind kind;
        int32_t priority;
        const char* present;
        const char* absent;
    } cases[] = {
        {kSendPushoverNotificationMessageKindHTML, 0, "html", "monospace"},
        {kSendPushoverNotificationMessageKindMonospace, 0, "monospace", "html"},
        {kSendPushoverNotificationMessageKindNormal, 2, "retry", "html"},
        {kSendPushoverNotificationMessageKindNormal, -1, "priority", "retry"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(QStringLiteral("kind %1 priority %2").arg(int(c.kind)).arg(c.priority).toStdString());
        ProbedPush action;
        action.SetMessageKind(c.kind);
        action.SetPriority(c.priority);
        action.SetEmergencyRetry(45);
        action.SetEmergencyExpire(600);
        ASSERT_TRUE(Run(action));
        EXPECT_FALSE(action.failure);
        const nlohmann::json body = LastBody();
        ASSERT_TRUE(body.is_object());
        EXPECT_TRUE(body.contains(c.present)) << body.dump();
        EXPECT_FALSE(body.contains(c.absent)) << body.dump();
        EXPECT_EQ(body.value("priority", 99), c.priority);
        if (c.priority == 2)
        {
            EXPECT_EQ(body.value("retry", 0), 45);
            EXPECT_EQ(body.value("expire", 0), 600);
        }
        else
            EXPECT_FALSE(body.contains("expire"));
    }
}

TEST_F(PushTest, FieldProblemsFailBeforeAnyTraffic)
{
    const struct
    {
        const char* token;
        const char* user;
        const char* device;
        const char* message;
        const char* failure;
    } cases[] = {
        {"", "u1", "", "", "missing token, missing message"},
        {"tok!", "", "", "m", "invalid token “tok!”, missing user"},
        {"tok", "ab cd", "", "m", "invalid user “ab cd”"},
        {"tok", "u1", "a.b", "m", "invalid device “a.b”"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.failure);
        ProbedPush action;
        action.SetToken(QString::fromUtf8(c.token));
        action.SetUser(QString::fromUtf8(c.user));
        action.SetDevice(QString::fromUtf8(c.device));
        action.SetMessage(QString::fromUtf8(c.message));
        ASSERT_TRUE(Run(action));
        ASSERT_TRUE(action.failure);
        EXPECT_EQ(*action.failure, QString::fromUtf8(c.failure));
    }
    // The next good push is the first request the server sees, and its device goes unchanged.
    ProbedPush good;
    good.SetDevice(QStringLiteral("phone_1,tablet-2"));
    ASSERT_TRUE(Run(good));
    EXPECT_FALSE(good.failure);
    ASSERT_EQ(mServer.Requested().size(), 1u);
    EXPECT_EQ(LastBody().value("device", ""), "phone_1,tablet-2");
}

TEST_F(PushTest, RepliesAndAddressesThatFail)
{
    const QByteArray longReply = R"({"status":1,"padding":")" + QByteArray(70 * 1024, 'x') + R"("})";
    const struct
    {
        const char* prefix; // the address's path, under which the server answers
        const char* status;
        QByteArray reply;
        const char* headers;
        const char* failure;
        int requests;
    } cases[] = {
        {"/bad", "200 OK", R"({"status":0,"errors":["bad user"]})", "", "bad user", 1},
        {"/two", "400 Bad Request", R"({"status":0,"errors":["user is invalid","token is invalid"],"user":"invalid"})",
         "", "user is invalid,token is invalid", 1},
        {"/long", "200 OK", longReply, "", "failed", 1},
        {"/text", "200 OK", "not json", "", "failed", 1},
        {"/array", "200 OK", "[1]", "", "failed", 1},
        {"/moved", "302 Found", R"({"status":1})", "Location: /elsewhere/1/messages.json", "HTTP status 302 Found", 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.prefix);
        const QString path = QString::fromLatin1(c.prefix) + kMessagesPath;
        mServer.Serve(path, c.status, c.reply, c.headers);
        QVPreferences::Set(QVPreferences::kPushoverAPIAddressID, mServer.Origin() + QString::fromLatin1(c.prefix));
        ProbedPush action;
        ASSERT_TRUE(Run(action));
        ASSERT_TRUE(action.failure);
        EXPECT_EQ(*action.failure, QString::fromUtf8(c.failure));
        EXPECT_EQ(mServer.Requests(path), c.requests);
    }
    // A redirect is not followed.
    EXPECT_EQ(mServer.Requests(QStringLiteral("/elsewhere/1/messages.json")), 0);

    const size_t before = mServer.Requested().size();
    const struct
    {
        const char* address;
        const char* failure;
    } addresses[] = {
        {"", "The push message service address is not set"},
        {"http://push.example.com", "Push messages need an https address"},
        {"ftp://127.0.0.1", "Push messages need an https address"},
    };
    for (const auto& a : addresses)
    {
        SCOPED_TRACE(a.address);
        QVPreferences::Set(QVPreferences::kPushoverAPIAddressID, QString::fromUtf8(a.address));
        ProbedPush action;
        ASSERT_TRUE(Run(action));
        ASSERT_TRUE(action.failure);
        EXPECT_EQ(*action.failure, QString::fromUtf8(a.failure));
    }
    QVPreferences::Set(QVPreferences::kPushoverAPIAddressID, mServer.Origin());
    ProbedPush good;
    ASSERT_TRUE(Run(good));
    EXPECT_FALSE(good.failure);
    EXPECT_EQ(mServer.Requested().size(), before + 1);
}

TEST_F(PushTest, PushesAreSpacedFifteenSecondsApartOnTheMediaClock)
{
    ScopedLogPreferences logging({{QStringLiteral("Debug"), QStringLiteral("Pushover")}});
    const auto sends = [] { return ScopedLogPreferences::Lines().filter(QStringLiteral("Pushover sent is ")).size(); };
    ProbedPush first;
    ProbedPush second;
    first.DoAction();
    second.DoAction();
    // The first of a process goes at once; the second waits its turn.
    EXPECT_FALSE(first.IsActionCompleted());
    EXPECT_FALSE(second.IsActionCompleted());
    EXPECT_EQ(sends(), 1);
    ASSERT_TRUE(RunMainLoopUntil([&] { return first.IsActionCompleted(); }, 10));
    mClock.Advance(15);
    EXPECT_FALSE(second.IsActionCompleted());
    EXPECT_EQ(sends(), 1);
    mClock.Advance(0.01);
    ASSERT_TRUE(RunMainLoopUntil([&] { return second.IsActionCompleted(); }, 10));
    EXPECT_EQ(sends(), 2);
    EXPECT_EQ(mServer.Requested().size(), 2u);
    EXPECT_FALSE(first.failure);
    EXPECT_FALSE(second.failure);
}

TEST_F(PushTest, AnAbortedPushIgnoresItsLateReply)
{
    mServer.Hold(kMessagesPath);
    const size_t outstanding = ThreadDataHolder::OutstandingCount();
    ProbedPush action;
    action.DoAction();
    EXPECT_FALSE(action.IsActionCompleted());
    ASSERT_TRUE(RunMainLoopUntil([&] { return mServer.Requests(kMessagesPath) == 1; }, 10));
    action.ActionAborted();
    mServer.Release(kMessagesPath);
    EXPECT_EQ(ThreadDataHolder::OutstandingCount(), outstanding);

    // A later push's whole exchange comes after anything the released reply could have done.
    ProbedPush later;
    ASSERT_TRUE(Run(later));
    EXPECT_FALSE(later.failure);
    EXPECT_FALSE(action.failure);
    EXPECT_FALSE(action.IsActionCompleted());
    EXPECT_EQ(ThreadDataHolder::OutstandingCount(), outstanding);
}

// The executor's own time-out ends a push whose service never answers.
class PushInExecutor : public ExecutorFixture
{
protected:
    void SetUp() override
    {
        ExecutorFixture::SetUp();
        QVUserNotifications::SetPresenterHook(
            [this](QVUserNotificationKind kind, const QString&, const QString& text) { mShown.push_back({kind, text}); });
        ASendPushoverNotification::ResetLastSendForTesting();
        QVPreferences::Set(QVPreferences::kPushoverAPIAddressID, mServer.Origin());
        mServer.Serve(kMessagesPath, R"({"status":0,"errors":["too late"]})");
        mServer.Hold(kMessagesPath);
    }
    void TearDown() override
    {
        QVUserNotifications::SetPresenterHook({});
        QVPreferences::Remove(QVPreferences::kPushoverAPIAddressID);
        ASendPushoverNotification::ResetLastSendForTesting();
        ExecutorFixture::TearDown();
    }

    std::vector<std::pair<QVUserNotificationKind, QString>> mShown;
    TestSupport::DataServer mServer;
};

TEST_F(PushInExecutor, TheTimeOutAbortsTheRequestAndALateReplyActsOnNothing)
{
    const size_t outstanding = ThreadDataHolder::OutstandingCount();
    auto push = Load({{"MacroActionType", "SendPushoverNotification"},
                      {"Token", "azGDORePK8gMaC0QOYAMyEEuzJnyUi"},
                      {"User", "uQiRzpo4DXghDmr9QzzfQu27cmVRsG"},
                      {"Message", "never answered"},
                      {"MessageKind", "Normal"},
                      {"TimeOutPeriod", 2.0},
                      {"TimeOutAbortsMacro", false},
                      {"NotifyOnTimeOut", true},
                      {"ActionUID", qint64(77)}});
    ASSERT_TRUE(push->HasTimeOut());
    Run(ExecutorTest::ListBuilder().Add(std::move(push)).Build());
    ASSERT_TRUE(TickUntil([&] { return ThreadDataHolder::OutstandingCount() > outstanding; }, 100));
    ASSERT_TRUE(RunMainLoopUntil([&] { return mServer.Requests(kMessagesPath) == 1; }, 10));
    mClock.Advance(2.5);
    ASSERT_TRUE(TickUntil([] { return !HExecuteActionListManager::IsExecuting(); }, 500));
    ASSERT_EQ(mShown.size(), 1u);
    EXPECT_EQ(mShown[0].first, kQVUserNotificationActionFailed);
    EXPECT_TRUE(mShown[0].second.startsWith(QVFormat(qvr::localized(QStringLiteral("TimeoutExceeded")), 77LL)))
        << mShown[0].second.toStdString();
    EXPECT_EQ(ThreadDataHolder::OutstandingCount(), outstanding);

    // The service's late "too late" reaches no one: a push that follows completes alone.
    mServer.Release(kMessagesPath);
    mServer.Serve(kMessagesPath, R"({"status":1})");
    ProbedPush later;
    ASendPushoverNotification::ResetLastSendForTesting();
    later.DoAction();
    ASSERT_TRUE(RunMainLoopUntil([&] { return later.IsActionCompleted(); }, 10));
    EXPECT_FALSE(later.failure);
    EXPECT_EQ(mShown.size(), 1u);
}

TEST(PushAction, LoadingChecksTheKindAndBoundsTheEmergencyTimes)
{
    const struct
    {
        QVariantMap stored;
        int32_t priority;
        int32_t retry;
        int32_t expire;
    } cases[] = {
        {{{"Priority", qint64(2)}, {"EmergencyRetry", qint64(10)}, {"EmergencyExpire", qint64(20000)}}, 2, 300, 10800},
        {{{"Priority", qint64(2)}, {"EmergencyRetry", qint64(60)}, {"EmergencyExpire", qint64(3600)}}, 2, 60, 3600},
        {{{"Priority", 2.0}, {"EmergencyRetry", 30.0}, {"EmergencyExpire", "600"}}, 2, 30, 10800},
        {{{"Priority", qint64(1)}, {"EmergencyRetry", qint64(60)}, {"EmergencyExpire", qint64(3600)}}, 1, 300, 10800},
        {{{"Priority", "2"}, {"EmergencyRetry", qint64(60)}}, 0, 300, 10800},
        {{}, 0, 300, 10800},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(QVFormat("%@", c.stored).toStdString());
        QVariantMap stored = c.stored;
        stored.insert("MacroActionType", "SendPushoverNotification");
        stored.insert("MessageKind", "Monospace");
        const auto loaded = Load(stored);
        const auto* action = dynamic_cast<const ASendPushoverNotification*>(loaded.get());
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->GetPriority(), c.priority);
        EXPECT_EQ(action->GetEmergencyRetry(), c.retry);
        EXPECT_EQ(action->GetEmergencyExpire(), c.expire);
        EXPECT_EQ(action->GetMessageKind(), kSendPushoverNotificationMessageKindMonospace);
        // Retry and expire are saved for the emergency priority only.
        const QVariantMap saved = action->CopyToPropertyList();
        EXPECT_EQ(saved.contains("EmergencyRetry"), c.priority == 2);
        EXPECT_EQ(saved.contains("EmergencyExpire"), c.priority == 2);
        EXPECT_TRUE(PlistEqual(saved.value("Priority"), qint64(c.priority)));
        EXPECT_TRUE(PlistEqual(action->Clone()->CopyToPropertyList(), saved));
    }
    for (const QVariant& kind : {QVariant(), QVariant("normal"), QVariant(qint64(0)), QVariant("Bold")})
    {
        QVariantMap stored{{"MacroActionType", "SendPushoverNotification"}};
        if (kind.isValid())
            stored.insert("MessageKind", kind);
        EXPECT_THROW(Load(stored), XException) << QVFormat("%@", kind).toStdString();
    }
}

TEST(PushAction, PotentiallyValidTexts)
{
    EXPECT_TRUE(ASendPushoverNotification::PotentiallyValidToken(QStringLiteral("abcXYZ019")));
    EXPECT_TRUE(ASendPushoverNotification::PotentiallyValidToken(QStringLiteral("%Variable%T%")));
    EXPECT_FALSE(ASendPushoverNotification::PotentiallyValidToken(QStringLiteral("ab,c")));
    EXPECT_FALSE(ASendPushoverNotification::PotentiallyValidToken(QStringLiteral("tokén")));
    EXPECT_TRUE(ASendPushoverNotification::PotentiallyValidUser(QStringLiteral("u1,u2")));
    EXPECT_FALSE(ASendPushoverNotification::PotentiallyValidUser(QStringLiteral("u-1")));
    EXPECT_TRUE(ASendPushoverNotification::PotentiallyValidDevice(QStringLiteral("my-phone_2,pad")));
    EXPECT_FALSE(ASendPushoverNotification::PotentiallyValidDevice(QStringLiteral("a.b")));
    EXPECT_FALSE(ASendPushoverNotification::PotentiallyValidDevice(QStringLiteral("a\nb")));
}

} // namespace
