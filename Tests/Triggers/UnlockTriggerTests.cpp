#include <QStringList>

#include "Platform/Simulated/SimulatedDesktop.h"
#include "TestSupport.h"
#include "TriggerTestSupport.h"
#include "Triggers/TUnlockTriggerManager.h"
#include "XCAF/XRunningApplicationsList.h"

namespace
{

using TriggerTests::RecordingTrigger;

class UnlockTriggerTest : public TriggerTests::TriggerTest
{
protected:
    void SetUp() override
    {
        TriggerTest::SetUp();
        TUnlockTriggerManager::ResetForTesting();
        TTriggerManagerDomain::InsertTrigger(&mTrigger);
        mTrigger.Register();
    }
    void TearDown() override
    {
        TTriggerManagerDomain::RemoveTrigger(&mTrigger);
        TUnlockTriggerManager::ResetForTesting();
        TriggerTest::TearDown();
    }

    QStringList mLog;
    RecordingTrigger mTrigger{&mLog, kTriggerTypeUnlock};
};

TEST_F(UnlockTriggerTest, FiresOnceWhenAnOrdinaryApplicationFollowsALockApplication)
{
    struct Step
    {
        const char* front;
        int runsAfter;
    };
    // The default lists: the login window and security agent lock; the screen saver does not
    // unlock either.
    const Step steps[] = {
        {"org.example.Files", 0},            // unlocked: nothing
        {"com.apple.loginwindow", 0},        // locks
        {"com.apple.ScreenSaver.Engine", 0}, // still locked
        {"com.apple.SecurityAgent", 0},      // still locked
        {"org.example.Files", 1},            // unlocks and fires
        {"org.example.Editor", 1},           // unlocked: nothing
        {"com.apple.SecurityAgent", 1},      // locks again
        {"com.tollmere.quavrel.engine", 2},  // the engine in front unlocks as well
    };
    TUnlockTriggerManager* manager = TUnlockTriggerManager::GetManager();
    ASSERT_NE(manager, nullptr);
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.front);
        manager->LowLevelFrontApplicationChanged(QString::fromLatin1(step.front));
        EXPECT_EQ(mLog.count(QStringLiteral("run ")), step.runsAfter);
    }
}

TEST_F(UnlockTriggerTest, TheRunningListTellsItOfEveryFrontApplication)
{
    auto desktop = std::make_shared<Platform::SimulatedDesktop>();
    Platform::XDesktop::Install(desktop);
    Platform::DesktopApplication files;
    files.name = QStringLiteral("Files");
    files.path = QStringLiteral("/opt/Files");
    files.bundleIdentifier = QStringLiteral("org.example.Files");
    desktop->LaunchInFront(files);
    XRunningApplicationsList::Start();

    Platform::DesktopApplication login = files;
    login.name = QStringLiteral("Login");
    login.path = QStringLiteral("/opt/Login");
    login.bundleIdentifier = QStringLiteral("com.apple.loginwindow");
    const qint64 loginWindow = desktop->LaunchInFront(login);
    TestSupport::RunPendingEvents();
    EXPECT_EQ(mLog.count(QStringLiteral("run ")), 0);
    desktop->Quit(loginWindow);
    TestSupport::RunPendingEvents();
    EXPECT_EQ(mLog.count(QStringLiteral("run ")), 1) << mLog.join(u',').toStdString();

    XRunningApplicationsList::Stop();
    Platform::XDesktop::Install(nullptr);
}

} // namespace
