// The engine's notification handlers, driven in this process on the test clock with the fixture
// macro file loaded into the domain.
#include <gtest/gtest.h>

#include <QVariantMap>

#include "Engine/QVEngineAppDelegate.h"
#include "LogLines.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroGroup.h"
#include "TestSupport.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kNoRegisteredMacro = QStringLiteral(
    "Found no macros with a matching name (macros must be enabled, and in macro groups that are enabled and "
    "currently active)");

// Everything the engine posts back, in arrival order.
class Replies
{
public:
    Replies()
    {
        for (const char* name : {"QV_CommandMessageResponse", "QV_CommandMessageAnswer", "QV_CheckMacroActiveReply"})
        {
            const QString message = QString::fromLatin1(name);
            mObservers.push_back(BlockNotificationObserver::blockNotificationObserver(
                message, [this, message](const std::optional<QVariantMap>& info) {
                    mReceived.push_back({message, info.value_or(QVariantMap())});
                }));
        }
    }

    struct Reply
    {
        QString name;
        QVariantMap info;
    };

    // Waits for the first reply named `name` for `transaction` that is not yet taken.
    std::optional<QVariantMap> Take(const QString& name, const QVariant& transaction, double seconds = 5)
    {
        std::optional<QVariantMap> found;
        TestSupport::RunMainLoopUntil(
            [&] {
                for (auto it = mReceived.begin(); it != mReceived.end(); ++it)
                {
                    if (it->name == name && PlistEqual(it->info.value(QStringLiteral("Transaction")), transaction))
                    {
                        found = it->info;
                        mReceived.erase(it);
                        return true;
                    }
                }
                return false;
            },
            seconds);
        return found;
    }

    std::vector<Reply> mReceived;

private:
    std::vector<std::shared_ptr<BlockNotificationObserver>> mObservers;
};

XNotification Message(const char* name, const std::optional<QVariantMap>& info)
{
    return XNotification{QString::fromLatin1(name), QVariant(), info};
}

QVariantMap Request(const QVariant& transaction, const QString& name, bool edit = false)
{
    QVariantMap info{{QStringLiteral("Transaction"), transaction}, {QStringLiteral("Name"), name}};
    if (edit)
        info.insert(QStringLiteral("Edit"), true);
    return info;
}
} // namespace

class EngineHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!TestSupport::PrivateBus())
            GTEST_SKIP() << "no dbus-daemon";
        TTriggerManagerDomain::CreateTriggerManagers();
        MMacroGroup::ResetActivationStateForTesting();
        mDomain = std::make_unique<MMacroDomain>();
        const auto root = PlistReadFile(TestSupport::Fixture(QStringLiteral("Engine/EngineMacros.plist")));
        ASSERT_TRUE(root);
        for (const QVariant& group : PlistDictionary(*root)->value(QStringLiteral("MacroGroups")).toList())
        {
            std::vector<MMacro*> macros;
            mDomain->MergeMacroGroup(std::make_unique<MMacroGroup>(group), false, false, macros);
        }
        MMacroDomain::DoForEveryMacro([](MMacroGroup*, MMacro* macro) { macro->RegisterTriggers(); });
        mReplies = std::make_unique<Replies>();
    }
    void TearDown() override
    {
        mDomain.reset();
        TTriggerManagerDomain::Terminate();
    }

    // Lets the executor and the command poll run for `seconds` of test time.
    void Run(double seconds)
    {
        for (double done = 0; done < seconds; done += 0.05)
        {
            mClock.Advance(0.05);
            TestSupport::RunMainLoopFor(0.001);
        }
    }

    TestSupport::ScopedTestClock mClock;
    QVEngineAppDelegate mDelegate;
    // Observing starts only once the private bus runs.
    std::unique_ptr<Replies> mReplies;
    std::unique_ptr<MMacroDomain> mDomain;
};

TEST_F(EngineHandlerTest, CommandRequestsThatFailAreAnsweredWithTheirErrorOnly)
{
    struct Case
    {
        const char* name;
        bool edit;
        QString error;
    };
    const Case cases[] = {
        {"Nobody", false, kNoRegisteredMacro},
        {"Switched Off", false, kNoRegisteredMacro}, // disabled: not registered
        {"Twin", false, QStringLiteral("Found 2 macros with a matching name")},
        {"twin", false, QStringLiteral("Found 2 macros with a matching name")},
        {"<plist version=\"1.0\"><dict><key>Macro", false, QStringLiteral("Could not parse XML")},
        {"<array><string>no action</string></array>", false, QStringLiteral("Could not parse XML")},
        {"Nobody", true, QStringLiteral("Found no macros or macro groups with a matching name")},
        // Two macros and the group of the same name.
        {"Twin", true, QStringLiteral("Found 3 macros or macro groups with a matching name")},
    };
    qint64 transaction = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mDelegate.notificationsCommandMessageRequest(
            Message("QV_CommandMessageRequest", Request(++transaction, QString::fromUtf8(c.name), c.edit)));
        const auto response = mReplies->Take(QStringLiteral("QV_CommandMessageResponse"), transaction);
        ASSERT_TRUE(response);
        EXPECT_EQ(PlistString(response->value(QStringLiteral("Error"))), c.error);
    }
    Run(1);
    TestSupport::RunMainLoopFor(0.2);
    for (const auto& reply : mReplies->mReceived)
        ADD_FAILURE() << "unexpected " << reply.name.toStdString();
}

TEST_F(EngineHandlerTest, MalformedCommandRequestsGetNoReply)
{
    mDelegate.notificationsCommandMessageRequest(Message("QV_CommandMessageRequest", std::nullopt));
    mDelegate.notificationsCommandMessageRequest(
        Message("QV_CommandMessageRequest", QVariantMap{{QStringLiteral("Name"), QStringLiteral("Say Hello")}}));
    mDelegate.notificationsCommandMessageRequest(
        Message("QV_CommandMessageRequest", QVariantMap{{QStringLiteral("Transaction"), QStringLiteral("T1")}}));
    // Replies keep their order on the bus: once this one arrives, none came for the others.
    mDelegate.notificationsCommandMessageRequest(Message("QV_CommandMessageRequest", Request(QStringLiteral("T2"), QStringLiteral("Nobody"))));
    ASSERT_TRUE(mReplies->Take(QStringLiteral("QV_CommandMessageResponse"), QStringLiteral("T2")));
    EXPECT_TRUE(mReplies->mReceived.empty());
}

TEST_F(EngineHandlerTest, CommandRequestRunsTheMacroThenAnswersOncePerTransaction)
{
    const QVariantMap transaction{{QStringLiteral("Client"), QStringLiteral("quavrel")}, {QStringLiteral("Serial"), 7}};
    // A second request for the same transaction replaces the first one's tracking.
    for (int i = 0; i < 2; ++i)
    {
        mDelegate.notificationsCommandMessageRequest(
            Message("QV_CommandMessageRequest", Request(transaction, QStringLiteral("say hello"))));
        const auto response = mReplies->Take(QStringLiteral("QV_CommandMessageResponse"), transaction);
        ASSERT_TRUE(response);
        EXPECT_FALSE(response->contains(QStringLiteral("Error")));
    }
    Run(2);
    const auto answer = mReplies->Take(QStringLiteral("QV_CommandMessageAnswer"), transaction);
    ASSERT_TRUE(answer);
    EXPECT_EQ(PlistString(answer->value(QStringLiteral("Result"))), QString());
    Run(2);
    TestSupport::RunMainLoopFor(0.2);
    EXPECT_TRUE(mReplies->mReceived.empty()) << "one answer per transaction";
}

TEST_F(EngineHandlerTest, EditRequestFindsDisabledMacrosAndIsNeverAnswered)
{
    mDelegate.notificationsCommandMessageRequest(
        Message("QV_CommandMessageRequest", Request(QStringLiteral("E1"), QStringLiteral("Switched Off"), true)));
    const auto response = mReplies->Take(QStringLiteral("QV_CommandMessageResponse"), QStringLiteral("E1"));
    ASSERT_TRUE(response);
    EXPECT_FALSE(response->contains(QStringLiteral("Error")));
    Run(1);
    TestSupport::RunMainLoopFor(0.2);
    EXPECT_TRUE(mReplies->mReceived.empty());
}

TEST(EngineCommandTracking, PollsFastAtFirstThenSlower)
{
    const std::pair<int32_t, double> cases[] = {{0, 0.1},  {8, 0.1},    {9, 0.25}, {38, 0.25},
                                                {39, 1.0}, {3598, 1.0}, {3599, 5.0}, {1000000, 5.0}};
    for (const auto& [count, delay] : cases)
        EXPECT_DOUBLE_EQ(QVEngineAppDelegate::CommandTrackingDelay(count), delay) << count;
}
