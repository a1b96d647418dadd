#include <gtest/gtest.h>

#include <QCoreApplication>

#include "LogTestSupport.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "TestSupport.h"
#include "XCAF/HandleAppLaunchQuitReceiver.h"
#include "XCAF/HandleFrontAppChangedReceiver.h"
#include "XCAF/RunningApplicationsSource.h"
#include "XCAF/XRunningApplicatioNotification.h"
#include "XCAF/XRunningApplicationsList.h"

namespace
{

Platform::DesktopApplication App(qint64 pid, const QString& name, bool background = false)
{
    Platform::DesktopApplication application;
    application.processIdentifier = pid;
    application.name = name;
    application.path = QStringLiteral("/opt/") + name;
    application.bundleIdentifier = QStringLiteral("org.example.") + name;
    application.background = background;
    return application;
}

Platform::DesktopApplication Engine()
{
    Platform::DesktopApplication engine;
    engine.processIdentifier = QCoreApplication::applicationPid();
    engine.name = QStringLiteral("Quavrel Engine");
    engine.path = QCoreApplication::applicationFilePath();
    return engine;
}

class FakeSource final : public RunningApplicationsSource
{
public:
    RunningApplicationsObservation next;
    QVResult<RunningApplicationsObservation> Observe() override { return next; }
    void SetChangedHandler(std::function<void()>) override {}
};

struct Watcher : HandleAppChangedProtocol
{
    QStringList log;
    void handleFrontAppChangedTo(const QVRRunningApplication& now, const QVRRunningApplication&) override
    {
        log << QStringLiteral("watcher front ") + now.name();
    }
};

struct RecorderInRunningApplicationsList : HandleFrontAppChangedReceiver, HandleAppLaunchQuitReceiver
{
    QStringList log;
    void HandleFrontAppChanged(const QVRRunningApplication& now, const QVRRunningApplication& before) override
    {
        log << QStringLiteral("front %1 from %2")
                   .arg(now.name(), before ? before.name() : QStringLiteral("-"));
    }
    QString ReceiverClassName() const override { return QStringLiteral("Recorder"); }
    void HandleAppLaunched(const QVRRunningApplication& application) override
    {
        log << QStringLiteral("launched ") + application.name();
    }
    void HandleAppQuit(const QVRRunningApplication& application) override
    {
        log << QStringLiteral("quit ") + application.name();
    }
};

class RunningListTest : public ::testing::Test
{
protected:
    void SetUp() override { XRunningApplicationsList::SetSourceForTesting(mSource); }
    void TearDown() override
    {
        XRunningApplicationsList::Stop();
        XRunningApplicationsList::SetSourceForTesting(nullptr);
    }
    void Observe(std::optional<Platform::DesktopApplication> front,
                 std::vector<Platform::DesktopApplication> running)
    {
        mSource->next = {std::move(front), std::move(running)};
    }
    void ObserveNow(std::optional<Platform::DesktopApplication> front,
                    std::vector<Platform::DesktopApplication> running)
    {
        Observe(std::move(front), std::move(running));
        XRunningApplicationsList::UpdateNow();
    }
    static QStringList Names(const std::vector<QVRRunningApplication>& applications)
    {
        QStringList names;
        for (const QVRRunningApplication& application : applications)
            names << application.name();
        return names;
    }

    std::shared_ptr<FakeSource> mSource = std::make_shared<FakeSource>();
};

TEST_F(RunningListTest, DiffBroadcastsLaunchesThenFrontThenQuitsAndNeverTheEngineInFront)
{
    const auto a = App(101, QStringLiteral("Alpha")), b = App(102, QStringLiteral("Beta")),
               c = App(103, QStringLiteral("Gamma")), d = App(104, QStringLiteral("Delta"));
    Observe(a, {a, b, Engine()});
    XRunningApplicationsList::Start();
    RecorderInRunningApplicationsList recorder;
    auto watcher = std::make_shared<Watcher>();
    XRunningApplicatioNotification::AddFrontAppChangedWatcher(watcher);
    const uint64_t seed = XRunningApplicationsList::RunningApplicationListSeed();

    struct Step
    {
        const char* what;
        std::optional<Platform::DesktopApplication> front;
        std::vector<Platform::DesktopApplication> running;
        QStringList log;
        QString frontName;
    };
    const Step steps[] = {
        {"the first update was silent; a launch in front, a quit",
         c,
         {c, a, Engine()},
         {"launched Gamma", "front Gamma from Alpha", "quit Beta"},
         "Gamma"},
        {"the engine coming forward changes nothing", Engine(), {Engine(), c, a}, {}, "Gamma"},
        {"a launch behind is appended, not front",
         Engine(),
         {Engine(), c, a, d},
         {"launched Delta"},
         "Gamma"},
        {"an unsynchronised front is ignored", b, {Engine(), c, a, d}, {}, "Gamma"},
        {"resynchronised: everything at once",
         b,
         {b, Engine(), c, a},
         {"launched Beta", "front Beta from Gamma", "quit Delta"},
         "Beta"},
        {"the engine in front while the front application quits",
         Engine(),
         {Engine(), c, a},
         {"quit Beta"},
         "Beta"},
        {"the next front change reports it as the previous one",
         a,
         {a, Engine(), c},
         {"front Alpha from Beta"},
         "Alpha"},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        recorder.log.clear();
        watcher->log.clear();
        ObserveNow(step.front, step.running);
        EXPECT_EQ(recorder.log, step.log);
        QStringList watched;
        for (const QString& line : step.log)
            if (line.startsWith(QLatin1String("front ")))
                watched << QStringLiteral("watcher front ") + line.section(u' ', 1, 1);
        EXPECT_EQ(watcher->log, watched);
        EXPECT_EQ(XRunningApplicationsList::GetApplication(1)->name(), step.frontName);
    }
    EXPECT_GT(XRunningApplicationsList::RunningApplicationListSeed(), seed);
    // Delta was appended at the end (least recently used); Alpha is first now.
    EXPECT_EQ(Names(XRunningApplicationsList::GetAllApplicationsSortedByUse()).first(),
              QStringLiteral("Alpha"));
    XRunningApplicatioNotification::RemoveFrontAppChangedWatcher(watcher.get());
}

TEST_F(RunningListTest, ReceiverRegisteringDuringABroadcastHearsTheNextOne)
{
    const auto a = App(111, QStringLiteral("One")), b = App(112, QStringLiteral("Two"));
    Observe(a, {a, b});
    XRunningApplicationsList::Start();
    struct Registering : HandleFrontAppChangedReceiver
    {
        std::unique_ptr<RecorderInRunningApplicationsList> late;
        void HandleFrontAppChanged(const QVRRunningApplication&, const QVRRunningApplication&) override
        {
            if (!late)
                late = std::make_unique<RecorderInRunningApplicationsList>();
        }
        QString ReceiverClassName() const override { return QStringLiteral("Registering"); }
    } registering;
    ObserveNow(b, {b, a});
    ASSERT_TRUE(registering.late);
    EXPECT_TRUE(registering.late->log.isEmpty());
    ObserveNow(a, {a, b});
    EXPECT_EQ(registering.late->log, QStringList{QStringLiteral("front One from Two")});
}

TEST_F(RunningListTest, GetApplicationCountsForegroundApplicationsInOrderOfUse)
{
    const auto a = App(121, QStringLiteral("A")), hidden = App(122, QStringLiteral("Daemon"), true),
               b = App(123, QStringLiteral("B")), c = App(124, QStringLiteral("C"));
    Observe(a, {a, hidden, b, c});
    XRunningApplicationsList::Start();
    ObserveNow(b, {b, a, hidden, c});
    ObserveNow(a, {a, b, hidden, c}); // order of use: A, B, Daemon, C

    const std::pair<long, const char*> cases[] = {{0, "A"},  {1, "A"},      {2, "B"},
                                                  {3, "C"},  {4, nullptr},  {-1, "C"},
                                                  {-3, "A"}, {-4, nullptr}, {1000, nullptr}};
    for (const auto& [n, expected] : cases)
    {
        SCOPED_TRACE(n);
        const auto found = XRunningApplicationsList::GetApplication(n);
        if (!expected)
            EXPECT_FALSE(found.has_value());
        else
        {
            ASSERT_TRUE(found.has_value());
            EXPECT_EQ(found->name(), QString::fromLatin1(expected));
        }
    }
    EXPECT_EQ(XRunningApplicationsList::CountForegroundApplications(), 3);
    EXPECT_EQ(XRunningApplicationsList::GetNextApplication()->name(), QStringLiteral("B"));
    ObserveNow(c, {c, a, b, hidden});
    EXPECT_EQ(XRunningApplicationsList::GetNextApplication()->name(), QStringLiteral("A")); // wraps
}

TEST_F(RunningListTest, FrontFallsBackToTheEngineWhenNothingIsForeground)
{
    const auto daemon = App(131, QStringLiteral("Daemon"), true);
    Observe(daemon, {daemon});
    XRunningApplicationsList::Start();
    // The snapshot's front record comes before the engine's own.
    EXPECT_EQ(XRunningApplicationsList::GetApplication(1)->name(), QStringLiteral("Daemon"));
    EXPECT_EQ(XRunningApplicationsList::GetApplication(2)->name(), QStringLiteral("Daemon"));
}

TEST_F(RunningListTest, FindsByNameBundleIdentifierAndPath)
{
    auto safari = App(141, QStringLiteral("Safari"));
    safari.bundleIdentifier = QStringLiteral("com.apple.Safari");
    auto nameless = App(142, QString());
    nameless.path = QString(); // neither a file nor an identifier: left out
    nameless.bundleIdentifier.clear();
    auto tool = App(143, QStringLiteral("tool"));
    tool.bundleIdentifier.clear();
    tool.path = QStringLiteral("/usr/local/bin/tool");
    Observe(safari, {safari, nameless, tool});
    XRunningApplicationsList::Start();

    struct NameCase
    {
        const char* name;
        int method;
        const char* expected;
    };
    const NameCase cases[] = {
        {"Safari.app", 0, "Safari"}, {"safari", 0, "Safari"},   {"afar", 0, nullptr},
        {"AFAR", 1, "Safari"},       {"^Saf.*i$", 2, "Safari"}, {"Safari.app", 2, nullptr},
        {"Safari", 5, nullptr},      {"^to", 2, "tool"},
    };
    for (const NameCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.method));
        const auto found =
            XRunningApplicationsList::FirstApplicationWithName(QString::fromLatin1(c.name), c.method);
        EXPECT_EQ(found ? found->name() : QString(),
                  c.expected ? QString::fromLatin1(c.expected) : QString());
    }
    EXPECT_EQ(
        XRunningApplicationsList::FirstApplicationWithBundleID(QStringLiteral("COM.APPLE.SAFARI"))->name(),
        QStringLiteral("Safari"));
    EXPECT_EQ(XRunningApplicationsList::FirstApplicationWithBundleIDFrom(
                  {QStringLiteral("x"), QStringLiteral("com.apple.safari")})
                  ->name(),
              QStringLiteral("Safari"));
    const auto byPath =
        XRunningApplicationsList::FirstApplicationWithPath(QStringLiteral("/usr/local/bin/tool"));
    ASSERT_TRUE(byPath);
    EXPECT_EQ(byPath->bundleIdentifier(), QStringLiteral("qvfakebundleid.usr.local.bin.tool"));
    EXPECT_TRUE(IsFakeBundleID(byPath->bundleIdentifier()));
    EXPECT_FALSE(IsFakeBundleID(QStringLiteral("fake.1234")));
    EXPECT_EQ(XRunningApplicationsList::GetAllApplicationsSortedByUse().size(), 2u);
}

TEST(RunningApplicationRecord, IsSharedWhileHeldAndKeepsWhatItCaptured)
{
    Platform::DesktopApplication described = App(151, QStringLiteral("Editor.app"));
    QVRRunningApplication first = QVRRunningApplication::RunningApplicationWithDescription(described);
    described.name = QStringLiteral("Renamed");
    QVRRunningApplication second = QVRRunningApplication::RunningApplicationWithDescription(described);
    EXPECT_TRUE(first.IsSameRecord(second));
    EXPECT_EQ(second.displayName(), QStringLiteral("Editor"));
    first = second = QVRRunningApplication();
    EXPECT_EQ(QVRRunningApplication::RunningApplicationWithDescription(described).displayName(),
              QStringLiteral("Renamed"));

    EXPECT_FALSE(QVRRunningApplication::RunningApplicationWithDescription(App(0, QStringLiteral("Zero"))));
    EXPECT_EQ(QVRRunningApplication::ThisApplication().bundleIdentifier(),
              QStringLiteral("com.tollmere.quavrel.engine"));

    // Ordering: same names order by process identifier; launch dates come first.
    const QVRRunningApplication low =
        QVRRunningApplication::RunningApplicationWithDescription(App(161, QStringLiteral("Same")));
    const QVRRunningApplication high =
        QVRRunningApplication::RunningApplicationWithDescription(App(162, QStringLiteral("Same")));
    EXPECT_EQ(low.compareAlphabetically(high), -1);
    EXPECT_EQ(high.compareAlphabetically(low), 1);
    EXPECT_EQ(low.compareAlphabetically(low), 0);
}

TEST(RunningApplicationRecord, OperationsGoThroughTheDesktop)
{
    auto desktop = std::make_shared<Platform::SimulatedDesktop>();
    Platform::XDesktop::Install(desktop);
    const qint64 front = desktop->LaunchInFront(App(0, QStringLiteral("Front")));
    auto backgroundApp = App(0, QStringLiteral("Helper"), true);
    const qint64 helper = desktop->Launch(backgroundApp);
    const QVRRunningApplication record =
        QVRRunningApplication::RunningApplicationWithProcessIdentifier(helper);
    ASSERT_TRUE(record);
    EXPECT_TRUE(record.hide());
    EXPECT_TRUE(record.description().endsWith(QLatin1String(" aBHt>"))) << record.description().toStdString();
    EXPECT_TRUE(record.activateWithOptions(2));
    EXPECT_EQ(desktop->EventLog().back(), QStringLiteral("SimulatedDesktop: front Helper (%1)").arg(helper));
    EXPECT_TRUE(record.forceTerminate());
    EXPECT_TRUE(record.isTerminated());
    EXPECT_EQ(record.path(), QStringLiteral("/opt/Helper")); // captured
    EXPECT_FALSE(record.hide());
    desktop->Quit(front);
    Platform::XDesktop::Install(nullptr);
}

TEST(SimulatedRunningList, FollowsTheDesktopThroughItsReports)
{
    auto desktop = std::make_shared<Platform::SimulatedDesktop>();
    Platform::XDesktop::Install(desktop);
    desktop->LaunchInFront(App(0, QStringLiteral("Files")));
    XRunningApplicationsList::Start();
    RecorderInRunningApplicationsList recorder;
    const qint64 editor = desktop->LaunchInFront(App(0, QStringLiteral("Editor")));
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return recorder.log.size() >= 2; }));
    desktop->Quit(editor);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return recorder.log.size() >= 4; }));
    EXPECT_EQ(recorder.log, (QStringList{"launched Editor", "front Editor from Files",
                                         "front Files from Editor", "quit Editor"}));
    XRunningApplicationsList::Stop();
    Platform::XDesktop::Install(nullptr);
}

} // namespace
