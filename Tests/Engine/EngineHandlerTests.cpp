// The engine's notification handlers, driven in this process on the test clock with the fixture
// macro file loaded into the domain.
#include <gtest/gtest.h>

#include <QVariantMap>

#include "Actions/Executor/HExecuteActionListManager.h"
#include "Actions/Framework/HActionList.h"
#include "Actions/Executor/HExecutionEntry.h"
#include "Defines/QVPreferences.h"
#include "Engine/QVEngineAppDelegate.h"
#include "HTTPServer/WebServerInterface.h"
#include "EngineMacroFile.h"
#include "EnginePreferences.h"
#include "LogTestSupport.h"
#include "MFramework/AssistiveDevices.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroGroup.h"
#include "Macros/MMacroPreferenceFile.h"
#include "Platform/Simulated/SimulatedAccessibility.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "TestSupport.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"

namespace EngineHandlerTests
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
        for (const char* name : {"QV_CommandMessageResponse", "QV_CommandMessageAnswer", "QV_CheckMacroActiveReply",
                                 "QV_CheckCommunicationReply"})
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

using TestSupport::kRestingUID;
using TestSupport::kSayHelloUID;
using TestSupport::kSwitchedOffUID;

class EngineHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QV_REQUIRE_PRIVATE_BUS();
        TTriggerManagerDomain::CreateTriggerManagers();
        MMacroGroup::ResetActivationStateForTesting();
        mDomain = std::make_unique<MMacroDomain>();
        SaveAndAnnounce(QStringLiteral("SAVE-1"));
        ASSERT_EQ(MMacroDomain::LastLoadUUID(), QStringLiteral("SAVE-1"));
        mReplies = std::make_unique<Replies>();
    }
    void TearDown() override
    {
        mDomain.reset();
        TTriggerManagerDomain::Terminate();
    }

    // What the editor does: saves the macro file, then asks the engine to load it.
    void SaveAndAnnounce(const QString& saveUUID, const QString& sayHelloName = QStringLiteral("Say Hello"))
    {
        ASSERT_TRUE(TestSupport::SaveEngineMacroFile(saveUUID, sayHelloName));
        mDelegate.notificationsLoadMacroFiles(Message("QV_LoadMacroFiles", std::nullopt));
    }

    // Lets the executor and the command poll run for `seconds` of test time.
    void Run(double seconds)
    {
        for (double done = 0; done < seconds; done += 0.05)
        {
            mClock.Advance(0.05);
            TestSupport::RunPendingEvents();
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
    ASSERT_TRUE(TestSupport::DrainBus());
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
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_TRUE(mReplies->mReceived.empty()) << "one answer per transaction";
}

TEST_F(EngineHandlerTest, CommandRequestWithActionXMLRunsItAndAnswersWhenItHasFinished)
{
    const QString pause = QStringLiteral(
        "<dict><key>MacroActionType</key><string>Pause</string><key>Time</key><string>1</string></dict>");
    mDelegate.notificationsCommandMessageRequest(Message("QV_CommandMessageRequest", Request(QStringLiteral("X1"), pause)));
    const auto response = mReplies->Take(QStringLiteral("QV_CommandMessageResponse"), QStringLiteral("X1"));
    ASSERT_TRUE(response);
    EXPECT_FALSE(response->contains(QStringLiteral("Error")));
    Run(0.6);
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_TRUE(mReplies->mReceived.empty()) << "the pause still runs";
    Run(1);
    EXPECT_TRUE(mReplies->Take(QStringLiteral("QV_CommandMessageAnswer"), QStringLiteral("X1")));
}

TEST_F(EngineHandlerTest, EditRequestFindsDisabledMacrosAndIsNeverAnswered)
{
    mDelegate.notificationsCommandMessageRequest(
        Message("QV_CommandMessageRequest", Request(QStringLiteral("E1"), QStringLiteral("Switched Off"), true)));
    const auto response = mReplies->Take(QStringLiteral("QV_CommandMessageResponse"), QStringLiteral("E1"));
    ASSERT_TRUE(response);
    EXPECT_FALSE(response->contains(QStringLiteral("Error")));
    Run(1);
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_TRUE(mReplies->mReceived.empty());
}

TEST_F(EngineHandlerTest, ExecuteMacroWaitsForTheEditorsSaveToLoad)
{
    const auto execute = [&](const QString& uid, const std::optional<QString>& lastSave) {
        QVariantMap info{{QStringLiteral("UID"), uid}};
        if (lastSave)
            info.insert(QStringLiteral("LastSaveUID"), *lastSave);
        mDelegate.notificationsExecuteMacro(Message("QV_ExecuteMacro", info));
    };
    const auto running = [](const QString& uid) { return HExecuteActionListManager::IsMacroExecuting(uid); };

    // The save already loaded, or none named: at once, disabled macros and groups included.
    execute(kSayHelloUID, QStringLiteral("SAVE-1"));
    EXPECT_TRUE(running(kSayHelloUID));
    execute(kSwitchedOffUID, std::nullopt);
    EXPECT_TRUE(running(kSwitchedOffUID));
    execute(kRestingUID, std::nullopt);
    EXPECT_TRUE(running(kRestingUID));
    Run(1);
    ASSERT_FALSE(running(kSayHelloUID));

    // A later save: the macro waits for it and then runs as that save has it.
    execute(kSayHelloUID, QStringLiteral("SAVE-2"));
    Run(1.5);
    EXPECT_FALSE(running(kSayHelloUID));
    SaveAndAnnounce(QStringLiteral("SAVE-2"), QStringLiteral("Say Hello Again"));
    Run(0.05);
    EXPECT_TRUE(running(kSayHelloUID));
    const auto listed = HExecuteActionListManager::ExecutingList(kSortByOrder);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].name, QStringLiteral("Say Hello Again"));
    Run(1);

    // A save that never arrives: given up after 40 retries 50 ms apart, and not run later.
    execute(kSayHelloUID, QStringLiteral("SAVE-3"));
    Run(1.9);
    const QString givenUp = QStringLiteral("Failed to run macro %1 before save UID never matched").arg(kSayHelloUID);
    EXPECT_FALSE(TestSupport::LogLines().contains(givenUp));
    Run(0.2);
    EXPECT_TRUE(TestSupport::LogLines().contains(givenUp));
    SaveAndAnnounce(QStringLiteral("SAVE-3"));
    Run(0.5);
    EXPECT_FALSE(running(kSayHelloUID));

    execute(QStringLiteral("6C2B7C1E-0000-4000-8000-00000000FFFF"), std::nullopt);
    EXPECT_TRUE(TestSupport::LogLines().contains(
        QStringLiteral("Failed to run macro 6C2B7C1E-0000-4000-8000-00000000FFFF because the macro was not found")));
}

TEST_F(EngineHandlerTest, CheckMacroActiveAsksWhetherTheMacrosGroupIsRegistered)
{
    const struct
    {
        QString uid;
        bool active;
    } cases[] = {
        {kSayHelloUID, true},
        {kSwitchedOffUID, true}, // a disabled macro in a registered group
        {kRestingUID, false},    // a disabled group
        {QStringLiteral("6C2B7C1E-0000-4000-8000-00000000FFFF"), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.uid.toStdString());
        mDelegate.notificationsCheckMacroActive(Message("QV_CheckMacroActive", QVariantMap{{QStringLiteral("UID"), c.uid}}));
        std::optional<QVariantMap> reply;
        ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] {
            for (auto it = mReplies->mReceived.begin(); it != mReplies->mReceived.end(); ++it)
                if (it->name == QLatin1String("QV_CheckMacroActiveReply"))
                {
                    reply = it->info;
                    mReplies->mReceived.erase(it);
                    return true;
                }
            return false;
        }));
        EXPECT_EQ(PlistString(reply->value(QStringLiteral("UID"))), c.uid);
        EXPECT_EQ(PlistBool(reply->value(QStringLiteral("Active"))), c.active);
    }
    // Without a UID there is no reply: the next reply is the one asked for after it.
    mDelegate.notificationsCheckMacroActive(Message("QV_CheckMacroActive", QVariantMap{}));
    mDelegate.notificationsCheckMacroActive(Message("QV_CheckMacroActive", QVariantMap{{QStringLiteral("UID"), kRestingUID}}));
    ASSERT_TRUE(TestSupport::DrainBus());
    ASSERT_EQ(mReplies->mReceived.size(), 1u);
    EXPECT_EQ(PlistString(mReplies->mReceived[0].info.value(QStringLiteral("UID"))), kRestingUID);
}

TEST_F(EngineHandlerTest, CheckCommunicationEchoesWhatItGot)
{
    for (const std::optional<QVariantMap>& info :
         {std::optional<QVariantMap>(), std::optional<QVariantMap>(QVariantMap{}),
          std::optional<QVariantMap>(QVariantMap{{QStringLiteral("Token"), QVariantList{1, QStringLiteral("a")}}})})
    {
        mReplies->mReceived.clear();
        bool replied = false;
        std::optional<QVariantMap> echoed;
        auto observer = BlockNotificationObserver::blockNotificationObserver(
            QStringLiteral("QV_CheckCommunicationReply"), [&](const std::optional<QVariantMap>& received) {
                replied = true;
                echoed = received;
            });
        mDelegate.notificationsCheckCommunication(Message("QV_CheckCommunication", info));
        ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return replied; }));
        EXPECT_EQ(echoed.has_value(), info.has_value());
        if (info && echoed)
        {
            EXPECT_TRUE(PlistEqual(*echoed, *info));
        }
    }
}

TEST_F(EngineHandlerTest, WebServerFollowsItsPreferences)
{
    const struct
    {
        bool enabled;
        uint32_t port;
        const char* line;
        int httpsPort;
    } cases[] = {
        {true, 4490, "Start WebServerInterface StartWithHTTP:4490 HTTPS:4491", 4491},
        {true, 1024, "Start WebServerInterface StartWithHTTP:1024 HTTPS:1025", 1025},
        {true, 65533, "Start WebServerInterface StartWithHTTP:65533 HTTPS:65534", 65534},
        {true, 1023, "Stop WebServerInterface", 0},
        {true, 65534, "Stop WebServerInterface", 0},
        {false, 4490, "Stop WebServerInterface", 0},
    };
    TestSupport::WriteEnginePreferences({{QStringLiteral("Debug"), QStringLiteral("EngineServices")}});
    XErrorHandler::ResetForTesting();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.port);
        const qsizetype before = TestSupport::LogLines().size();
        QVPreferences::SetBoolean(QVPreferences::kWebServerEnabledID, c.enabled);
        QVPreferences::Set(QVPreferences::kWebServerHTTPPortID, c.port);
        mDelegate.notificationsWebServerSettingsChanged(Message("QV_WebServerSettingsChanged", std::nullopt));
        EXPECT_TRUE(TestSupport::LogLines().mid(before).contains(QString::fromUtf8(c.line)));
        // Whether the port could be opened on this machine or not, the server runs on it.
        EXPECT_EQ(WebServerInterface::ServicePortForSSL(true), c.httpsPort);
        EXPECT_EQ(WebServerInterface::ServicePortForSSL(false), c.httpsPort ? c.httpsPort - 1 : 0);
    }
}

TEST_F(EngineHandlerTest, AccessibilityTrustIsRecordedAndAnnouncedWhenItIsGained)
{
    // Trust is the accessibility layer's switch.
    auto accessibility = std::make_shared<Platform::SimulatedAccessibility>();
    Platform::Accessibility::Install(accessibility);
    AssistiveDevices::ResetForTesting();
    int announced = 0;
    const auto observer = BlockNotificationObserver::blockNotificationObserver(
        QStringLiteral("QV_EngineNowHasAssistiveDevices"), [&](const std::optional<QVariantMap>&) { ++announced; });
    const auto check = [&](bool trusted) {
        accessibility->SetEnabled(trusted);
        mDelegate.notificationsCheckAssistiveDevicesEnabled(Message("QV_CheckAssistiveDevicesEnabled", std::nullopt));
        ASSERT_TRUE(TestSupport::DrainBus());
        EXPECT_EQ(QVPreferences::GetBoolean(QVPreferences::kEngineHasAssistiveDevicesID, !trusted), trusted);
    };
    check(true);
    EXPECT_EQ(announced, 0) << "trusted from the start is no change";
    check(false);
    check(true);
    EXPECT_EQ(announced, 1);
    check(true);
    EXPECT_EQ(announced, 1) << "only the change is announced";
    Platform::Accessibility::Install(nullptr);
}

// Loose actions that take one executor tick each.
QVariantList LooseActions(int count)
{
    QVariantList actions;
    for (int i = 0; i < count; ++i)
        actions.append(QVariantMap{{QStringLiteral("MacroActionType"), QStringLiteral("Comment")},
                                   {QStringLiteral("Title"), QStringLiteral("Step %1").arg(i)},
                                   {QStringLiteral("Text"), QStringLiteral("step")}});
    return actions;
}

TEST_F(EngineHandlerTest, LooseActionsRunHiddenUnlessTried)
{
    const struct
    {
        std::optional<QVariant> actions;
        std::optional<bool> trying;
        bool runs;
        const char* listedAs; // null: not listed
    } cases[] = {
        {QVariant(LooseActions(3)), std::nullopt, true, nullptr},
        {QVariant(LooseActions(3)), false, true, nullptr},
        {QVariant(LooseActions(3)), true, true, "Trying"},
        {std::nullopt, true, false, nullptr},
        {QVariant(QStringLiteral("not an array")), true, false, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.listedAs ? c.listedAs : "-");
        ASSERT_FALSE(HExecuteActionListManager::IsExecuting());
        QVariantMap info;
        if (c.actions)
            info.insert(QStringLiteral("Actions"), *c.actions);
        if (c.trying)
            info.insert(QStringLiteral("Trying"), *c.trying);
        mDelegate.notificationsDoExecuteActions(Message("QV_DoExecuteActions", info));
        EXPECT_EQ(HExecuteActionListManager::IsExecuting(), c.runs);
        const auto listed = HExecuteActionListManager::ExecutingList(kSortByOrder);
        if (c.listedAs)
        {
            ASSERT_EQ(listed.size(), 1u);
            EXPECT_EQ(listed[0].name, QString::fromLatin1(c.listedAs));
        }
        else
            EXPECT_TRUE(listed.empty());
        Run(1);
    }
}

TEST_F(EngineHandlerTest, CancelExecutionStopsTheTrackedRunOnly)
{
    const QUuid tracking = QUuid::createUuid();
    HActionList list(LooseActions(200));
    HExecuteActionListManager::PrivateExecute(kDisplayInList, QStringLiteral("Test"), QStringLiteral("Test"),
                                              QStringLiteral(""), QStringLiteral("Test"), list, tracking);
    for (const QVariantMap& info : {QVariantMap{}, QVariantMap{{QStringLiteral("TrackingID"), QStringLiteral("no uuid")}},
                                    QVariantMap{{QStringLiteral("TrackingID"), QUuid::createUuid().toString()}}})
        mDelegate.notificationsCancelExecution(Message("QV_CancelExecution", info));
    Run(0.05);
    ASSERT_TRUE(HExecuteActionListManager::IsExecuting(tracking));
    mDelegate.notificationsCancelExecution(
        Message("QV_CancelExecution", QVariantMap{{QStringLiteral("TrackingID"), tracking.toString(QUuid::WithoutBraces)}}));
    Run(0.05);
    EXPECT_FALSE(HExecuteActionListManager::IsExecuting(tracking));
}

TEST(EngineCommandTracking, PollsFastAtFirstThenSlower)
{
    const std::pair<int32_t, double> cases[] = {{0, 0.1},  {8, 0.1},    {9, 0.25}, {38, 0.25},
                                                {39, 1.0}, {3598, 1.0}, {3599, 5.0}, {1000000, 5.0}};
    for (const auto& [count, delay] : cases)
        EXPECT_DOUBLE_EQ(QVEngineAppDelegate::CommandTrackingDelay(count), delay) << count;
}

} // namespace EngineHandlerTests
