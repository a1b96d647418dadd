// USB device and volume triggers: which names and directions fire them, their saved form, and
// their managers fed by the USB monitor's notification and by real mounts in a mount namespace.
#include <gtest/gtest.h>

#include <list>

#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "LogTestSupport.h"
#include "OutsidePrograms.h"
#include "Platform/VolumeWatcher.h"
#include "TestSupport.h"
#include "TriggerTestSupport.h"
#include "Triggers/TUSBDeviceTrigger.h"
#include "Triggers/TUSBDeviceTriggerManager.h"
#include "Triggers/TVolumeTrigger.h"
#include "Triggers/TVolumeTriggerManager.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"

using TestSupport::OutsideProgram;

namespace
{
using TriggerTests::RecordingMacro;
using TT = TNamedThingTrigger;

struct MatchCase
{
    const char* what;
    TT::TargetType type;
    const char* name;
    bool flag;
    const char* thing;
    bool appeared;
    bool fires;
};

const MatchCase kMatchCases[] = {
    {"Any, the flag's direction", TT::kTargetAny, "", true, "Whatever", true, true},
    {"Any, the other direction", TT::kTargetAny, "", true, "Whatever", false, false},
    {"Named ignores case", TT::kTargetNamed, "backup", true, "BACKUP", true, true},
    {"Named is not a longer name", TT::kTargetNamed, "backup", true, "Backup 2", true, false},
    {"Named with an empty name", TT::kTargetNamed, "", true, "", true, false},
    {"Containing ignores case", TT::kTargetContaining, "STICK", true, "My stick 2", true, true},
    {"Containing with an empty name", TT::kTargetContaining, "", true, "Stick", true, false},
    {"Matching anchored at the start", TT::kTargetMatching, "^Back", true, "Backup", true, true},
    {"Matching anchored, not at the start", TT::kTargetMatching, "^Back", true, "Old Backup", true, false},
    {"Matching unanchored, anywhere", TT::kTargetMatching, "Back", true, "Old Backup", true, true},
    {"Matching with an empty pattern", TT::kTargetMatching, "", true, "Backup", true, false},
    {"detaching fires only a false flag", TT::kTargetNamed, "Stick", false, "Stick", false, true},
    {"attaching does not fire a false flag", TT::kTargetNamed, "Stick", false, "Stick", true, false},
};

template <typename Trigger> class NamedThingTriggerTest : public ::testing::Test
{
};
using TriggerClasses = ::testing::Types<TUSBDeviceTrigger, TVolumeTrigger>;
TYPED_TEST_SUITE(NamedThingTriggerTest, TriggerClasses);

TYPED_TEST(NamedThingTriggerTest, MatchTable)
{
    for (const MatchCase& c : kMatchCases)
    {
        SCOPED_TRACE(c.what);
        TypeParam trigger;
        trigger.mTargetType = c.type;
        trigger.mName = QString::fromUtf8(c.name);
        trigger.mAppears = c.flag;
        EXPECT_EQ(trigger.CheckFire(QString::fromUtf8(c.thing), c.appeared), c.fires);
        // A clone is the same trigger.
        EXPECT_EQ(static_cast<TT&>(*trigger.Clone()).CheckFire(QString::fromUtf8(c.thing), c.appeared),
                  c.fires);
    }
}

TYPED_TEST(NamedThingTriggerTest, SavedFormAndDefaults)
{
    TypeParam trigger;
    const QString flagKey = trigger.GetTriggerType() == kTriggerTypeUSBDevice ? QStringLiteral("Attach")
                                                                              : QStringLiteral("Mounted");
    // Saved without "TargetType": Named with an empty name, which never fires.
    trigger.LoadSubclassFromDictionary(
        {{QStringLiteral("Name"), qint64(7)}, {flagKey, QStringLiteral("no")}});
    EXPECT_EQ(trigger.mTargetType, TT::kTargetNamed);
    EXPECT_EQ(trigger.mName, QString());
    EXPECT_TRUE(trigger.mAppears);
    EXPECT_FALSE(trigger.CheckFire(QString(), true));
    EXPECT_FALSE(trigger.CheckFire(QStringLiteral("Backup"), true));
    // The names are compared exactly: "any" is no type name.
    trigger.LoadSubclassFromDictionary({{QStringLiteral("TargetType"), QStringLiteral("any")}});
    EXPECT_EQ(trigger.mTargetType, TT::kTargetNamed);

    // "Name" is written except for Any; the type and the flag always.
    trigger.LoadSubclassFromDictionary({{QStringLiteral("TargetType"), QStringLiteral("Matching")},
                                        {QStringLiteral("Name"), QStringLiteral("^Back")},
                                        {flagKey, false}});
    QVariantMap saved;
    trigger.SaveSubclassToDictionary(saved);
    EXPECT_TRUE(PlistEqual(saved, QVariantMap{{QStringLiteral("TargetType"), QStringLiteral("Matching")},
                                              {QStringLiteral("Name"), QStringLiteral("^Back")},
                                              {flagKey, false}}));
    trigger.mTargetType = TT::kTargetAny;
    saved.clear();
    trigger.SaveSubclassToDictionary(saved);
    EXPECT_TRUE(PlistEqual(
        saved, QVariantMap{{QStringLiteral("TargetType"), QStringLiteral("Any")}, {flagKey, false}}));

    // Descriptions take the name and the direction, or the direction alone for Any.
    ScopedLogPreferences log({});
    EXPECT_FALSE(trigger.GetDescription().contains(u'%'));
    trigger.mTargetType = TT::kTargetContaining;
    EXPECT_TRUE(trigger.GetDescription().contains(QStringLiteral("^Back")));
    EXPECT_TRUE(log.Lines().filter(QStringLiteral("Assertion")).isEmpty());
}

TYPED_TEST(NamedThingTriggerTest, OrderedByTypeThenNameThenFlag)
{
    const auto make = [](TT::TargetType type, const char* name, bool flag)
    {
        auto trigger = std::make_unique<TypeParam>();
        trigger->mTargetType = type;
        trigger->mName = QString::fromUtf8(name);
        trigger->mAppears = flag;
        return trigger;
    };
    // In ascending order.
    std::unique_ptr<TypeParam> ordered[] = {
        make(TT::kTargetAny, "zzz", false),      make(TT::kTargetAny, "aaa", true),
        make(TT::kTargetNamed, "Disk 2", true),  make(TT::kTargetNamed, "Disk 10", false),
        make(TT::kTargetNamed, "Disk 10", true), make(TT::kTargetMatching, "a", true),
    };
    for (size_t i = 0; i + 1 < std::size(ordered); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_LT(ordered[i]->CompareWith(*ordered[i + 1]), 0);
        EXPECT_GT(ordered[i + 1]->CompareWith(*ordered[i]), 0);
    }
    EXPECT_EQ(ordered[0]->CompareWith(*make(TT::kTargetAny, "other", false)), 0) << "Any ignores the name";
}

class DeviceTriggerManagerTest : public TriggerTests::TriggerTest
{
protected:
    template <typename Trigger> Trigger& Add(TT::TargetType type, const char* name, bool flag)
    {
        auto trigger = std::make_unique<Trigger>();
        trigger->mTargetType = type;
        trigger->mName = QString::fromUtf8(name);
        trigger->mAppears = flag;
        trigger->SetMacro(&mMacros.emplace_back());
        TTriggerManagerDomain::InsertTrigger(trigger.get());
        trigger->Register();
        mTriggers.push_back(std::move(trigger));
        return static_cast<Trigger&>(*mTriggers.back());
    }
    void TearDown() override
    {
        for (auto& trigger : mTriggers)
            TTriggerManagerDomain::RemoveTrigger(trigger.get());
        mTriggers.clear();
        TriggerTest::TearDown();
    }

    std::list<RecordingMacro> mMacros;
    std::vector<std::unique_ptr<TBaseTrigger>> mTriggers;
};

TEST_F(DeviceTriggerManagerTest, USBChangesFireTheMatchingTriggersWithTheDeviceName)
{
    QV_REQUIRE_PRIVATE_BUS();
    Add<TUSBDeviceTrigger>(TT::kTargetNamed, "stick", true);
    Add<TUSBDeviceTrigger>(TT::kTargetNamed, "stick", false);
    Add<TUSBDeviceTrigger>(TT::kTargetAny, "", false);
    Add<TUSBDeviceTrigger>(TT::kTargetNamed, "Keyboard", true);
    const auto post = [](const char* name, bool attached)
    {
        XNotificationCenter::PostNotification(QStringLiteral("QV_USBDeviceChange"),
                                              QVariantMap{{QStringLiteral("Name"), QString::fromUtf8(name)},
                                                          {QStringLiteral("Attached"), attached}});
    };
    post("Stick", false);
    ASSERT_TRUE(TestSupport::DrainBus());
    const auto runs = [&]
    {
        QStringList all;
        for (const RecordingMacro& macro : mMacros)
            all << macro.values.join(u',');
        return all;
    };
    EXPECT_EQ(runs(), (QStringList{QString(), QStringLiteral("Stick"), QStringLiteral("Stick"), QString()}))
        << "detaching fires only the triggers whose flag is false";

    post("Stick", true);
    // A notification without a name is reported and fires nothing.
    ScopedLogPreferences log({});
    XNotificationCenter::PostNotification(QStringLiteral("QV_USBDeviceChange"),
                                          QVariantMap{{QStringLiteral("Attached"), true}});
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_EQ(runs(), (QStringList{QStringLiteral("Stick"), QStringLiteral("Stick"), QStringLiteral("Stick"),
                                   QString()}));
    EXPECT_EQ(log.Lines().filter(QStringLiteral("Assertion Failed: name")).size(), 1);
}

// A child in a mount namespace of its own mounts a folder of the test over another and unmounts
// it again, on request; the machine's own mounts are never touched.
TEST_F(DeviceTriggerManagerTest, RealMountsInAChildNamespaceFireVolumeTriggers)
{
    const QString unshare = QStandardPaths::findExecutable(OutsideProgram("unshare"));
    if (unshare.isEmpty() || ::geteuid() != 0)
        GTEST_SKIP() << "mounting in a namespace of one's own needs unshare and root";
    const QString root = TestSupport::TestRoot();
    const QString source = root + QStringLiteral("/volume source");
    const QString mountPoint = root + QStringLiteral("/Backup Disk");
    ASSERT_TRUE(QDir().mkpath(source));
    ASSERT_TRUE(QDir().mkpath(mountPoint));

    TVolumeTrigger& mounted = Add<TVolumeTrigger>(TT::kTargetNamed, "backup disk", true);
    Add<TVolumeTrigger>(TT::kTargetMatching, "^Backup", false);
    Add<TVolumeTrigger>(TT::kTargetNamed, "Backup", true);
    (void)mounted;

    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(unshare, {QStringLiteral("-m"), QStringLiteral("--propagation"), QStringLiteral("private"),
                          OutsideProgram("sh"), QStringLiteral("-c"),
                          QStringLiteral("echo ready; read go; mount --bind \"$1\" \"$2\" && echo mounted; "
                                         "read go; umount \"$2\" && echo unmounted; read go"),
                          QStringLiteral("sh"), source, mountPoint});
    ASSERT_TRUE(child.waitForStarted(5000));
    struct Stop
    {
        QProcess& child;
        ~Stop()
        {
            Platform::VolumeWatcher::SetMountTable(QString());
            child.closeWriteChannel();
            if (!child.waitForFinished(5000))
                child.kill();
        }
    } stop{child};
    // unshare becomes the shell once the namespace exists: from its first line on, its process's
    // mount table is the namespace's.
    QByteArray said;
    ASSERT_TRUE(TestSupport::RunMainLoopUntil(
        [&]
        {
            said += child.readAllStandardOutput();
            return said.contains("ready") || child.state() != QProcess::Running;
        },
        10));
    ASSERT_TRUE(said.contains("ready"));
    Platform::VolumeWatcher::SetMountTable(QStringLiteral("/proc/%1/mountinfo").arg(child.processId()));
    ASSERT_TRUE(Platform::VolumeWatcher::IsWatching());

    const auto runs = [&]
    {
        QStringList all;
        for (const RecordingMacro& macro : mMacros)
            all << macro.values.join(u',');
        return all;
    };
    child.write("go\n");
    ASSERT_TRUE(TestSupport::RunMainLoopUntil(
        [&] { return !runs().at(0).isEmpty() || child.state() != QProcess::Running; }, 10))
        << "no mount seen";
    EXPECT_EQ(runs(), (QStringList{QStringLiteral("Backup Disk"), QString(), QString()}));
    child.write("go\n");
    ASSERT_TRUE(TestSupport::RunMainLoopUntil(
        [&] { return !runs().at(1).isEmpty() || child.state() != QProcess::Running; }, 10))
        << "no unmount seen";
    EXPECT_EQ(runs(), (QStringList{QStringLiteral("Backup Disk"), QStringLiteral("Backup Disk"), QString()}));
}

} // namespace
