// The application actions on the simulated desktop, run by the executor on the test clock: what
// each one asks of the applications and when it counts as done.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include "Actions/ActionTestSupport.h"
#include "Actions/ExecutorFixture.h"
#include "Actions/Framework/HActionList.h"
#include "Actions/InterfaceControl/AActivateApplication.h"
#include "Actions/InterfaceControl/AApplyModifiersToApplication.h"
#include "Actions/InterfaceControl/AHideApplications.h"
#include "Actions/InterfaceControl/ALastApplication.h"
#include "Actions/InterfaceControl/AQuitApplications.h"
#include "Actions/InterfaceControl/AQuitSpecificApplication.h"
#include "Defines/QVPreferences.h"
#include "MFramework/PSSwitcherApplicationList.h"
#include "MFramework/QVExcludedApplications.h"
#include "MFramework/XApplicationList.h"
#include "OutsidePrograms.h"
#include "Platform/Folders.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"
#include "XCAF/XRunningApplicationsList.h"
#include "Utility/Scheduling/ThreadFinished.h"
#include "Utility/Text/QVBasicStringExtension.h"

using TestSupport::OutsideProgram;

using namespace ExecutorTest;
using namespace Platform;

namespace ApplicationActionTests
{

// An application file that exists, under the test's home folder.
QString MakeProgram(const QString& name)
{
    const QString folder = QDir::homePath() + QStringLiteral("/apps");
    QDir().mkpath(folder);
    const QString path = folder + u'/' + name;
    TestSupport::WriteFile(path, "#!/bin/sh\n");
    return path;
}

DesktopApplication RunningApp(const QString& name, const QString& path, const QString& bundle = QString())
{
    DesktopApplication application;
    application.name = name;
    application.path = path;
    application.bundleIdentifier = bundle;
    return application;
}

QString ApplicationLoadFailure(const QVariantMap& dictionary)
{
    try
    {
        Load(dictionary);
    }
    catch (const XException& e)
    {
        return e.Message();
    }
    return QStringLiteral("(loaded)");
}

QVariantMap SavedInApplicationAction(const HBaseAction& action)
{
    QVariantMap saved;
    action.SaveToDictionary(saved);
    return saved;
}

class ApplicationActionRun : public ExecutorFixture
{
protected:
    void SetUp() override
    {
        ExecutorFixture::SetUp();
        XDesktop::Install(mDesktop);
        mMailPath = MakeProgram(QStringLiteral("mail"));
        mNotesPath = MakeProgram(QStringLiteral("notes"));
        mClockPath = MakeProgram(QStringLiteral("clock"));
        mClockApp = mDesktop->Launch(RunningApp(QStringLiteral("Clock"), mClockPath, QStringLiteral("org.example.Clock")));
        mNotes = mDesktop->Launch(RunningApp(QStringLiteral("Notes"), mNotesPath, QStringLiteral("org.example.Notes")));
        mMail = mDesktop->LaunchInFront(RunningApp(QStringLiteral("Mail"), mMailPath, QStringLiteral("org.example.Mail")));
        XRunningApplicationsList::Start();
        QVExcludedApplications::ResetForTesting();
    }
    void TearDown() override
    {
        ExecutorFixture::TearDown();
        XRunningApplicationsList::Stop();
        XDesktop::Install(nullptr);
        QVPreferences::Set(QVPreferences::kExcludedApplicationsID, QVariant(QVariantList()));
        QVExcludedApplications::ResetForTesting();
    }

    // Runs the action; returns the execution's action result after it (the failure, if any) and
    // the clock time the action took.
    QString Run(std::unique_ptr<HBaseAction> action, double* took = nullptr, int ticks = 30000)
    {
        QString result;
        double started = 0, ended = -1;
        auto before = NewProbe(), after = NewProbe();
        before->onDo = [&] { started = Now(); };
        after->onDo = [&]
        {
            ended = Now();
            result = HExecuteActionListManager::ExecutingActionResult();
        };
        auto list = std::make_shared<HActionList>();
        list->AppendAction(std::make_unique<ScriptedAction>(before, Settings{}));
        list->AppendAction(std::move(action));
        list->AppendAction(std::make_unique<ScriptedAction>(after, Settings{}));
        ExecutorFixture::Run(list);
        // The running list hears of the desktop's changes through the event loop.
        EXPECT_TRUE(TickUntil(
            []
            {
                TestSupport::RunPendingEvents();
                return !HExecuteActionListManager::IsExecuting();
            },
            ticks));
        // A time-out cancels the macro before the probe after the action runs.
        if (took)
            *took = (ended < 0 ? Now() : ended) - started;
        return ended < 0 ? QStringLiteral("(cancelled)") : result;
    }

    std::vector<QString> LogSince(size_t start) const
    {
        std::vector<QString> lines;
        const std::vector<QString> log = mDesktop->EventLog();
        for (size_t i = start; i < log.size(); ++i)
            lines.push_back(log[i].section(QStringLiteral(": "), 1));
        return lines;
    }
    size_t Count(size_t start, const QString& line) const
    {
        const std::vector<QString> lines = LogSince(start);
        return size_t(std::count(lines.begin(), lines.end(), line));
    }
    // Moves the test clock on a tenth of a second at a time, letting the running list hear of
    // the desktop's changes, until `done` holds (at most 30 seconds).
    void AdvanceUntil(const std::function<bool()>& done)
    {
        for (int i = 0; i < 300 && !done(); ++i)
        {
            mClock.Advance(0.1);
            TestSupport::RunPendingEvents();
        }
        XRunningApplicationsList::UpdateNow();
    }
    qint64 Front() const { return XRunningApplicationsList::GetApplication(1)->processIdentifier(); }

    void SetAlwaysVisible(const QStringList& paths)
    {
        XApplicationList list;
        for (const QString& path : paths)
            list.Append(XApplicationIdentifier(path));
        QVPreferences::Set(QVPreferences::kExcludedApplicationsID, QVariant(list.CopyToPropertyList()));
        QVExcludedApplications::ResetForTesting();
    }

    std::shared_ptr<SimulatedDesktop> mDesktop = std::make_shared<SimulatedDesktop>();
    QString mMailPath, mNotesPath, mClockPath;
    qint64 mMail = 0, mNotes = 0, mClockApp = 0;
};

std::unique_ptr<AActivateApplication> Activate(const QString& path, AlreadyActivatedActionType already)
{
    auto action = std::make_unique<AActivateApplication>();
    action->SetApplication(XApplicationIdentifier(path));
    action->SetAlreadyActivated(already);
    return action;
}

TEST(ApplicationActionKeys, ActivateAndLastDefaultToAllWindowsAndLastSavesOnlyWhatDiffers)
{
    const QVariantMap application{{"Name", "Mail"}, {"BundleIdentifier", "org.example.Mail"}};
    const auto activate = Load({{"MacroActionType", "ActivateApplication"}, {"Application", application}});
    EXPECT_TRUE(static_cast<AActivateApplication&>(*activate).GetAllWindows());
    const QVariantMap saved = SavedInApplicationAction(*activate);
    EXPECT_EQ(saved.value("AllWindows"), QVariant(true));
    EXPECT_EQ(saved.value("ReopenWindows"), QVariant(false));
    EXPECT_EQ(saved.value("AlreadyActivatedActionType"), QVariant("Normal"));
    EXPECT_EQ(ApplicationLoadFailure({{"MacroActionType", "ActivateApplication"}}), QStringLiteral("app"));
    EXPECT_EQ(ApplicationLoadFailure({{"MacroActionType", "ApplyModifiersToApplication"}}), QStringLiteral("app"));
    EXPECT_EQ(ApplicationLoadFailure({{"MacroActionType", "HideSpecificApp"}}), QStringLiteral("app"));
    EXPECT_EQ(ApplicationLoadFailure({{"MacroActionType", "ShowSpecificApp"}}), QStringLiteral("app"));

    const auto last = Load({{"MacroActionType", "SwitchToLastApplication"}});
    EXPECT_TRUE(static_cast<ALastApplication&>(*last).GetAllWindows());
    QVariantMap lastSaved = SavedInApplicationAction(*last);
    EXPECT_FALSE(lastSaved.contains("AllWindows"));
    EXPECT_FALSE(lastSaved.contains("ReopenWindows"));
    const auto changed =
        Load({{"MacroActionType", "SwitchToLastApplication"}, {"AllWindows", false}, {"ReopenWindows", true}});
    lastSaved = SavedInApplicationAction(*changed);
    EXPECT_EQ(lastSaved.value("AllWindows"), QVariant(false));
    EXPECT_EQ(lastSaved.value("ReopenWindows"), QVariant(true));
}

TEST(ApplicationActionKeys, QuitKindsReadExactlyAndKindsReportTheirTypeNames)
{
    const struct
    {
        QVariant stored;
        QuitApplicationKind kind;
    } cases[] = {
        {"QuitRelaunch", kQuitKindQuitRelaunch},   {"ForceQuit", kQuitKindForceQuit},
        {"ForceQuitRelaunch", kQuitKindForceQuitRelaunch}, {"quit", kQuitKindQuit},
        {"forcequit", kQuitKindQuit},              {qint64(2), kQuitKindQuit},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored.toString().toStdString());
        const auto action = Load({{"MacroActionType", "QuitSpecificApp"}, {"Action", c.stored}});
        EXPECT_EQ(static_cast<AQuitSpecificApplication&>(*action).GetQuitKind(), c.kind);
    }
    for (const char* type : {"QuitAll", "QuitOthers", "HideAll", "HideOthers", "HideCurrent"})
    {
        const auto action = Load({{"MacroActionType", type}});
        EXPECT_EQ(action->CopyToPropertyList().value("MacroActionType"), QVariant(type));
        EXPECT_EQ(action->Clone()->CopyToPropertyList().value("MacroActionType"), QVariant(type));
        EXPECT_EQ(SavedInApplicationAction(*action).value("HonorExcluded"), QVariant(true));
        EXPECT_EQ(action->HasTimeOut(), QByteArray(type) == "HideCurrent");
    }
}

TEST_F(ApplicationActionRun, ActivateFailsAtOnceForAMissingApplication)
{
    // Named while it was there, then removed.
    auto action = Activate(MakeProgram(QStringLiteral("gone")), kAlreadyActivatedNormal);
    QFile::remove(QDir::homePath() + QStringLiteral("/apps/gone"));
    double took = 0;
    const QString result = Run(std::move(action), &took);
    EXPECT_EQ(result, QStringLiteral("Activate Application cannot find application gone"));
    EXPECT_LT(took, 0.1);
}

TEST_F(ApplicationActionRun, ActivateSwitchesToABackApplicationOnEveryPollUntilTheTimeOut)
{
    mDesktop->SetIgnoresActivation(mNotes);
    const size_t start = mDesktop->EventLog().size();
    double took = 0;
    const QString result = Run(Activate(mNotesPath, kAlreadyActivatedNormal), &took, 60000);
    EXPECT_GE(took, 20);
    EXPECT_LT(took, 21);
    EXPECT_EQ(result, QStringLiteral("(cancelled)"));
    // One request from DoAction, then one per poll: thousands over twenty seconds.
    EXPECT_GT(Count(start, QStringLiteral("ignore activate Notes (%1)").arg(mNotes)), 1000u);
}

TEST_F(ApplicationActionRun, ActivateAlternativesWhenTheApplicationIsInFront)
{
    // Hide: done once another application is active.
    size_t start = mDesktop->EventLog().size();
    EXPECT_EQ(Run(Activate(mMailPath, kAlreadyActivatedHide)), QStringLiteral("OK"));
    EXPECT_EQ(Count(start, QStringLiteral("hide Mail (%1)").arg(mMail)), 1u);

    // Normal on a back application: brought forward, done when active.
    EXPECT_EQ(Run(Activate(mNotesPath, kAlreadyActivatedNormal)), QStringLiteral("OK"));
    EXPECT_EQ(Front(), mNotes);

    // Switch to Last: the application before it comes forward.
    mDesktop->BringToFront(mMail);
    TestSupport::RunPendingEvents();
    XRunningApplicationsList::UpdateNow();
    EXPECT_EQ(Run(Activate(mMailPath, kAlreadyActivatedSwitchToLast)), QStringLiteral("OK"));
    EXPECT_EQ(Front(), mNotes);

    // Quit: done when it is no longer active.
    start = mDesktop->EventLog().size();
    EXPECT_EQ(Run(Activate(mNotesPath, kAlreadyActivatedQuit)), QStringLiteral("OK"));
    EXPECT_EQ(Count(start, QStringLiteral("quit Notes (%1)").arg(mNotes)), 1u);
}

TEST_F(ApplicationActionRun, ApplyModifiersChoosesByGlyphsOrOpensAnExistingFile)
{
    const QString document = MakeProgram(QStringLiteral("letter.txt"));
    const struct
    {
        QString modifiers;
        ApplyModifiersToApplicationResult result;
        QString line; // expected in the desktop's log
    } cases[] = {
        {QStringLiteral(""), kApplyModifiersActivate, QStringLiteral("activate Notes (%1) all windows").arg(mNotes)},
        {QStringLiteral("⇧"), kApplyModifiersActivateWithoutNew,
         QStringLiteral("activate Notes (%1) all windows").arg(mNotes)},
        // A path that names nothing is read as glyphs, so as none.
        {QDir::homePath() + QStringLiteral("/nothing-here"), kApplyModifiersActivate,
         QStringLiteral("activate Notes (%1) all windows").arg(mNotes)},
        {document, kApplyModifiersActivate, QStringLiteral("open %1 with notes").arg(document)},
        // No information window and (here) no folder handler to wait for: done at once.
        {QStringLiteral("⌥⌘"), kApplyModifiersGetInfo, QString()},
        {QStringLiteral("⌘"), kApplyModifiersReveal, QString()},
        {QStringLiteral("⌃⇧⌘"), kApplyModifiersQuit, QStringLiteral("quit Notes (%1)").arg(mNotes)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.modifiers.toStdString());
        if (!XApplicationIdentifier(mNotesPath).IsRunning())
            mNotes = mDesktop->Launch(RunningApp(QStringLiteral("Notes"), mNotesPath, QStringLiteral("org.example.Notes")));
        mDesktop->BringToFront(mMail);
        TestSupport::RunPendingEvents();
        XRunningApplicationsList::UpdateNow();
        auto action = std::make_unique<AApplyModifiersToApplication>();
        action->SetApplication(XApplicationIdentifier(mNotesPath));
        action->SetModifiers(c.modifiers);
        auto* raw = action.get();
        const size_t start = mDesktop->EventLog().size();
        // The action is cloned to run; its result is checked on a copy run by hand.
        EXPECT_EQ(raw->DoAction(), 0);
        EXPECT_EQ(raw->GetResult(), c.result);
        TestSupport::RunPendingEvents();
        XRunningApplicationsList::UpdateNow();
        EXPECT_TRUE(raw->IsActionCompleted());
        if (c.line.isEmpty())
            EXPECT_EQ(LogSince(start), std::vector<QString>{});
        else
            EXPECT_EQ(Count(start, c.line), 1u);
    }
    auto missing = std::make_unique<AApplyModifiersToApplication>();
    missing->SetApplication(XApplicationIdentifier(MakeProgram(QStringLiteral("gone"))));
    QFile::remove(QDir::homePath() + QStringLiteral("/apps/gone"));
    EXPECT_EQ(Run(std::move(missing)), QStringLiteral("Apply Modifiers to Application cannot find application gone"));
}

TEST_F(ApplicationActionRun, BulkQuitAndHideSpareTheFrontOrTheAlwaysVisible)
{
    const struct
    {
        const char* type;
        bool honorExcluded;
        bool clockAlwaysVisible;
        bool frontAlwaysVisible;
        std::vector<QString> expected;
    } cases[] = {
        {"QuitOthers", true, false, false, {"quit Notes", "quit Clock"}},
        // The front application is not listed, so nothing is spared.
        {"QuitOthers", true, false, true, {"quit Notes", "quit Clock"}},
        {"QuitAll", true, true, false, {"quit Mail", "quit Notes"}},
        {"HideAll", true, true, false, {"hide Mail", "hide Notes"}},
        {"HideAll", false, true, false, {"hide Mail", "hide Notes", "hide Clock"}},
        {"HideOthers", true, false, false, {"hide Notes", "hide Clock"}},
        // Last: with nothing left running, the running list keeps its last consistent view.
        {"QuitAll", false, true, false, {"quit Mail", "quit Notes", "quit Clock"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(QVFormat("%@ honor %d", c.type, int(c.honorExcluded)).toStdString());
        TestSupport::RunPendingEvents();
        XRunningApplicationsList::UpdateNow();
        for (auto [pid, name, path] : {std::tuple{&mClockApp, "Clock", mClockPath}, {&mNotes, "Notes", mNotesPath},
                                       {&mMail, "Mail", mMailPath}})
        {
            if (!XApplicationIdentifier(path).IsRunning())
                *pid = mDesktop->Launch(RunningApp(QString::fromLatin1(name), path));
            ASSERT_TRUE(mDesktop->SetApplicationHidden(*pid, false).ok());
        }
        mDesktop->BringToFront(mNotes);
        mDesktop->BringToFront(mMail);
        TestSupport::RunPendingEvents();
        XRunningApplicationsList::UpdateNow();
        QStringList visible;
        if (c.clockAlwaysVisible)
            visible << mClockPath;
        if (c.frontAlwaysVisible)
            visible << mMailPath;
        SetAlwaysVisible(visible);
        const size_t start = mDesktop->EventLog().size();
        EXPECT_EQ(Run(Load({{"MacroActionType", c.type}, {"HonorExcluded", c.honorExcluded}})), QStringLiteral("OK"));
        std::vector<QString> done;
        for (const QString& line : LogSince(start))
            if (line.startsWith(QLatin1String("quit ")) || line.startsWith(QLatin1String("hide ")))
                done.push_back(line.section(u' ', 0, 1));
        std::vector<QString> expected = c.expected;
        // The order among the others is the list's order of use, which is not the point here.
        std::sort(done.begin(), done.end());
        std::sort(expected.begin(), expected.end());
        const std::vector<QString> lines = LogSince(start);
        EXPECT_EQ(done, expected) << "log: " << QStringList(lines.begin(), lines.end()).join(u'|').toStdString();
    }
}

// Hide All brings the folder handler forward only while it runs: hiding never launches it.
TEST_F(ApplicationActionRun, HideAllShowsTheRunningFolderHandlerAndNeverLaunchesIt)
{
    if (QStandardPaths::findExecutable(OutsideProgram("gio")).isEmpty())
        GTEST_SKIP() << "gio is not installed (scripts/setup.sh installs libglib2.0-bin)";
    const QString applications = Platform::DataHomeFolder() + QStringLiteral("/applications");
    QDir().mkpath(applications);
    const QString entry = applications + QStringLiteral("/qvtestfolders.desktop");
    TestSupport::WriteFile(entry, "[Desktop Entry]\nType=Application\nName=Folders\nExec=true %U\n");
    TestSupport::WriteFile(Platform::ConfigHomeFolder() + QStringLiteral("/mimeapps.list"),
                           "[Default Applications]\ninode/directory=qvtestfolders.desktop\n");
    EXPECT_EQ(XApplicationIdentifier::FinderDefaultApplication().GetBundleIdentifier(), QStringLiteral("qvtestfolders"));

    size_t start = mDesktop->EventLog().size();
    EXPECT_EQ(Run(Load({{"MacroActionType", "HideAll"}})), QStringLiteral("OK"));
    for (const QString& line : LogSince(start))
        EXPECT_FALSE(line.startsWith(QLatin1String("launch"))) << line.toStdString();
    EXPECT_EQ(Count(start, QStringLiteral("hide Mail (%1)").arg(mMail)), 1u);

    const qint64 folders = mDesktop->Launch(RunningApp(QStringLiteral("Folders"), entry, QStringLiteral("qvtestfolders")));
    ASSERT_TRUE(mDesktop->SetApplicationHidden(mMail, false).ok());
    mDesktop->BringToFront(mMail);
    TestSupport::RunPendingEvents();
    XRunningApplicationsList::UpdateNow();
    start = mDesktop->EventLog().size();
    EXPECT_EQ(Run(Load({{"MacroActionType", "HideAll"}})), QStringLiteral("OK"));
    EXPECT_EQ(Count(start, QStringLiteral("activate Folders (%1) all windows").arg(folders)), 1u);
    EXPECT_EQ(Count(start, QStringLiteral("hide Mail (%1)").arg(mMail)), 1u);
    EXPECT_EQ(Count(start, QStringLiteral("hide Folders (%1)").arg(folders)), 0u);
    EXPECT_EQ(Front(), folders);
    // The other tests of this program share the folders: they have no folder handler.
    QFile::remove(Platform::ConfigHomeFolder() + QStringLiteral("/mimeapps.list"));
}

TEST_F(ApplicationActionRun, HideCurrentWaitsForAnotherFrontApplication)
{
    double took = 0;
    EXPECT_EQ(Run(Load({{"MacroActionType", "HideCurrent"}}), &took), QStringLiteral("OK"));
    EXPECT_LT(took, 0.1);
    EXPECT_NE(Front(), mMail);
    EXPECT_TRUE(XApplicationIdentifier(mMailPath).GetRunningApplication()->isHidden());
}

std::unique_ptr<AQuitSpecificApplication> QuitChosenApplication(const QString& path, QuitApplicationKind kind)
{
    auto action = std::make_unique<AQuitSpecificApplication>();
    ApplicationTarget target;
    target.SetKind(kApplicationTargetSpecific);
    target.SetTargetApplication(XApplicationIdentifier(path));
    action->SetTarget(target);
    action->SetQuitKind(kind);
    return action;
}

// The relaunch reports on the bus, counted by the watch UUID each carries: reports of runs
// that are not the test's own (an earlier test's relaunch finishing late, another process on
// the same bus) must not count.
class RelaunchReports
{
public:
    RelaunchReports()
        : mObserver(BlockNotificationObserver::blockNotificationObserver(
              QStringLiteral("QV_DeferredRelaunchResult"),
              BlockNotificationObserver::BlockWithInfo(
                  [this](const std::optional<QVariantMap>& userInfo)
                  {
                      if (userInfo)
                          mUUIDs << PlistString(userInfo->value(QStringLiteral("UUID"))).value_or(QString());
                  })))
    {
    }
    // The observer's block holds this object's address.
    RelaunchReports(const RelaunchReports&) = delete;
    RelaunchReports& operator=(const RelaunchReports&) = delete;
    // How many reports carried the UUID of `action`'s run.
    qsizetype Of(const AQuitSpecificApplication& action) const
    {
        EXPECT_FALSE(action.GetRelaunchWatchUUID().isEmpty()) << "the action has not started a relaunch";
        return Carrying(action.GetRelaunchWatchUUID());
    }
    qsizetype Carrying(const QString& uuid) const { return mUUIDs.count(uuid); }

private:
    QStringList mUUIDs;
    std::shared_ptr<BlockNotificationObserver> mObserver;
};

// The relaunch report travels as a notification, so these drive the actions by hand: the test
// clock runs the relaunch wait, the main loop carries the report.
TEST_F(ApplicationActionRun, QuitRelaunchCompletesOnItsOwnReportOnly)
{
    QV_REQUIRE_PRIVATE_BUS();
    RelaunchReports reports;
    // Clock will not quit: its relaunch waits the whole 20 seconds.
    mDesktop->SetIgnoresQuitRequests(mClockApp);
    auto stubborn = QuitChosenApplication(mClockPath, kQuitKindQuitRelaunch);
    auto notes = QuitChosenApplication(mNotesPath, kQuitKindQuitRelaunch);
    const size_t start = mDesktop->EventLog().size();
    EXPECT_EQ(stubborn->DoAction(), 6);
    EXPECT_EQ(notes->DoAction(), 6);
    ASSERT_NE(stubborn->GetRelaunchWatchUUID(), notes->GetRelaunchWatchUUID());
    EXPECT_EQ(Count(start, QStringLiteral("quit Notes (%1)").arg(mNotes)), 1u);
    // The report of another run's relaunch counts as neither's and finishes neither wait (Clock
    // has not quit, so only its report is missing).
    const QString otherRun = QVUUIDString();
    XNotificationCenter::PostNotification(QStringLiteral("QV_DeferredRelaunchResult"),
                                          QVariantMap{{QStringLiteral("UUID"), otherRun}});
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return reports.Carrying(otherRun) == 1; }, 10));
    EXPECT_EQ(reports.Of(*notes), 0);
    EXPECT_EQ(reports.Of(*stubborn), 0);
    EXPECT_FALSE(stubborn->IsActionCompleted());
    EXPECT_FALSE(notes->IsActionCompleted());
    // The wait sees Notes leave the running list, launches it and reports.
    const auto launched = [&](const char* name)
    {
        const std::vector<QString> lines = LogSince(start);
        return std::any_of(lines.begin(), lines.end(),
                           [&](const QString& line) { return line.startsWith(QLatin1String(name)); });
    };
    AdvanceUntil([&] { return launched("launch notes"); });
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return reports.Of(*notes) == 1; }, 10));
    TestSupport::RunPendingEvents();
    XRunningApplicationsList::UpdateNow();
    EXPECT_TRUE(notes->IsActionCompleted());
    EXPECT_TRUE(XApplicationIdentifier(mNotesPath).IsRunning());
    // Notes' report does not finish Clock's wait.
    EXPECT_EQ(reports.Of(*stubborn), 0);
    EXPECT_FALSE(stubborn->IsActionCompleted());

    // After 20 seconds Clock is launched anyway (the running one stays) and reported.
    const double waited = Now();
    AdvanceUntil([&] { return Now() - waited > 20; });
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return reports.Of(*stubborn) == 1; }, 10));
    XRunningApplicationsList::UpdateNow();
    EXPECT_TRUE(stubborn->IsActionCompleted());
    // Each run reported once.
    EXPECT_EQ(reports.Of(*notes), 1);
    EXPECT_EQ(Count(start, QStringLiteral("ignore quit Clock (%1)").arg(mClockApp)), 1u);
}

TEST_F(ApplicationActionRun, QuitRelaunchOfAStoppedApplicationWaitsForTheTimeOut)
{
    // Nothing to quit: no relaunch, no report; the executor's time-out ends it.
    double took = 0;
    const QString result =
        Run(QuitChosenApplication(MakeProgram(QStringLiteral("stopped")), kQuitKindForceQuitRelaunch), &took, 60000);
    EXPECT_FALSE(result.isEmpty());
    EXPECT_GE(took, 20);
    EXPECT_LT(took, 20.5);
    // A plain quit of it completes at once; a missing one fails.
    EXPECT_EQ(Run(QuitChosenApplication(MakeProgram(QStringLiteral("stopped")), kQuitKindQuit), &took), QStringLiteral("OK"));
    EXPECT_LT(took, 0.1);
    auto gone = QuitChosenApplication(MakeProgram(QStringLiteral("gone")), kQuitKindForceQuit);
    QFile::remove(QDir::homePath() + QStringLiteral("/apps/gone"));
    EXPECT_EQ(Run(std::move(gone)), QStringLiteral("Quit application failed to find application"));
}

// A desktop whose one application is a real process. Terminating it and asking whether it still
// runs are the platform's own answers, as on X11 once the application's windows have gone.
class OneProcessDesktop final : public XDesktop
{
public:
    explicit OneProcessDesktop(DesktopApplication application) : mApplication(std::move(application)) {}
    QString Name() const override { return QStringLiteral("one process"); }
    QVResult<std::vector<DesktopApplication>> RunningApplications() override
    {
        return std::vector<DesktopApplication>{mApplication};
    }

private:
    DesktopApplication mApplication;
};

// Whether the process has exited and waits for its parent to collect it.
bool IsZombie(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close > 0 && line.mid(close + 2, 1) == "Z";
}

// An application whose parent collects it late (or never) has still quit when its process has
// exited: the wait ends then, not at the time-out.
TEST_F(ApplicationActionRun, ForceQuitEndsWhenTheProcessExitsThoughItsParentHasNotCollectedIt)
{
    // The shell starts the application, then becomes a program that never collects it.
    QProcess parent;
    parent.start(QStringLiteral("sh"),
                 {QStringLiteral("-c"), QStringLiteral("sleep 600 & echo $!; exec sleep 600")});
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return parent.canReadLine(); }, 10));
    const qint64 pid = parent.readLine().trimmed().toLongLong();
    ASSERT_GT(pid, 1);
    const QString path = MakeProgram(QStringLiteral("sleeper"));
    DesktopApplication sleeper = RunningApp(QStringLiteral("Sleeper"), path);
    sleeper.processIdentifier = pid;
    XDesktop::Install(std::make_shared<OneProcessDesktop>(sleeper));
    XRunningApplicationsList::UpdateNow();

    auto action = QuitChosenApplication(path, kQuitKindForceQuit);
    EXPECT_EQ(action->DoAction(), 6);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return IsZombie(pid); }, 10));
    EXPECT_TRUE(action->IsActionCompleted());

    // Still listed after it exited: the executor finds it ended on its first look.
    double took = -1;
    EXPECT_EQ(Run(QuitChosenApplication(path, kQuitKindForceQuit), &took), QStringLiteral("OK"));
    EXPECT_LT(took, 0.1);

    parent.kill();
    parent.waitForFinished();
}

TEST_F(ApplicationActionRun, ARelaunchReportAfterAnAbortChangesNothing)
{
    QV_REQUIRE_PRIVATE_BUS();
    RelaunchReports reports;
    auto action = QuitChosenApplication(mNotesPath, kQuitKindForceQuitRelaunch);
    const size_t pendingBefore = ThreadFinished::PendingCount();
    action->DoAction();
    EXPECT_EQ(ThreadFinished::PendingCount(), pendingBefore + 1);
    action->ActionAborted();
    EXPECT_EQ(ThreadFinished::PendingCount(), pendingBefore);
    // The relaunch goes on and is reported; nobody waits for it any more.
    const size_t start = mDesktop->EventLog().size();
    AdvanceUntil(
        [&]
        {
            const std::vector<QString> lines = LogSince(start);
            return std::any_of(lines.begin(), lines.end(),
                               [](const QString& line) { return line.startsWith(QLatin1String("launch notes")); });
        });
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return reports.Of(*action) == 1; }, 10));
    EXPECT_EQ(ThreadFinished::PendingCount(), pendingBefore);
    XRunningApplicationsList::UpdateNow();
    EXPECT_TRUE(XApplicationIdentifier(mNotesPath).IsRunning());
}

TEST_F(ApplicationActionRun, SwitcherListMarksOnlyRunningEntriesAndQuitClearsOtherMarks)
{
    XApplicationList included;
    const QString extraPath = MakeProgram(QStringLiteral("extra"));
    included.Append(XApplicationIdentifier(extraPath));
    // Running: listed once, as running.
    included.Append(XApplicationIdentifier(*XApplicationIdentifier(mNotesPath).GetRunningApplication()));
    PSSwitcherApplicationList list(kPSApplicationSortAlphabetical, &included, nullptr);
    ASSERT_EQ(list.Count(), 4u);
    EXPECT_EQ(list.At(0).identifier.GetName(), QStringLiteral("Clock"));
    // Not running, in name order among the running ones.
    EXPECT_EQ(list.At(1).identifier.GetPath(), extraPath);
    EXPECT_FALSE(list.At(1).running);
    EXPECT_EQ(list.FrontIndex(), std::optional<long>(2)); // Mail
    list.SetQuitApp(-1, true);
    list.SetQuitApp(1, true);
    list.SetHiddenApp(1, true);
    list.SetForceQuitApp(0, true);
    list.SetLaunchApp(0, true);
    list.SetQuitApp(0, true); // clears force quit and launch
    list.SetHiddenApp(3, true);
    const size_t start = mDesktop->EventLog().size();
    list.SendMessagesToApps();
    EXPECT_EQ(LogSince(start), (std::vector<QString>{QStringLiteral("quit Clock (%1)").arg(mClockApp),
                                                     QStringLiteral("hide Notes (%1)").arg(mNotes)}));
}

} // namespace ApplicationActionTests
