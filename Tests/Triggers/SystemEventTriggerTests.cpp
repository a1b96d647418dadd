// The system-event triggers: each type's manager hears its event from its one source and fires
// every registered trigger of the type with the type's value.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QStringList>

#include "Platform/PowerSourceWatcher.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "Platform/X11/X11LayoutChanges.h"
#include "PrivateSystemBus.h"
#include "LogTestSupport.h"
#include "TestSupport.h"
#include "TriggerTestSupport.h"
#include "Triggers/TAppearanceTriggerManager.h"
#include "Triggers/TDisplayTriggerManager.h"
#include "Triggers/TEngineLaunchTriggerManager.h"
#include "Triggers/TLoginTriggerManager.h"
#include "Triggers/TPowerTriggerManager.h"
#include "Triggers/TSleepTriggerManager.h"
#include "Triggers/TSpaceTriggerManager.h"
#include "Triggers/TUnlockTriggerManager.h"
#include "Triggers/TWakeTriggerManager.h"
#include "XCAF/XNotificationCenter.h"

namespace
{

using TriggerTests::RecordingTrigger;

// Registered triggers of one type that record their runs, and the simulated desktop.
class SystemEventTriggerTest : public TriggerTests::TriggerTest
{
protected:
    void SetUp() override
    {
        mDesktop = std::make_shared<Platform::SimulatedDesktop>();
        Platform::XDesktop::Install(mDesktop);
        TriggerTest::SetUp();
    }
    void TearDown() override
    {
        for (auto& trigger : mTriggers)
            TTriggerManagerDomain::RemoveTrigger(trigger.get());
        mTriggers.clear();
        TriggerTest::TearDown();
        Platform::XDesktop::Install(nullptr);
    }
    RecordingTrigger& Add(TriggerType type)
    {
        mTriggers.push_back(std::make_unique<RecordingTrigger>(&mLog, type));
        TTriggerManagerDomain::InsertTrigger(mTriggers.back().get());
        mTriggers.back()->Register();
        return *mTriggers.back();
    }
    void Remove(RecordingTrigger& trigger)
    {
        TTriggerManagerDomain::RemoveTrigger(&trigger);
        std::erase_if(mTriggers, [&](const auto& held) { return held.get() == &trigger; });
    }
    // The runs, without the engaged and released lines around each.
    QStringList RunLog() const
    {
        QStringList runs;
        for (const QString& line : mLog)
            if (line.startsWith(QLatin1String("run ")))
                runs.append(line);
        return runs;
    }
    int Runs() const { return int(RunLog().size()); }

    std::shared_ptr<Platform::SimulatedDesktop> mDesktop;
    QStringList mLog;
    std::vector<std::unique_ptr<RecordingTrigger>> mTriggers;
};

TEST_F(SystemEventTriggerTest, NotificationsFireEveryTriggerOfTheirTypeOncePerEvent)
{
    QV_REQUIRE_PRIVATE_BUS();
    struct Case
    {
        TriggerType type;
        const char* notification;
    };
    const Case cases[] = {
        {kTriggerTypeWake, "QV_SystemPowerWake"},
        {kTriggerTypeSleep, "QV_SystemPowerSleep"},
        {kTriggerTypeEngineLaunch, "QV_PerformLaunchActions"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.notification);
        mLog.clear();
        RecordingTrigger& first = Add(c.type);
        RecordingTrigger& second = Add(c.type);
        for (int event = 0; event < 2; ++event)
            XNotificationCenter::PostNotification(QString::fromLatin1(c.notification));
        ASSERT_TRUE(TestSupport::DrainBus());
        EXPECT_EQ(RunLog(), QStringList({"run ", "run ", "run ", "run "})) << "two triggers, two events, empty value";
        Remove(first);
        Remove(second);
    }
}

TEST_F(SystemEventTriggerTest, SleepTriggersAreCountedForThePowerWatcher)
{
    EXPECT_FALSE(TSleepTriggerManager::AnySleepTriggers());
    RecordingTrigger& sleep = Add(kTriggerTypeSleep);
    EXPECT_TRUE(TSleepTriggerManager::AnySleepTriggers());
    sleep.UnRegister();
    EXPECT_FALSE(TSleepTriggerManager::AnySleepTriggers());
}

TEST_F(SystemEventTriggerTest, LoginTriggersFireOnlyWhenStartedAsALoginItem)
{
    QV_REQUIRE_PRIVATE_BUS();
    Add(kTriggerTypeLogin);
    for (const bool loginItem : {false, true})
    {
        SCOPED_TRACE(loginItem);
        mLog.clear();
        TLoginTriggerManager::SetIsLoginItemHook([loginItem] { return loginItem; });
        XNotificationCenter::PostNotification(QStringLiteral("QV_PerformLaunchActions"));
        ASSERT_TRUE(TestSupport::DrainBus());
        EXPECT_EQ(Runs(), loginItem ? 1 : 0);
    }
    TLoginTriggerManager::SetIsLoginItemHook({});
}

TEST_F(SystemEventTriggerTest, TheEffectiveAppearanceChangingFiresAppearanceTriggers)
{
    Add(kTriggerTypeAppearance);
    XNotificationCenter::PostApplicationInternalNotification(QStringLiteral("EffectiveAppearanceChanged"));
    EXPECT_EQ(RunLog(), QStringList{"run "});
    TTriggerManagerDomain::Terminate();
    TTriggerManagerDomain::CreateTriggerManagers();
    XNotificationCenter::PostApplicationInternalNotification(QStringLiteral("EffectiveAppearanceChanged"));
    EXPECT_EQ(Runs(), 1) << "the watcher goes with its manager";
}

TEST_F(SystemEventTriggerTest, AnotherCurrentSpaceFiresSpaceTriggersUntilTerminated)
{
    Add(kTriggerTypeSpace);
    mDesktop->ChangeCurrentSpace();
    EXPECT_EQ(RunLog(), QStringList{"run "});
    TTriggerManagerDomain::GetTriggerManagerOfType(kTriggerTypeSpace)->Terminate();
    mDesktop->ChangeCurrentSpace();
    EXPECT_EQ(Runs(), 1);
}

// Display changes are gathered for 0.3 seconds from the first, and named in a fixed order.
TEST_F(SystemEventTriggerTest, DisplayChangesWithinTheDebounceFireOnceWithTheirWords)
{
    struct Step
    {
        uint32_t flags; // 0: only let time pass
        double advance;
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        QStringList values;
    };
    const Case cases[] = {
        {"mode then move", {{0x8, 0.1}, {0x2, 0.3}}, {"Moved,Mode"}},
        {"apart", {{0x8, 0.35}, {0x2, 0.35}}, {"Mode", "Moved"}},
        {"every word", {{0x1000 | 0x800 | 0x400 | 0x200 | 0x100 | 0x20 | 0x10 | 0x8 | 0x4 | 0x2, 0.3}},
         {"Added,Removed,Enabled,Disabled,Mirrored,Unmirrored,Shape,Moved,Main,Mode"}},
        {"not yet", {{0x10, 0.29}}, {}},
        {"begin resets", {{0x10, 0.1}, {0x1, 0.0}, {0x20, 0.3}}, {"Removed"}},
    };
    Add(kTriggerTypeDisplay);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestSupport::ScopedTestClock clock;
        mLog.clear();
        for (const Step& step : c.steps)
        {
            if (step.flags)
                mDesktop->ChangeDisplayLayout(step.flags);
            clock.Advance(step.advance);
        }
        QStringList values;
        for (const QString& line : RunLog())
            values.append(line.mid(4));
        EXPECT_EQ(values, c.values);
        clock.Advance(1); // leave nothing pending for the next case
    }
}

TEST_F(SystemEventTriggerTest, DisplayChangesStopReachingTheManagerAfterTheLastTriggerAndAnAdjustment)
{
    TestSupport::ScopedTestClock clock;
    RecordingTrigger& display = Add(kTriggerTypeDisplay);
    Remove(display);
    EXPECT_TRUE(TDisplayTriggerManager::IsMonitoring()) << "until the macros are adjusted";
    TTriggerManagerDomain::DidAdjustMacros();
    EXPECT_FALSE(TDisplayTriggerManager::IsMonitoring());
    Add(kTriggerTypeDisplay);
    TTriggerManagerDomain::DidAdjustMacros();
    mDesktop->ChangeDisplayLayout(0x8);
    clock.Advance(0.3);
    EXPECT_EQ(RunLog(), QStringList{"run Mode"}) << "watched again with a trigger";
    Remove(*mTriggers.back());
    TTriggerManagerDomain::DidAdjustMacros();
    mDesktop->ChangeDisplayLayout(0x8);
    clock.Advance(0.3);
    EXPECT_EQ(Runs(), 1);
}

// What the X server's layout before and after a change says changed.
TEST(X11LayoutChangesTest, TheDifferenceOfTwoLayoutsNamesWhatChanged)
{
    using Layout = Platform::X11LayoutChanges::Layout;
    using Crtc = Platform::X11LayoutChanges::Crtc;
    Layout one;
    one.root = QSize(1920, 1080);
    one.primary = 60;
    one.connected = {60};
    one.crtcs = {{40, Crtc{100, QRect(0, 0, 1920, 1080)}}, {41, Crtc{0, QRect()}}};
    struct Case
    {
        const char* name;
        std::function<void(Layout&)> change;
        uint32_t flags;
    };
    const Case cases[] = {
        {"nothing", [](Layout&) {}, 0},
        {"mode", [](Layout& l) { l.crtcs[40].mode = 101; }, 0x8},
        {"moved", [](Layout& l) { l.crtcs[40].area.moveTo(10, 0); }, 0x2},
        {"size of the area alone", [](Layout& l) { l.crtcs[40].area.setWidth(1280); }, 0},
        {"root", [](Layout& l) { l.root = QSize(2560, 1080); }, 0x1000},
        {"plugged and enabled",
         [](Layout& l)
         {
             l.connected.insert(61);
             l.crtcs[41] = Crtc{102, QRect(1920, 0, 640, 480)};
         },
         0x10 | 0x100},
        {"disabled", [](Layout& l) { l.crtcs[40].mode = 0; }, 0x200},
        {"unplugged", [](Layout& l) { l.connected.clear(); }, 0x20},
        {"main", [](Layout& l) { l.primary = 61; }, 0x4},
        {"mirrored", [](Layout& l) { l.mirroring = {40, 41}; }, 0x400},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Layout two = one;
        c.change(two);
        EXPECT_EQ(Platform::X11LayoutChanges::Difference(one, two), c.flags);
    }
    Layout mirrored = one;
    mirrored.mirroring = {40, 41};
    EXPECT_EQ(Platform::X11LayoutChanges::Difference(mirrored, one), 0x800u);
}

// UPower's OnBattery from dbusmock's upower template on a private system bus.
class PowerTriggerTest : public SystemEventTriggerTest
{
protected:
    void TearDown() override
    {
        SystemEventTriggerTest::TearDown();
        TPowerTriggerManager::ResetForTesting();
    }
};

TEST_F(PowerTriggerTest, FiresWhenTheSourceFlipsAndOnlyThen)
{
    QV_REQUIRE_PRIVATE_BUS();
    TestSupport::PrivateSystemBus bus;
    QV_REQUIRE_PRIVATE_SYSTEM_BUS(bus);
    ASSERT_TRUE(bus.StartTemplate(QStringLiteral("upower"), QStringLiteral("org.freedesktop.UPower")));
    const QString upower = QStringLiteral("org.freedesktop.UPower");
    const QString path = QStringLiteral("/org/freedesktop/UPower");
    const QString mock = QStringLiteral("org.freedesktop.DBus.Mock");
    auto set = [&](const QVariantMap& properties)
    { return bus.Call(upower, path, mock, QStringLiteral("UpdateProperties"), {upower, properties}); };
    ASSERT_EQ(set({{QStringLiteral("OnBattery"), true}}).type(), QDBusMessage::ReplyMessage);
    TPowerTriggerManager::ResetForTesting();
    Add(kTriggerTypePower);
    ASSERT_TRUE(Platform::PowerSourceWatcher::RunningOnBattery()) << "read at the first registration";

    struct Step
    {
        const char* name;
        QVariantMap properties;
        QStringList runs;
    };
    const Step steps[] = {
        {"level alone", {{QStringLiteral("LidIsClosed"), false}}, {}},
        {"still on battery", {{QStringLiteral("OnBattery"), true}}, {}},
        {"charger plugged in", {{QStringLiteral("OnBattery"), false}}, {"run 0"}},
        {"charger pulled", {{QStringLiteral("OnBattery"), true}}, {"run 0", "run 1"}},
        {"not a boolean", {{QStringLiteral("OnBattery"), QStringLiteral("no")}}, {"run 0", "run 1"}},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        ASSERT_EQ(set(step.properties).type(), QDBusMessage::ReplyMessage);
        // The mock's signal follows its reply; a flip is awaited, a non-flip checked after the next.
        if (step.runs.size() != RunLog().size())
        {
            ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return RunLog().size() == step.runs.size(); }));
        }
        EXPECT_EQ(RunLog(), step.runs);
    }
    // Nothing more arrived after the last non-flip: one more flip gives exactly one more run.
    ASSERT_EQ(set({{QStringLiteral("OnBattery"), false}}).type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return RunLog().size() >= 3; }));
    EXPECT_EQ(RunLog(), QStringList({"run 0", "run 1", "run 0"}));
}

// logind's session from dbusmock's logind template, and a screen saver of the test's own on the
// session bus.
class UnlockSessionTest : public SystemEventTriggerTest
{
protected:
    void SetUp() override
    {
        SystemEventTriggerTest::SetUp();
        TUnlockTriggerManager::ResetForTesting();
        qputenv("XDG_SESSION_ID", "c7");
    }
    void TearDown() override
    {
        SystemEventTriggerTest::TearDown();
        TUnlockTriggerManager::ResetForTesting();
        qunsetenv("XDG_SESSION_ID");
    }
};

TEST_F(UnlockSessionTest, LockScreenSaverAndUnlockFireOnce)
{
    QV_REQUIRE_PRIVATE_BUS();
    TestSupport::PrivateSystemBus bus;
    QV_REQUIRE_PRIVATE_SYSTEM_BUS(bus);
    const QString login = QStringLiteral("org.freedesktop.login1");
    ASSERT_TRUE(bus.StartTemplate(QStringLiteral("logind"), login));
    ASSERT_EQ(bus.Call(login, QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.DBus.Mock"),
                       QStringLiteral("AddSession"),
                       {QStringLiteral("c7"), QStringLiteral("seat0"), uint(1000), QStringLiteral("user"), true})
                  .type(),
              QDBusMessage::ReplyMessage);
    // The screen saver: another connection owning its name.
    QDBusConnection saver = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-saver"));
    ASSERT_TRUE(saver.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));

    ScopedLogPreferences logging({{QStringLiteral("Debug"), QStringLiteral("Unlock UnlockExtra")}});
    Add(kTriggerTypeUnlock);
    const QString session = QStringLiteral("/org/freedesktop/login1/session/c7");
    const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");
    auto sessionCall = [&](const char* method, const QVariantList& arguments = {})
    { return bus.Call(login, session, sessionInterface, QString::fromLatin1(method), arguments).type(); };
    auto setActive = [&](bool active)
    {
        return bus.Call(login, session, QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("UpdateProperties"),
                        {sessionInterface, QVariantMap{{QStringLiteral("Active"), active}}})
            .type();
    };
    auto saverActive = [&](bool active, QDBusConnection connection)
    {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/ScreenSaver"),
                                                         QStringLiteral("org.freedesktop.ScreenSaver"),
                                                         QStringLiteral("ActiveChanged"));
        signal << active;
        return connection.send(signal);
    };
    // Waits until the log has `count` lines holding `text`.
    auto logged = [](const char* text, int count = 1)
    {
        return TestSupport::RunMainLoopUntil(
            [&] { return TestSupport::LogLines().filter(QLatin1String(text)).size() >= count; });
    };

    ASSERT_EQ(sessionCall("Lock"), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(logged("Became Locked with session lock"));
    ASSERT_TRUE(saverActive(true, saver));
    ASSERT_TRUE(logged("Locked ignored screen saver"));
    // Anyone else claiming that the screen saver went off is not heard, so unlocking now is not
    // yet the user back.
    ASSERT_TRUE(saverActive(false, QDBusConnection::sessionBus()));
    ASSERT_TRUE(TestSupport::DrainBus());
    ASSERT_EQ(sessionCall("Unlock"), QDBusMessage::ReplyMessage);
    ASSERT_EQ(sessionCall("Lock"), QDBusMessage::ReplyMessage); // after the unlock, from the same sender
    ASSERT_TRUE(logged("Locked ignored session lock"));
    EXPECT_EQ(Runs(), 0);
    ASSERT_TRUE(saverActive(false, saver));
    ASSERT_EQ(sessionCall("Unlock"), QDBusMessage::ReplyMessage);
    // The screen saver speaks on the session bus and logind on the system bus, so the unlock can
    // arrive before the saver's news and be heard with the saver still on; unlocking again is
    // then what the user does, and once unlocked a further unlock fires nothing.
    int checks = 0;
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] {
        if (Runs() == 1)
            return true;
        if (++checks % 50 == 0)
            (void)sessionCall("Unlock");
        return false;
    }));
    EXPECT_EQ(RunLog(), QStringList{"run "});

    // Switching away (the session inactive) and back is a lock and an unlock too; so is the hint.
    ASSERT_EQ(setActive(false), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(logged("Became Locked with session lock", 2));
    ASSERT_EQ(setActive(true), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return Runs() == 2; }));
    ASSERT_EQ(sessionCall("SetLockedHint", {true}), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(logged("Became Locked with session lock", 3));
    ASSERT_EQ(sessionCall("SetLockedHint", {false}), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return Runs() == 3; }));
    saver.unregisterService(QStringLiteral("org.freedesktop.ScreenSaver"));
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-saver"));
}

} // namespace
