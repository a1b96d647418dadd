// Application triggers: their saved form, their descriptions, and the manager on the simulated
// desktop and the test clock, told of launches, quits and front changes by the running list.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "Platform/Simulated/SimulatedDesktop.h"
#include "TestSupport.h"
#include "TriggerTestSupport.h"
#include "Triggers/TApplicationTriggerManager.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XRunningApplicationsList.h"

namespace
{

using TriggerTests::RecordingMacro;
using TriggerTests::TriggerTest;

QVariantMap ApplicationEntry(QVariantMap keys)
{
    keys.insert(QStringLiteral("MacroTriggerType"), QStringLiteral("Application"));
    return keys;
}

const QVariantMap kEditor{{QStringLiteral("BundleIdentifier"), QStringLiteral("org.example.Editor")},
                          {QStringLiteral("Name"), QStringLiteral("Editor")}};

TEST_F(TriggerTest, ApplicationTriggersLoadCurrentAndLegacyFireTypes)
{
    struct Case
    {
        const char* label;
        QVariantMap keys;
        ApplicationTriggerFireType fireType;
        int32_t repeat;
    };
    const Case cases[] = {
        {"current", {{"FireType2", "Quit"}, {"RepeatTime", qint64(30)}}, kApplicationTriggerFireQuit, 30},
        {"current repeating", {{"FireType2", "WhileRunning"}}, kApplicationTriggerFireWhileRunning, 60},
        {"nothing", {}, kApplicationTriggerFireActivate, 60},
        {"legacy launch repeating",
         {{"FireType", "Launch"}, {"TriggerRepeat", true}},
         kApplicationTriggerFireWhileRunning,
         60},
        {"legacy activate repeating",
         {{"FireType", "Activate"}, {"TriggerRepeat", true}},
         kApplicationTriggerFireWhileActive,
         60},
        {"legacy quit repeating",
         {{"FireType", "Quit"}, {"TriggerRepeat", true}},
         kApplicationTriggerFireQuit,
         60},
        {"legacy launch", {{"FireType", "Launch"}}, kApplicationTriggerFireLaunch, 60},
        {"legacy not repeating",
         {{"FireType", "Deactivate"}, {"TriggerRepeat", false}},
         kApplicationTriggerFireDeactivate,
         60},
        {"unknown current name",
         {{"FireType2", "Launches"}, {"FireType", "Quit"}},
         kApplicationTriggerFireQuit,
         60},
        {"unknown legacy name",
         {{"FireType", "Activates"}, {"TriggerRepeat", true}},
         kApplicationTriggerFireWhileActive,
         60},
        {"current wins",
         {{"FireType2", "Launch"}, {"FireType", "Quit"}, {"TriggerRepeat", true}},
         kApplicationTriggerFireLaunch,
         60},
        {"repeat as text", {{"RepeatTime", "90"}}, kApplicationTriggerFireActivate, 60},
        {"repeat as real", {{"RepeatTime", 12.7}}, kApplicationTriggerFireActivate, 12},
        {"repeat of 0 kept",
         {{"FireType2", "WhileActive"}, {"RepeatTime", qint64(0)}},
         kApplicationTriggerFireWhileActive,
         0},
    };
    const char* const names[] = {"Launch", "Activate", "Deactivate", "Quit", "WhileActive", "WhileRunning"};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        const std::unique_ptr<TBaseTrigger> loaded =
            TBaseTrigger::CreateFromPropertyList(ApplicationEntry(c.keys));
        auto* trigger = dynamic_cast<TApplicationTrigger*>(loaded.get());
        ASSERT_NE(trigger, nullptr);
        EXPECT_EQ(trigger->GetFireType(), c.fireType);
        EXPECT_EQ(trigger->GetRepeatTime(), c.repeat);
        EXPECT_EQ(trigger->GetTarget().GetKind(), kApplicationTargetFront);
        // Saved under the current keys only, fire type and interval always.
        const QVariantMap saved = trigger->CopyToPropertyList();
        const QVariantMap expected = ApplicationEntry({{"Target", "Front"},
                                                       {"Application", QVariantMap()},
                                                       {"FireType2", names[c.fireType]},
                                                       {"RepeatTime", qint64(c.repeat)}});
        EXPECT_TRUE(PlistEqual(saved, expected)) << PlistToData(saved, PlistFormat::XML)->toStdString();
    }
    // Repeating at an interval of 0 means every second.
    auto zero = TBaseTrigger::CreateFromPropertyList(ApplicationEntry(cases[13].keys));
    EXPECT_EQ(zero->GetRepeatInterval(), 1.0);
    EXPECT_EQ(zero->GetRepeatFireDelay(), 1.0);

    // A specific target names its application; without its dictionary nothing loads.
    const auto specific = TBaseTrigger::CreateFromPropertyList(
        ApplicationEntry({{"Target", "Specific"}, {"Application", kEditor}, {"FireType2", "Launch"}}));
    EXPECT_EQ(dynamic_cast<TApplicationTrigger&>(*specific).GetTargetApplication().GetBundleIdentifier(),
              QStringLiteral("org.example.Editor"));
    EXPECT_THROW(TBaseTrigger::CreateFromPropertyList(ApplicationEntry({{"Target", "Specific"}})),
                 XException);
}

TEST_F(TriggerTest, ApplicationTriggersDescribeTheirApplicationOrAnyApplication)
{
    struct Case
    {
        QVariantMap keys;
        const char* description;
        const char* shortDescription;
    };
    const Case cases[] = {
        {{{"FireType2", "Launch"}}, "Any application launches", "Front Application"},
        {{{"FireType2", "WhileActive"}, {"RepeatTime", qint64(60)}},
         "The front application is active (repeating every 1 minute)",
         "Front Application"},
        {{{"Target", "Specific"}, {"Application", kEditor}, {"FireType2", "Quit"}}, "Editor quits", "Editor"},
        {{{"Target", "Specific"},
          {"Application", kEditor},
          {"FireType2", "WhileRunning"},
          {"RepeatTime", qint64(90)}},
         "Editor is running (repeating every 90 seconds)",
         "Editor"},
        {{{"Target", "Specific"}, {"Application", QVariantMap()}, {"FireType2", "Activate"}},
         "Application Trigger",
         "Unknown"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.description);
        const auto trigger = TBaseTrigger::CreateFromPropertyList(ApplicationEntry(c.keys));
        EXPECT_EQ(trigger->GetDescription(), QString::fromUtf8(c.description));
        EXPECT_EQ(trigger->GetShortDescription(), QString::fromUtf8(c.shortDescription));
    }
}

// Applications of the simulated desktop, each with a file of its own so that its path exists.
class ApplicationTriggerTest : public TriggerTest
{
protected:
    void SetUp() override
    {
        TriggerTest::SetUp();
        TApplicationTrigger::ForgetLastExecutionTimesForTesting();
        Platform::XDesktop::Install(mDesktop);
        QDir().mkpath(QDir::home().filePath(QStringLiteral("Applications")));
        mFiles = mDesktop->LaunchInFront(Application(QStringLiteral("Files")));
        XRunningApplicationsList::Start();
    }
    void TearDown() override
    {
        for (auto& trigger : mTriggers)
            TTriggerManagerDomain::RemoveTrigger(trigger.get());
        XRunningApplicationsList::Stop();
        TriggerTest::TearDown();
        Platform::XDesktop::Install(nullptr);
    }

    static QString PathOf(const QString& name)
    {
        const QString path = QDir::home().filePath(QStringLiteral("Applications/") + name);
        if (!QFileInfo::exists(path))
        {
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        }
        return QFileInfo(path).canonicalFilePath();
    }
    static Platform::DesktopApplication Application(const QString& name, bool background = false)
    {
        Platform::DesktopApplication application;
        application.name = name;
        application.path = PathOf(name);
        application.background = background;
        return application;
    }
    void Changed() { XRunningApplicationsList::UpdateNow(); }

    TApplicationTrigger& Add(RecordingMacro& macro, ApplicationTriggerFireType fireType,
                             const QString& name = {}, int32_t repeat = 60)
    {
        auto trigger = std::make_unique<TApplicationTrigger>();
        ApplicationTarget target;
        if (!name.isEmpty())
        {
            target.SetKind(kApplicationTargetSpecific);
            target.SetTargetApplication(XApplicationIdentifier(PathOf(name)));
        }
        trigger->SetTarget(target);
        trigger->SetFireType(fireType);
        trigger->SetRepeatTime(repeat);
        trigger->SetMacro(&macro);
        TTriggerManagerDomain::InsertTrigger(trigger.get());
        trigger->Register();
        mTriggers.push_back(std::move(trigger));
        return *mTriggers.back();
    }
    void Remove(TApplicationTrigger& trigger)
    {
        TTriggerManagerDomain::RemoveTrigger(&trigger);
        std::erase_if(mTriggers, [&](const auto& owned) { return owned.get() == &trigger; });
    }

    TestSupport::ScopedTestClock mClock;
    std::shared_ptr<Platform::SimulatedDesktop> mDesktop = std::make_shared<Platform::SimulatedDesktop>();
    qint64 mFiles = 0;
    std::vector<std::unique_ptr<TApplicationTrigger>> mTriggers;
};

TEST_F(ApplicationTriggerTest, AnyApplicationTriggersFollowEveryFrontChangeButBackgroundOnes)
{
    RecordingMacro activated(QStringLiteral("A"));
    RecordingMacro deactivated(QStringLiteral("D"));
    Add(activated, kApplicationTriggerFireActivate);
    Add(deactivated, kApplicationTriggerFireDeactivate);
    const qint64 editor = mDesktop->Launch(Application(QStringLiteral("Editor")));
    const qint64 daemon = mDesktop->Launch(Application(QStringLiteral("Daemon"), true));
    Changed();

    const struct
    {
        qint64 front;
        const char* activated; // the new front application's path, or nothing
        const char* deactivated;
    } steps[] = {
        {editor, "Editor", "Files"},
        {daemon, nullptr, "Editor"}, // a background-only application does not count as activated
        {mFiles, "Files", nullptr},  // nor as deactivated
        {editor, "Editor", "Files"},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.front);
        activated.values.clear();
        deactivated.values.clear();
        ASSERT_TRUE(mDesktop->BringToFront(step.front));
        Changed();
        EXPECT_EQ(activated.values, step.activated ? QStringList{PathOf(step.activated)} : QStringList());
        EXPECT_EQ(deactivated.values,
                  step.deactivated ? QStringList{PathOf(step.deactivated)} : QStringList());
    }
}

TEST_F(ApplicationTriggerTest, WhileActiveRunsAtOnceThenEveryIntervalUntilDeactivated)
{
    RecordingMacro macro;
    TApplicationTrigger& trigger = Add(macro, kApplicationTriggerFireWhileActive, QStringLiteral("Editor"));
    const qint64 editor = mDesktop->Launch(Application(QStringLiteral("Editor")));
    Changed();
    mClock.Advance(30);
    EXPECT_TRUE(macro.values.isEmpty()) << "not in front yet";

    macro.start = mClock->EventTime();
    mDesktop->BringToFront(editor);
    Changed();
    mClock.Advance(0);
    mClock.Advance(130);
    EXPECT_EQ(macro.times, (QList<double>{0, 60, 120}));
    EXPECT_EQ(macro.values, QStringList(3, QStringLiteral("Repeat")));

    mDesktop->BringToFront(mFiles);
    Changed();
    EXPECT_FALSE(trigger.IsTriggerRepeating());
    mClock.Advance(300);
    EXPECT_EQ(macro.times.size(), 3);
}

TEST_F(ApplicationTriggerTest, AReloadKeepsCountingFromTheMacrosLastRun)
{
    RecordingMacro macro;
    const qint64 editor = mDesktop->LaunchInFront(Application(QStringLiteral("Editor")));
    Changed();
    // Registered with its application in front: it runs at once.
    Add(macro, kApplicationTriggerFireWhileActive, QStringLiteral("Editor"));
    mClock.Advance(0);
    mClock.Advance(20);
    ASSERT_EQ(macro.times, QList<double>{0});

    // The macro file is loaded again: new triggers, the same macro.
    Remove(*mTriggers.front());
    Add(macro, kApplicationTriggerFireWhileActive, QStringLiteral("Editor"));
    mClock.Advance(0);
    mClock.Advance(39);
    EXPECT_EQ(macro.times, QList<double>{0});
    mClock.Advance(1);
    EXPECT_EQ(macro.times, (QList<double>{0, 60}));
    mClock.Advance(60);
    EXPECT_EQ(macro.times, (QList<double>{0, 60, 120}));
    EXPECT_EQ(macro.values, QStringList(3, QStringLiteral("Repeat")));

    // Longer than an interval since the last run: at once again.
    mDesktop->BringToFront(mFiles);
    Changed();
    mClock.Advance(100);
    mDesktop->BringToFront(editor);
    Changed();
    mClock.Advance(0);
    EXPECT_EQ(macro.times, (QList<double>{0, 60, 120, 220}));
}

TEST_F(ApplicationTriggerTest, WhileRunningStartsAtRegistrationForARunningApplicationAndStopsAtItsQuit)
{
    RecordingMacro macro;
    const qint64 editor = mDesktop->Launch(Application(QStringLiteral("Editor")));
    Changed();
    TApplicationTrigger& trigger =
        Add(macro, kApplicationTriggerFireWhileRunning, QStringLiteral("Editor"), 45);
    mClock.Advance(0);
    mClock.Advance(100);
    EXPECT_EQ(macro.times, (QList<double>{0, 45, 90}));

    mDesktop->Quit(editor);
    Changed();
    EXPECT_FALSE(trigger.IsTriggerRepeating());
    mClock.Advance(100);
    EXPECT_EQ(macro.times.size(), 3);

    // Launching it again starts it again; its last run is long enough ago to run at once.
    mDesktop->Launch(Application(QStringLiteral("Editor")));
    Changed();
    mClock.Advance(0);
    EXPECT_EQ(macro.times, (QList<double>{0, 45, 90, 200}));
}

TEST_F(ApplicationTriggerTest, RepeatingForAnyApplicationRunsFromRegistrationUntilUnregistered)
{
    RecordingMacro active(QStringLiteral("WA"));
    RecordingMacro running(QStringLiteral("WR"));
    TApplicationTrigger& whileActive = Add(active, kApplicationTriggerFireWhileActive, {}, 30);
    Add(running, kApplicationTriggerFireWhileRunning, {}, 50);
    mClock.Advance(0);
    // Some application is always in front and running: front changes, launches and quits
    // leave the repetition alone.
    const qint64 editor = mDesktop->LaunchInFront(Application(QStringLiteral("Editor")));
    Changed();
    mClock.Advance(40);
    mDesktop->Quit(editor);
    Changed();
    mClock.Advance(40);
    EXPECT_EQ(active.times, (QList<double>{0, 30, 60}));
    EXPECT_EQ(running.times, (QList<double>{0, 50}));

    whileActive.UnRegister();
    EXPECT_FALSE(whileActive.IsTriggerRepeating());
    mClock.Advance(100);
    EXPECT_EQ(active.times.size(), 3);
    EXPECT_EQ(running.times, (QList<double>{0, 50, 100, 150}));
}

TEST_F(ApplicationTriggerTest, LaunchAndQuitFireWithThePathAndATerminatedManagerIgnoresChanges)
{
    RecordingMacro launched(QStringLiteral("L"));
    RecordingMacro quit(QStringLiteral("Q"));
    Add(launched, kApplicationTriggerFireLaunch, QStringLiteral("Editor"));
    Add(quit, kApplicationTriggerFireQuit);
    const qint64 editor = mDesktop->Launch(Application(QStringLiteral("Editor")));
    const qint64 other = mDesktop->Launch(Application(QStringLiteral("Other")));
    Changed();
    EXPECT_EQ(launched.values, QStringList{PathOf(QStringLiteral("Editor"))});
    mDesktop->Quit(other);
    Changed();
    EXPECT_EQ(quit.values, QStringList{PathOf(QStringLiteral("Other"))});

    TApplicationTriggerManager::GetManager()->Terminate();
    mDesktop->Quit(editor);
    mDesktop->Launch(Application(QStringLiteral("Editor")));
    Changed();
    EXPECT_EQ(launched.values.size(), 1);
    EXPECT_EQ(quit.values.size(), 1);
}

} // namespace
