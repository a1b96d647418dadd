// The editor's control of the engine at launch: which running engines stay, which are quit (and
// how long that may take), all on the test clock, against real processes whose program file is
// named quavrel-engine, in this test's own session.
#include <gtest/gtest.h>

#include <csignal>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "App/QVEngineControl.h"
#include "Defines/QVPreferences.h"
#include "LogTestSupport.h"
#include "MFramework/ApplicationURLs.h"
#include "MFramework/QVAppDetails.h"
#include "Platform/Platform.h"
#include "Platform/Processes.h"
#include "TestSupport.h"

namespace
{

// A program named quavrel-engine in `folder`: a copy of the shell, so that /proc names it so.
QString MakeFakeEngine(const QString& folder)
{
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/quavrel-engine");
    QFile::remove(path);
    EXPECT_TRUE(QFile::copy(QStringLiteral("/bin/bash"), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

struct FakeEngineRun
{
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    qint64 Pid() const { return process->processId(); }
};

// Runs the fake engine until its standard input closes; `ignoreTerm` makes it deaf to SIGTERM.
FakeEngineRun StartFakeEngine(const QString& program, bool ignoreTerm)
{
    FakeEngineRun run;
    run.process->start(program, {QStringLiteral("-c"), ignoreTerm ? QStringLiteral("trap '' TERM; echo ready; read -t 60")
                                                                  : QStringLiteral("echo ready; read -t 60")});
    EXPECT_TRUE(run.process->waitForStarted(10000));
    // "ready" comes once the shell has set its trap and waits.
    while (!run.process->canReadLine() && run.process->waitForReadyRead(10000))
    {
    }
    EXPECT_EQ(run.process->readLine().trimmed(), QByteArray("ready"));
    return run;
}

bool Ended(const FakeEngineRun& run)
{
    return !Platform::ProcessIsAlive(run.Pid(), Platform::ProcessOwner::ThisUser);
}

class EngineControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QV_REQUIRE_PRIVATE_BUS();
        Platform::SetProcessRole(Platform::ProcessRole::Editor);
        mRoot = TestSupport::TestRoot() + QStringLiteral("/engine-control");
        mOwn = MakeFakeEngine(mRoot + QStringLiteral("/bin"));
        mOther = MakeFakeEngine(mRoot + QStringLiteral("/elsewhere"));
        ApplicationURLs::SetEditorsEnginePathForTesting(mOwn);
        QVPreferences::Remove(QVPreferences::kLeaveEngineAloneID);
        QDir().mkpath(QVAppDetails::FolderPath());
    }
    void TearDown() override
    {
        for (FakeEngineRun& run : mRuns)
            if (run.process->state() != QProcess::NotRunning)
            {
                run.process->kill();
                run.process->waitForFinished(10000);
            }
        mRuns.clear();
        ApplicationURLs::SetEditorsEnginePathForTesting(QString());
        QVPreferences::Remove(QVPreferences::kLeaveEngineAloneID);
        QDir(QVAppDetails::FolderPath()).removeRecursively();
        Platform::SetProcessRole(Platform::ProcessRole::Engine);
    }

    FakeEngineRun& Start(const QString& program, bool ignoreTerm = false)
    {
        mRuns.push_back(StartFakeEngine(program, ignoreTerm));
        return mRuns.back();
    }
    // The record a running engine exports at its start.
    static void Export(const FakeEngineRun& run, const QVAppDetails::OpaqueAppDetails& details)
    {
        ASSERT_TRUE(TestSupport::WriteFile(QVAppDetails::FolderPath() + u'/' + QString::number(run.Pid()),
                                           QVAppDetails::Encode(details)));
    }

    TestSupport::ScopedTestClock mClock;
    QString mRoot;
    QString mOwn;
    QString mOther;
    std::vector<FakeEngineRun> mRuns;
};

TEST_F(EngineControlTest, OnlyTheEditorsOwnUnchangedEngineStays)
{
    struct Case
    {
        const char* name;
        bool own;           // runs the engine beside the editor (else one elsewhere)
        int record;         // 0: the same record, 1: a changed size, 2: none, 3: not 16 bytes
        bool force;
        bool leaveAlone;
        bool staysRunning;  // KillEngines' answer, and the process survives
    };
    const Case cases[] = {
        {"own, unchanged", true, 0, false, false, true},
        {"own, rebuilt since it started", true, 1, false, false, false},
        {"own, no record", true, 2, false, false, false},
        {"own, damaged record", true, 3, false, false, false},
        {"another path", false, 0, false, false, false},
        {"own, unchanged, forced (all four modifiers)", true, 0, true, false, false},
        {"LeaveEngineAlone", false, 0, false, true, true},
        {"LeaveEngineAlone, forced", true, 0, true, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FakeEngineRun& run = Start(c.own ? mOwn : mOther);
        QVAppDetails::OpaqueAppDetails details = QVAppDetails::ReadProgram(mOwn);
        ASSERT_GT(details.size, 0);
        if (c.record == 1)
            details.size += 1;
        if (c.record != 2)
            Export(run, details);
        if (c.record == 3)
            TestSupport::WriteFile(QVAppDetails::FolderPath() + u'/' + QString::number(run.Pid()), "short");
        if (c.leaveAlone)
            QVPreferences::SetBoolean(QVPreferences::kLeaveEngineAloneID, true);

        EXPECT_EQ(QVEngineControl::KillEngines(c.force), c.staysRunning);
        run.process->waitForFinished(c.staysRunning ? 0 : 10000);
        EXPECT_EQ(!Ended(run), c.staysRunning);
        TearDown();
        SetUp();
    }
}

TEST_F(EngineControlTest, AnEngineDeafToTermIsKilledAfterTwoThousandPolls)
{
    FakeEngineRun& deaf = Start(mOther, true);
    const double before = mClock->EventTime();
    EXPECT_FALSE(QVEngineControl::KillEngines(false));
    deaf.process->waitForFinished(10000);
    EXPECT_TRUE(Ended(deaf));
    EXPECT_EQ(deaf.process->exitStatus(), QProcess::CrashExit);
    EXPECT_NEAR(mClock->EventTime() - before, 2.0, 1e-6);
    EXPECT_TRUE(TestSupport::LogLines().filter(QStringLiteral("Waited 2.001000 seconds for engine to quit")).size() == 1);
}

TEST_F(EngineControlTest, EnginesOfAnotherSessionAreNotTheEditorsToQuit)
{
    FakeEngineRun& foreign = Start(mOther);
    // The same program started on another bus address is another session's engine.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/other"));
    foreign.process->kill();
    foreign.process->waitForFinished(10000);
    foreign.process->setProcessEnvironment(environment);
    foreign.process->start(mOther, {QStringLiteral("-c"), QStringLiteral("read -t 60")});
    ASSERT_TRUE(foreign.process->waitForStarted(10000));
    ASSERT_TRUE(TestSupport::RunMainLoopUntil(
        [&] { return QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(foreign.Pid())) == mOther; }, 10));
    EXPECT_TRUE(QVEngineControl::RunningEngines().empty());
    EXPECT_FALSE(QVEngineControl::KillEngines(true));
    EXPECT_FALSE(Ended(foreign));
}

TEST(EngineControlRules, FourModifiersAndMovedPrograms)
{
    EXPECT_TRUE(QVEngineControl::AllFourModifiersHeld(0x1E0000));
    EXPECT_TRUE(QVEngineControl::AllFourModifiersHeld(0x1F0000)); // caps lock too
    for (const uint64_t three : {0x0E0000ull, 0x1C0000ull, 0x1A0000ull, 0x160000ull})
        EXPECT_FALSE(QVEngineControl::AllFourModifiersHeld(three)) << std::hex << three;
    EXPECT_TRUE(QVEngineControl::ProgramPathMoved(QString()));
    EXPECT_TRUE(QVEngineControl::ProgramPathMoved(QStringLiteral("/bin/bash (deleted)")));
    EXPECT_TRUE(QVEngineControl::ProgramPathMoved(QStringLiteral("/nonexistent/quavrel-editor")));
    EXPECT_FALSE(QVEngineControl::ProgramPathMoved(QStringLiteral("/bin/bash")));
}

} // namespace
