// USB device, volume and sleep handling in the running engine, driven from outside: a device
// file the simulated USB source follows, real mounts made in the engine's own mount namespace,
// and logind's signals from dbusmock on a private system bus.
#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDir>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

#include <unistd.h>

#include "EngineMacroFile.h"
#include "LogTestSupport.h"
#include "OutsidePrograms.h"
#include "PrivateSystemBus.h"
#include "StartEngine.h"
#include "TestSupport.h"

namespace
{
using TestSupport::LogLines;
using TestSupport::OutsideProgram;
using TestSupport::RunMainLoopUntil;

QVariantMap Macro(const QString& name, int serial, const QVariantList& triggers, const QVariantList& actions)
{
    return {{QStringLiteral("Name"), name},
            {QStringLiteral("UID"),
             QStringLiteral("6C2B7C1E-0000-4000-8000-0000000D%1").arg(serial, 4, 10, QChar(u'0'))},
            {QStringLiteral("Triggers"), triggers},
            {QStringLiteral("Actions"), actions}};
}

QVariantMap LogAction(const QString& text)
{
    return {{QStringLiteral("MacroActionType"), QStringLiteral("Log")}, {QStringLiteral("Text"), text}};
}

// The engine tests' macro file plus a group of `macros`.
QVariant MacroFileInEngineDeviceTrigger(const QVariantList& macros)
{
    QVariantMap root = TestSupport::EngineMacroFileRoot(QStringLiteral("SAVE-DEVICES")).toMap();
    QVariantList groups = root.value(QStringLiteral("MacroGroups")).toList();
    groups.append(QVariantMap{{QStringLiteral("Name"), QStringLiteral("Devices")},
                              {QStringLiteral("UID"), QStringLiteral("6C2B7C1E-0000-4000-8000-0000000D0000")},
                              {QStringLiteral("Macros"), macros}});
    root.insert(QStringLiteral("MacroGroups"), groups);
    return root;
}

bool Logged(const QString& line, double seconds = 15)
{
    return RunMainLoopUntil([&] { return LogLines().contains(line); }, seconds);
}

// Waits for the line the engine logs once launch has finished.
bool Launched(QProcess& engine)
{
    if (!engine.waitForStarted(10000))
        return false;
    const QString line = QStringLiteral("Quavrel Engine started (pid %1)").arg(engine.processId());
    return RunMainLoopUntil([&] { return engine.state() != QProcess::Running || LogLines().contains(line); },
                            30) &&
           engine.state() == QProcess::Running;
}

bool WriteDevices(const QString& path, const QByteArray& lines)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(lines) == lines.size() && file.commit();
}

TEST(EngineDeviceTriggers, USBDevicesComingAndGoingFireTheirMacros)
{
    QV_REQUIRE_PRIVATE_BUS();
    const QString devices = TestSupport::TestRoot() + QStringLiteral("/usb-devices.txt");
    ASSERT_TRUE(WriteDevices(devices, "/sys/devices/pci0/usb1/1-1\tKeyboard\n"));
    const QVariantList macros{
        Macro(QStringLiteral("On Stick"), 1,
              {QVariantMap{{QStringLiteral("MacroTriggerType"), QStringLiteral("USBDevice")},
                           {QStringLiteral("TargetType"), QStringLiteral("Named")},
                           {QStringLiteral("Name"), QStringLiteral("stick")},
                           {QStringLiteral("Attach"), true}}},
              {LogAction(QStringLiteral("USB attached %TriggerValue%"))}),
        Macro(QStringLiteral("On Any Detach"), 2,
              {QVariantMap{{QStringLiteral("MacroTriggerType"), QStringLiteral("USBDevice")},
                           {QStringLiteral("TargetType"), QStringLiteral("Any")},
                           {QStringLiteral("Attach"), false}}},
              {LogAction(QStringLiteral("USB detached %TriggerValue%"))}),
    };
    ASSERT_TRUE(TestSupport::PrepareEngineStart(
        {.root = MacroFileInEngineDeviceTrigger(macros)}, QStringLiteral("HExecuteActionListEntry USBMonitor USBDevice")));
    TestSupport::StartedEngine engine;
    QProcessEnvironment environment = TestSupport::EngineStartEnvironment();
    environment.insert(QStringLiteral("QUAVREL_SIMULATED_USB"), devices);
    engine.process.setProcessEnvironment(environment);
    engine.process.start(TestSupport::EngineProgram(), {QStringLiteral("--desktop=simulated")});
    ASSERT_TRUE(Launched(engine.process));
    EXPECT_TRUE(LogLines().contains(QStringLiteral("USB devices: simulated")));

    ASSERT_TRUE(
        WriteDevices(devices, "/sys/devices/pci0/usb1/1-1\tKeyboard\n/sys/devices/pci0/usb1/1-2\tStick\n"));
    ASSERT_TRUE(Logged(QStringLiteral("Log: USB attached Stick")));
    ASSERT_TRUE(WriteDevices(devices, "/sys/devices/pci0/usb1/1-1\tKeyboard\n"));
    ASSERT_TRUE(Logged(QStringLiteral("Log: USB detached Stick")));
    const QStringList lines = LogLines();
    EXPECT_TRUE(lines.filter(QStringLiteral("Keyboard")).filter(QStringLiteral("Log: USB")).isEmpty())
        << "the device present at the start is never announced";
}

// The engine runs in a mount namespace of its own, and the test mounts in that namespace only.
TEST(EngineDeviceTriggers, VolumesMountedAndUnmountedFireTheirMacros)
{
    QV_REQUIRE_PRIVATE_BUS();
    const QString unshare = QStandardPaths::findExecutable(OutsideProgram("unshare"));
    const QString nsenter = QStandardPaths::findExecutable(OutsideProgram("nsenter"));
    if (unshare.isEmpty() || nsenter.isEmpty() || ::geteuid() != 0)
        GTEST_SKIP() << "mounting in the engine's own namespace needs unshare, nsenter and root";
    const QString source = TestSupport::TestRoot() + QStringLiteral("/volume source");
    const QString mountPoint = TestSupport::TestRoot() + QStringLiteral("/Photos 2024");
    ASSERT_TRUE(QDir().mkpath(source) && QDir().mkpath(mountPoint));
    const auto volumeTrigger = [](const char* type, const char* name, bool mounted)
    {
        return QVariantMap{{QStringLiteral("MacroTriggerType"), QStringLiteral("Volume")},
                           {QStringLiteral("TargetType"), QString::fromLatin1(type)},
                           {QStringLiteral("Name"), QString::fromLatin1(name)},
                           {QStringLiteral("Mounted"), mounted}};
    };
    const QVariantList macros{
        Macro(QStringLiteral("On Photos"), 1, {volumeTrigger("Matching", "^Photos", true)},
              {LogAction(QStringLiteral("Volume mounted %TriggerValue%"))}),
        Macro(QStringLiteral("On Photos Gone"), 2, {volumeTrigger("Containing", "2024", false)},
              {LogAction(QStringLiteral("Volume unmounted %TriggerValue%"))}),
    };
    ASSERT_TRUE(TestSupport::PrepareEngineStart({.root = MacroFileInEngineDeviceTrigger(macros)},
                                                QStringLiteral("HExecuteActionListEntry Volume")));
    TestSupport::StartedEngine engine;
    engine.process.setProcessEnvironment(TestSupport::EngineStartEnvironment());
    engine.process.start(unshare,
                         {QStringLiteral("-m"), QStringLiteral("--propagation"), QStringLiteral("private"),
                          TestSupport::EngineProgram(), QStringLiteral("--desktop=simulated")});
    ASSERT_TRUE(Launched(engine.process));

    const auto inEngineNamespace = [&](const QStringList& command)
    {
        QProcess run;
        run.setProcessChannelMode(QProcess::ForwardedChannels);
        run.start(nsenter, QStringList{QStringLiteral("-t"), QString::number(engine.process.processId()),
                                       QStringLiteral("-m")} +
                               command);
        return run.waitForFinished(10000) && run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0;
    };
    ASSERT_TRUE(inEngineNamespace({OutsideProgram("mount"), QStringLiteral("--bind"), source, mountPoint}));
    ASSERT_TRUE(Logged(QStringLiteral("Log: Volume mounted Photos 2024")));
    ASSERT_TRUE(inEngineNamespace({OutsideProgram("umount"), mountPoint}));
    ASSERT_TRUE(Logged(QStringLiteral("Log: Volume unmounted Photos 2024")));
}

int SleepLocks(TestSupport::PrivateSystemBus& bus)
{
    const QDBusMessage reply =
        bus.Call(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                 QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("ListInhibitors"));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return -1;
    const QDBusArgument list = qvariant_cast<QDBusArgument>(reply.arguments().at(0));
    int count = 0;
    list.beginArray();
    while (!list.atEnd())
    {
        QString what, who, why, mode;
        uint uid = 0, pid = 0;
        list.beginStructure();
        list >> what >> who >> why >> mode >> uid >> pid;
        list.endStructure();
        count += what == QLatin1String("sleep") && mode == QLatin1String("delay");
    }
    list.endArray();
    return count;
}

// A sleep trigger exists, so the engine holds the sleep back until its running macro has ended.
TEST(EngineDeviceTriggers, SleepWaitsForTheRunningMacroWhileSleepTriggersExist)
{
    QV_REQUIRE_PRIVATE_BUS();
    TestSupport::PrivateSystemBus bus;
    QV_REQUIRE_PRIVATE_SYSTEM_BUS(bus);
    ASSERT_TRUE(bus.StartTemplate(QStringLiteral("logind"), QStringLiteral("org.freedesktop.login1")));
    const QVariantList macros{
        Macro(QStringLiteral("On Sleep"), 1,
              {QVariantMap{{QStringLiteral("MacroTriggerType"), QStringLiteral("Sleep")}}},
              {LogAction(QStringLiteral("Going to sleep"))}),
        Macro(QStringLiteral("Hold"), 2, {},
              {QVariantMap{{QStringLiteral("MacroActionType"), QStringLiteral("Pause")},
                           {QStringLiteral("Time"), QStringLiteral("3")}},
               LogAction(QStringLiteral("Hold ends"))}),
    };
    ASSERT_TRUE(TestSupport::PrepareEngineStart({.root = MacroFileInEngineDeviceTrigger(macros)},
                                                QStringLiteral("HExecuteActionListEntry SystemPower")));
    TestSupport::EngineMacroRuns runs;
    TestSupport::StartedEngine engine;
    QProcessEnvironment environment = TestSupport::EngineStartEnvironment();
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), bus.Address());
    engine.process.setProcessEnvironment(environment);
    engine.process.start(TestSupport::EngineProgram(),
                         {QStringLiteral("--desktop=simulated"), QStringLiteral("--open-url"),
                          QStringLiteral("qvtrigger://m=Hold")});
    ASSERT_TRUE(runs.WaitFor(QStringLiteral("Hold")));
    ASSERT_TRUE(RunMainLoopUntil([&] { return SleepLocks(bus) == 1; }, 10)) << "the engine takes a lock";

    ASSERT_TRUE(bus.EmitSignal(QStringLiteral("org.freedesktop.login1"),
                               QStringLiteral("/org/freedesktop/login1"),
                               QStringLiteral("org.freedesktop.login1.Manager"),
                               QStringLiteral("PrepareForSleep"), QStringLiteral("b"), {true}));
    ASSERT_TRUE(Logged(QStringLiteral("System Power Deferring Allow Power Change")));
    EXPECT_EQ(SleepLocks(bus), 1) << "held while the macro runs";
    ASSERT_TRUE(RunMainLoopUntil([&] { return SleepLocks(bus) == 0; }, 15)) << "released when it has ended";
    // The log is written by its own thread, so the line can reach the file after the lock is gone.
    ASSERT_TRUE(Logged(QStringLiteral("System Power Finished Deferring, Allowing Power Change")));
    const QStringList lines = LogLines();
    const qsizetype ended = lines.indexOf(QStringLiteral("Log: Hold ends"));
    const qsizetype allowed =
        lines.indexOf(QStringLiteral("System Power Finished Deferring, Allowing Power Change"));
    ASSERT_GE(ended, 0);
    EXPECT_GT(allowed, ended);
}

} // namespace
