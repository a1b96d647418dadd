// quavrel against the real engine, both started as a user starts them: the engine on its X
// desktop and the test's private bus, on a macro file another program wrote, and quavrel typed
// into a shell.
#include <QFileInfo>
#include <QProcess>

#include "LogTestSupport.h"
#include "OutsidePrograms.h"
#include "PrivateXServer.h"
#include "StartEngine.h"
#include "TestSupport.h"
#include "QVBuiltPaths.h"

namespace
{
using TestSupport::RunMainLoopUntil;

struct ShellRun
{
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// Runs `command` in a shell that finds quavrel on its PATH.
ShellRun Shell(const QString& command)
{
    QProcess shell;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"), QFileInfo(QString::fromUtf8(QV_COMMAND_PROGRAM)).path() +
                                                   QLatin1Char(':') + environment.value(QStringLiteral("PATH")));
    shell.setProcessEnvironment(environment);
    shell.start(TestSupport::OutsideProgram("/bin/sh"), {QStringLiteral("-c"), command});
    ShellRun run;
    if (!shell.waitForStarted(10000))
        return run;
    shell.closeWriteChannel();
    if (!RunMainLoopUntil([&] { return shell.state() == QProcess::NotRunning; }, 30))
    {
        shell.kill();
        shell.waitForFinished();
        return run;
    }
    run.status = shell.exitStatus() == QProcess::NormalExit ? shell.exitCode() : -1;
    run.out = shell.readAllStandardOutput();
    run.err = shell.readAllStandardError();
    return run;
}

bool LogContains(const QString& text, qsizetype from)
{
    const QStringList lines = TestSupport::LogLines().mid(from);
    return std::any_of(lines.cbegin(), lines.cend(), [&](const QString& line) { return line.contains(text); });
}

class CommandWithEngine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QV_REQUIRE_PRIVATE_BUS();
        QV_PRIVATE_X_SERVER(display, true);
        const QString file = TestSupport::TestRoot() + QStringLiteral("/Command Macros.plist");
        QProcess writer;
        writer.start(TestSupport::OutsideProgram("python3"),
                     {TestSupport::Fixture(QStringLiteral("Command/write-macro-file.py")), file});
        ASSERT_TRUE(writer.waitForFinished(30000));
        ASSERT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();
        mLogStart = TestSupport::LogLines().size();
        ASSERT_TRUE(TestSupport::StartEngineOnX11(mEngine, {.path = file},
                                                  QStringLiteral("HExecuteActionListEntry CommandRequest")));
        ASSERT_TRUE(mEngine.WaitUntilLaunched());
    }
    void TearDown() override
    {
        if (mEngine.Process().state() != QProcess::NotRunning)
        {
            EXPECT_TRUE(mEngine.Quit());
        }
    }

    TestSupport::EngineOnX11 mEngine;
    qsizetype mLogStart = 0;
};

struct UserCase
{
    const char* command;
    int status;
    QByteArray out;
    QByteArray err;
};

TEST_F(CommandWithEngine, MacrosRunAndTheirResultsArePrinted)
{
    const UserCase cases[] = {
        {"quavrel -p hello Echo", 0, "hello", ""},
        {"echo hi | quavrel -p - Echo", 0, "hi\n", ""},
        {"printf '\\351t\\351' | quavrel -p - Echo", 0, "\xc3\xa9t\xc3\xa9", ""},
        // An argument decodes as standard input does: bytes that are not UTF-8 are Latin-1.
        {"quavrel -p \"$(printf '\\351t\\351')\" Echo", 0, "\xc3\xa9t\xc3\xa9", ""},
        {"quavrel Echo", 0, "", ""},
        {"quavrel -p 'ignored' Quiet", 0, "", ""},
        {"quavrel 5A1E0C00-0000-4000-8000-000000000001 -p 'by UID'", 0, "by UID", ""},
        {"quavrel Twin", 8, "", "Response error: Found 2 macros with a matching name\n"},
        {"quavrel Nobody", 8, "",
         "Response error: Found no macros with a matching name (macros must be enabled, and in macro groups that are "
         "enabled and currently active)\n"},
        {"quavrel -p v '<dict><key>MacroActionType</key><string>Return</string><key>Text</key>"
         "<string>from XML with %TriggerValue%</string></dict>'",
         0, "from XML with v", ""},
        {"quavrel '<dict><key>MacroActionType</key>'", 8, "", "Response error: Could not parse XML\n"},
        {"quavrel -e Nothing", 8, "", "Response error: Found no macros or macro groups with a matching name\n"},
        {"quavrel -e Twin", 8, "", "Response error: Found 2 macros or macro groups with a matching name\n"},
        {"quavrel -v -p x Echo", 0, "x",
         "Verbose Mode\nPerform: trigger macro `Echo` and  wait for result\nPass value from command line: `x`\n"
         "Quavrel Engine received request\nOutput result to stdout: `x`\nMacro finished executing\n"},
        {"quavrel -p long Echo | head -c1", 0, "l", ""},
    };
    for (const UserCase& c : cases)
    {
        SCOPED_TRACE(c.command);
        const ShellRun run = Shell(QString::fromUtf8(c.command));
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
    }
    EXPECT_TRUE(LogContains(QStringLiteral("Quiet ran with ignored"), mLogStart));
}

TEST_F(CommandWithEngine, AnAsynchronousRequestReturnsWhileTheMacroRuns)
{
    const ShellRun run = Shell(QStringLiteral("quavrel -a Slow"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(LogContains(QStringLiteral("create from macro Slow"), mLogStart));
    EXPECT_FALSE(LogContains(QStringLiteral("Slow has finished"), mLogStart)) << "quavrel waited for the macro";
    EXPECT_TRUE(RunMainLoopUntil([&] { return LogContains(QStringLiteral("Slow has finished"), mLogStart); }, 20));
}

TEST_F(CommandWithEngine, AnEditRequestIsAcceptedWithoutAnEditor)
{
    const ShellRun run = Shell(QStringLiteral("quavrel -e Tools"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    // The engine asks the editor, which is not there.
    EXPECT_TRUE(RunMainLoopUntil([&] { return LogContains(QStringLiteral("The editor is not available"), mLogStart); },
                                 20));
}
} // namespace
