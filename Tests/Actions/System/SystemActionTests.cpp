// The system actions, the network location and the hardware keys: what their files load as, what
// reaches logind (dbusmock on a private system bus that the fixture first checks is the only
// system bus this process reaches), the session's screen saver (dbusmock on the private session
// bus), the input stream, the disc drives, and the waits of the status menu and the screen saver.
// The same actions reach a real X server and a real engine in the X11 engine tests.
#include <gtest/gtest.h>

#include <unistd.h>

#include <linux/cdrom.h>

#include <QDBusArgument>
#include <QDBusVariant>

#include "Actions/ActionTestSupport.h"
#include "Actions/Executor/HEngineWindows.h"
#include "Actions/ExecutorFixture.h"
#include "Actions/ExecutorTestActions.h"
#include "Actions/Framework/HActionList.h"
#include "Actions/System/ASetNetworkLocation.h"
#include "Actions/System/ASimulateHardwareKey.h"
#include "Actions/System/ASystemAction.h"
#include "Engine/QVInstallHooks.h"
#include "MFramework/UCGRemoteControl.h"
#include "Platform/InputEventSink.h"
#include "Platform/OpticalDrives.h"
#include "Platform/RecordingInputEventSink.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "PrivateSystemBus.h"
#include "SessionBusMock.h"
#include "TestSupport.h"

using namespace ExecutorTest;
using TestSupport::RunMainLoopUntil;

namespace SystemActionTests
{
const QString kLogind = QStringLiteral("org.freedesktop.login1");
const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");
const QString kMock = QStringLiteral("org.freedesktop.DBus.Mock");

template <typename A>
std::unique_ptr<A> LoadAs(const QVariantMap& dictionary)
{
    std::unique_ptr<HBaseAction> loaded = Load(dictionary);
    auto* typed = dynamic_cast<A*>(loaded.get());
    if (!typed)
        return nullptr;
    loaded.release();
    return std::unique_ptr<A>(typed);
}

QVariantMap Saved(const HBaseAction& action)
{
    QVariantMap dictionary;
    action.SaveToDictionary(dictionary);
    return dictionary;
}

// The engine windows of a program with a status menu: each opening is recorded.
class StatusMenuWindows final : public HEngineWindows
{
public:
    QVResult<void> OpenStatusMenu() override
    {
        ++opened;
        return {};
    }
    int opened = 0;
};

class SystemActionRun : public ExecutorFixture
{
protected:
    void SetUp() override
    {
        ExecutorFixture::SetUp();
        UCGRemoteControl::ResetForTesting();
        UCGRemoteControl::SetDelayHook([](int32_t, const QUuid&) { return 0.0; });
        Platform::XDesktop::Install(mDesktop);
        Platform::InputEventSink::Install(mSink);
    }

    void TearDown() override
    {
        ExecutorFixture::TearDown();
        HEngineWindows::Install(nullptr);
        Platform::OpticalDrives::Install(std::nullopt);
        Platform::XDesktop::Install(nullptr);
        UCGRemoteControl::ResetForTesting();
        Platform::InputEventSink::Install(nullptr);
        InstallInputHooks();
    }

    // Runs the action in a macro that goes on after it; the action's result seen by the next
    // action (its failure, if any).
    QString Run(std::unique_ptr<HBaseAction> action)
    {
        mSink->Clear();
        QString result = QStringLiteral("(not run)");
        auto after = NewProbe();
        after->onDo = [&] { result = HExecuteActionListManager::ExecutingActionResult(); };
        auto list = std::make_shared<HActionList>();
        list->AppendAction(std::move(action));
        list->AppendAction(std::make_unique<ScriptedAction>(after, Settings{}));
        ExecutorFixture::Run(list);
        EXPECT_TRUE(TickUntil([] { return !HExecuteActionListManager::IsExecuting(); }));
        return result;
    }

    static std::unique_ptr<ASystemAction> System(SystemActionType type)
    {
        auto action = std::make_unique<ASystemAction>();
        action->SetType(type);
        return action;
    }

    std::shared_ptr<Platform::SimulatedDesktop> mDesktop = std::make_shared<Platform::SimulatedDesktop>();
    std::shared_ptr<Platform::RecordingInputEventSink> mSink = std::make_shared<Platform::RecordingInputEventSink>();
};

TEST(SystemActionKeys, StoredNamesLoadExactlyAndSaveBack)
{
    for (size_t i = 0; i < std::size(kSystemActionNames); ++i)
    {
        SCOPED_TRACE(kSystemActionNames[i]);
        auto action = LoadAs<ASystemAction>(
            {{"MacroActionType", "SystemAction"}, {"SystemAction", QString::fromLatin1(kSystemActionNames[i])}});
        ASSERT_TRUE(action);
        EXPECT_EQ(action->GetType(), SystemActionType(i));
        EXPECT_EQ(Saved(*action).value("SystemAction").toString(), QString::fromLatin1(kSystemActionNames[i]));
        EXPECT_EQ(action->ActionCanFail(), action->GetType() == kSystemActionOpenCloseCDROM);
        EXPECT_FALSE(action->DefaultStopOnFailure());
    }
    const struct
    {
        const char* name;
        QVariant stored;
    } beeps[] = {{"wrong case", QStringLiteral("sleep")}, {"missing", QVariant()}, {"a number", qint64(0)},
                 {"unknown", QStringLiteral("Hibernate")}};
    for (const auto& beep : beeps)
    {
        SCOPED_TRACE(beep.name);
        QVariantMap dictionary{{"MacroActionType", "SystemAction"}};
        if (beep.stored.isValid())
            dictionary.insert("SystemAction", beep.stored);
        auto action = LoadAs<ASystemAction>(dictionary);
        ASSERT_TRUE(action);
        EXPECT_EQ(action->GetType(), kSystemActionSystemBeep);
        EXPECT_EQ(Saved(*action).value("SystemAction").toString(), QStringLiteral("SystemBeep"));
    }
    auto sleep = LoadAs<ASystemAction>({{"MacroActionType", "SystemAction"}, {"SystemAction", "Sleep"}});
    ASSERT_TRUE(sleep);
    EXPECT_EQ(sleep->GetActionTitle(), QStringLiteral("Sleep"));
    EXPECT_EQ(dynamic_cast<ASystemAction&>(*sleep->Clone()).GetType(), kSystemActionSleep);
}

TEST(SystemActionKeys, HardwareKeyModifiersAndPressLoadInRange)
{
    const struct
    {
        const char* name;
        QVariantMap keys;
        uint32_t modifiers;
        SimulateHardwareKey key;
        RemoteControlPress press;
        QVariantMap saved;
    } cases[] = {
        {"nothing stored", {}, 0, kHardwareKeyPLAY, PressAndRelease, {{"HardwareKey", "PLAY"}}},
        {"above 32 bits", {{"Modifiers", qint64(4294967296)}, {"HardwareKey", "MUTE"}}, 0, kHardwareKeyMUTE,
         PressAndRelease, {{"HardwareKey", "MUTE"}}},
        {"the largest mask", {{"Modifiers", qint64(4294967295)}}, 4294967295u, kHardwareKeyPLAY, PressAndRelease,
         {{"HardwareKey", "PLAY"}, {"Modifiers", qint64(4294967295)}}},
        {"negative", {{"Modifiers", qint64(-1)}}, 0, kHardwareKeyPLAY, PressAndRelease, {{"HardwareKey", "PLAY"}}},
        {"held, with Shift", {{"Modifiers", qint64(512)}, {"Press", "PressAndHold"}, {"HardwareKey", "EJECT"}}, 512,
         kHardwareKeyEJECT, PressAndHold, {{"HardwareKey", "EJECT"}, {"Modifiers", qint64(512)}, {"Press", "PressAndHold"}}},
        {"unknown names", {{"Press", "Tap"}, {"HardwareKey", "sound_up"}}, 0, kHardwareKeyPLAY, PressAndRelease,
         {{"HardwareKey", "PLAY"}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        QVariantMap dictionary = c.keys;
        dictionary.insert("MacroActionType", "SimulateHardwareKey");
        auto action = LoadAs<ASimulateHardwareKey>(dictionary);
        ASSERT_TRUE(action);
        EXPECT_EQ(action->GetModifiers(), c.modifiers);
        EXPECT_EQ(action->GetKey(), c.key);
        EXPECT_EQ(action->GetPress(), c.press);
        QVariantMap saved = Saved(*action);
        for (const QString& base : QVariantMap(Saved(ASimulateHardwareKey())).keys())
            if (base != QLatin1String("HardwareKey"))
                saved.remove(base);
        EXPECT_TRUE(PlistEqual(saved, c.saved)) << DescribeDifference(c.saved, saved).toStdString();
    }

    auto location = LoadAs<ASetNetworkLocation>({{"MacroActionType", "SetNetworkLocation"}, {"NetworkLocation", 7}});
    ASSERT_TRUE(location);
    EXPECT_EQ(location->GetLocation(), QString());
    EXPECT_EQ(Saved(*location).value("NetworkLocation"), QVariant(QString()));
}

TEST(SystemActionKeys, HardwareKeysSkipTheArrowKeyTypes)
{
    const std::pair<int32_t, int32_t> types[] = {{0, 0},   {1, 1},   {7, 7}, {8, 10}, {14, 16},
                                                 {21, 23}, {22, 0}, {-1, 0}, {100, 0}};
    for (const auto& [key, type] : types)
        EXPECT_EQ(ASimulateHardwareKey::SystemKeyType(key), type) << "key " << key;
    ASimulateHardwareKey action;
    action.SetKey(kHardwareKeyMUTE);
    action.SetModifiers(0x100 | 0x800);
    action.SetPress(PressAndHold);
    EXPECT_EQ(action.InternalGetActionDescriptionString(), QStringLiteral("Press and Hold Hardware Key “⌥⌘Mute”"));
}

TEST_F(SystemActionRun, LogindIsAskedWithoutConfirmation)
{
    TestSupport::PrivateSystemBus bus;
    QV_REQUIRE_PRIVATE_SYSTEM_BUS(bus);
    // Before anything could reach the machine's own logind.
    ASSERT_TRUE(bus.IsTheProcessSystemBus());
    ASSERT_TRUE(bus.StartTemplate(QStringLiteral("logind"), kLogind));
    ASSERT_EQ(bus.Call(kLogind, kLogindPath, kMock, QStringLiteral("AddSession"),
                       {QStringLiteral("c3"), QStringLiteral("seat0"), uint(getuid()), QStringLiteral("me"), true})
                  .type(),
              QDBusMessage::ReplyMessage);
    ASSERT_EQ(bus.Call(kLogind, kLogindPath, kMock, QStringLiteral("AddMethod"),
                       {QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("GetSessionByPID"),
                        QStringLiteral("u"), QStringLiteral("o"),
                        QStringLiteral("ret = dbus.ObjectPath('/org/freedesktop/login1/session/c3')")})
                  .type(),
              QDBusMessage::ReplyMessage);
    const QString pid = QString::number(getpid());
    const struct
    {
        SystemActionType type;
        QStringList calls;
    } cases[] = {
        {kSystemActionSleep, {"Suspend false"}},
        {kSystemActionRestart, {"Reboot false"}},
        {kSystemActionShutdown, {"PowerOff false"}},
        {kSystemActionLogOut, {"GetSessionByPID " + pid, "TerminateSession c3"}},
        // No display manager on the bus: the session is locked.
        {kSystemActionLoginWindow, {"GetSessionByPID " + pid, "LockSession c3"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(kSystemActionNames[c.type]);
        ASSERT_EQ(bus.Call(kLogind, kLogindPath, kMock, QStringLiteral("ClearCalls")).type(), QDBusMessage::ReplyMessage);
        auto action = System(c.type);
        ASystemAction* running = action.get();
        EXPECT_EQ(action->DoAction(), 2.0f);
        // Only the login window is waited for.
        EXPECT_EQ(running->IsActionCompleted(), c.type != kSystemActionLoginWindow);
        EXPECT_TRUE(RunMainLoopUntil(
            [&] { return bus.MockCalls(kLogind, kLogindPath).size() >= c.calls.size(); }, 10));
        EXPECT_TRUE(RunMainLoopUntil([&] { return running->IsActionCompleted(); }, 10));
        EXPECT_EQ(bus.MockCalls(kLogind, kLogindPath), c.calls);
        EXPECT_FALSE(running->ThisActionHasFailed());
    }
}

TEST_F(SystemActionRun, VolumeAndBrightnessStepsPostTheirKeysWithShiftAndOptionForQuarters)
{
    // Shift and Option, as the input stream gets them.
    const QString quarter = QStringLiteral("a0000");
    const struct
    {
        SystemActionType type;
        int code;
        bool quarter;
    } cases[] = {
        {kSystemActionMuteVolume, 7, false},
        {kSystemActionIncreaseVolume, 0, false},
        {kSystemActionIncreaseVolumeQuarter, 0, true},
        {kSystemActionDecreaseVolume, 1, false},
        {kSystemActionDecreaseVolumeQuarter, 1, true},
        {kSystemActionIncreaseBrightness, 2, false},
        {kSystemActionIncreaseBrightnessQuarter, 2, true},
        {kSystemActionDecreaseBrightness, 3, false},
        {kSystemActionDecreaseBrightnessQuarter, 3, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(kSystemActionNames[c.type]);
        EXPECT_EQ(Run(System(c.type)), QStringLiteral("OK"));
        const QString flags = c.quarter ? quarter : QStringLiteral("0");
        const QString down = QStringLiteral("system %1 [%2]").arg((c.code << 16) | 0x0A00, 8, 16, QLatin1Char('0')).arg(flags);
        const QString up = QStringLiteral("system %1 [%2]").arg((c.code << 16) | 0x0B00, 8, 16, QLatin1Char('0')).arg(flags);
        EXPECT_EQ(mSink->Descriptions(), (QStringList{down, up}));
    }
}

TEST_F(SystemActionRun, HardwareKeysPressHoldAndReleaseByPressKind)
{
    const struct
    {
        RemoteControlPress press;
        QStringList events;
    } cases[] = {
        {PressAndRelease, {"system 000e0a00 [0]", "system 000e0b00 [0]"}},
        // Let go of when the macro ends.
        {PressAndHold, {"system 000e0a00 [0]", "system 000e0b00 [0]"}},
        {Release, {"system 000e0b00 [0]"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(RemoteControlPressName(c.press).toStdString());
        auto action = std::make_unique<ASimulateHardwareKey>();
        action->SetKey(kHardwareKeyEJECT);
        action->SetPress(c.press);
        EXPECT_EQ(Run(std::move(action)), QStringLiteral("OK"));
        EXPECT_EQ(mSink->Descriptions(), c.events);
        EXPECT_EQ(UCGRemoteControl::PressedKeyCount(), 0u);
    }
}

TEST_F(SystemActionRun, TheStatusMenuOpensBeforeTheActionCompletesAndAnAbortStopsTheWait)
{
    auto windows = std::make_shared<StatusMenuWindows>();
    HEngineWindows::Install(windows);
    auto action = System(kSystemActionShowStatusMenu);
    EXPECT_EQ(action->DoAction(), 0.0f);
    EXPECT_FALSE(action->IsActionCompleted());
    EXPECT_EQ(windows->opened, 0);
    EXPECT_TRUE(RunMainLoopUntil([&] { return action->IsActionCompleted(); }, 10));
    EXPECT_EQ(windows->opened, 1);

    auto aborted = System(kSystemActionShowStatusMenu);
    aborted->DoAction();
    aborted->ActionAborted();
    EXPECT_TRUE(aborted->IsActionCompleted());
    // The menu step still comes, and finds nothing waiting.
    EXPECT_TRUE(RunMainLoopUntil([&] { return windows->opened == 2; }, 10));
    EXPECT_TRUE(aborted->IsActionCompleted());
}

TEST_F(SystemActionRun, WithoutADiscDriveTheMacroGoesOnPastTheFailure)
{
    Platform::OpticalDrives::Install(Platform::OpticalDrives::Access{
        [] { return std::vector<QString>(); }, [](const QString&, unsigned long) { return -1; }});
    EXPECT_EQ(Run(System(kSystemActionOpenCloseCDROM)), QStringLiteral("OpenCloseCDROM could not find a device to open/close"));
}

TEST(OpticalDrives, AnOpenTrayClosesBeforeAnyDiscIsEjected)
{
    struct Drive
    {
        int status;
        int capabilities;
    };
    const struct
    {
        const char* name;
        std::vector<Drive> drives;
        QString done; // "node request", or "" for the failure
    } cases[] = {
        {"open tray behind a disc", {{CDS_DISC_OK, CDC_OPEN_TRAY}, {CDS_TRAY_OPEN, CDC_OPEN_TRAY}}, "/dev/sr1 close"},
        {"a disc", {{CDS_NO_DISC, 0}, {CDS_DISC_OK, CDC_OPEN_TRAY}}, "/dev/sr1 eject"},
        {"an empty closed tray", {{CDS_NO_DISC, CDC_OPEN_TRAY}}, "/dev/sr0 eject"},
        {"a drive without a tray", {{CDS_NO_DISC, CDC_CLOSE_TRAY}}, ""},
        {"no drive", {}, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        QString done;
        Platform::OpticalDrives::Access access;
        access.list = [&]
        {
            std::vector<QString> nodes;
            for (size_t i = 0; i < c.drives.size(); ++i)
                nodes.push_back(QStringLiteral("/dev/sr%1").arg(i));
            return nodes;
        };
        access.request = [&](const QString& node, unsigned long request)
        {
            const Drive& drive = c.drives.at(node.mid(7).toUInt());
            switch (request)
            {
            case CDROM_DRIVE_STATUS:
                return drive.status;
            case CDROM_GET_CAPABILITY:
                return drive.capabilities;
            case CDROMCLOSETRAY:
                done = node + QStringLiteral(" close");
                return 0;
            case CDROMEJECT:
                done = node + QStringLiteral(" eject");
                return 0;
            }
            return -1;
        };
        const QVResult<void> result = Platform::OpticalDrives::OpenOrClose(access);
        EXPECT_EQ(done, c.done);
        EXPECT_EQ(result.ok(), !c.done.isEmpty());
        if (!result)
        {
            EXPECT_EQ(result.error(), QStringLiteral("OpenCloseCDROM could not find a device to open/close"));
        }
    }
}

TEST_F(SystemActionRun, TheScreenSaverServiceStartsASecondLaterAndStopsAtOnce)
{
    QV_REQUIRE_PRIVATE_BUS();
    TestSupport::SessionBusMock screenSaver;
    ASSERT_TRUE(screenSaver.Start(TestSupport::Fixture(QStringLiteral("System/screensaver.py")),
                                  QStringLiteral("org.freedesktop.ScreenSaver"),
                                  QStringLiteral("/org/freedesktop/ScreenSaver")));
    auto start = System(kSystemActionActivateScreenSaver);
    start->DoAction();
    mClock.Advance(0.999);
    EXPECT_TRUE(screenSaver.Calls(QStringLiteral("SetActive")).empty());
    EXPECT_FALSE(start->IsActionCompleted());
    mClock.Advance(0.001);
    ASSERT_TRUE(screenSaver.WaitForCalls(QStringLiteral("SetActive"), 1));
    EXPECT_TRUE(RunMainLoopUntil([&] { return start->IsActionCompleted(); }, 10));
    EXPECT_EQ(screenSaver.Calls(QStringLiteral("SetActive")).at(0).arguments, QVariantList{true});

    auto stop = System(kSystemActionStopScreenSaver);
    stop->DoAction();
    ASSERT_TRUE(screenSaver.WaitForCalls(QStringLiteral("SetActive"), 2));
    EXPECT_TRUE(RunMainLoopUntil([&] { return stop->IsActionCompleted(); }, 10));
    EXPECT_EQ(screenSaver.Calls(QStringLiteral("SetActive")).at(1).arguments, QVariantList{false});
    // The desktop's own screen saver was left alone.
    for (const QString& line : mDesktop->EventLog())
        EXPECT_FALSE(line.contains(QStringLiteral("ScreenSaver"))) << line.toStdString();
}

TEST_F(SystemActionRun, WithoutAServiceTheDesktopsScreenSaverBlanksAndDisplaysSleepThroughIt)
{
    QV_REQUIRE_PRIVATE_BUS();
    const struct
    {
        SystemActionType type;
        double clock;
        QString logged;
    } cases[] = {
        {kSystemActionActivateScreenSaver, 1, "SimulatedDesktop: ScreenSaver Activate"},
        {kSystemActionStopScreenSaver, 0, "SimulatedDesktop: ScreenSaver Reset"},
        // The simulated screens have no display power to switch.
        {kSystemActionSleepDisplay, 0, "SimulatedDesktop: ScreenSaver Activate"},
        {kSystemActionWakeDisplay, 0, "SimulatedDesktop: ScreenSaver Reset"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(kSystemActionNames[c.type]);
        const size_t before = mDesktop->EventLog().size();
        auto action = System(c.type);
        EXPECT_EQ(action->DoAction(), 2.0f);
        mClock.Advance(c.clock);
        EXPECT_TRUE(RunMainLoopUntil([&] { return action->IsActionCompleted(); }, 10));
        const std::vector<QString> log = mDesktop->EventLog();
        ASSERT_EQ(log.size(), before + 1);
        EXPECT_EQ(log.back(), c.logged);
    }
}

} // namespace SystemActionTests
