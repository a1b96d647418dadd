// The script process runners: standard input, the QVINFO_ and QVPARAM_ variables, a program
// that cannot start, the command lines a script holder gives the shell, and the blocking runner.
#include <algorithm>
#include <thread>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "Actions/Sources/AsyncNSTask.h"
#include "OutsidePrograms.h"
#include "Platform/EngineEnvironment.h"
#include "Platform/Platform.h"
#include "Actions/Sources/KeepNSTaskRunning.h"
#include "Actions/Sources/SyncNSTask.h"
#include "Actions/Sources/TempScriptHolder.h"
#include "Defines/QVVariables.h"
#include "FreshVariableStoreTest.h"
#include "LogTestSupport.h"
#include "TestSupport.h"

using TestSupport::OutsideProgram;

namespace
{
struct Receiver : AsyncNSTaskInterface
{
    void FinishedWithData(AsyncNSTask& task, const QByteArray& out, const QByteArray& err) override
    {
        ++reports;
        status = task.TerminationStatus();
        output = out;
        error = err;
    }
    int reports = 0;
    int status = -2;
    QByteArray output;
    QByteArray error;
};

// Runs `script` with /bin/sh and waits for the report.
Receiver RunShell(const QString& script, const QByteArray& input = {}, const QVariantMap& executing = {},
                  const QVariantMap& execution = {})
{
    Receiver receiver;
    AsyncNSTask task(&receiver);
    task.SetExecutionParameters(execution);
    task.Launch(OutsideProgram("/bin/sh"), {QStringLiteral("-c"), script}, input, executing);
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return receiver.reports > 0; }, 20));
    return receiver;
}
} // namespace

class AsyncNSTaskRunner : public FreshVariableStoreTest
{
protected:
    // As in the engine: a script that ends before reading its input must not end this process.
    void SetUp() override
    {
        FreshVariableStoreTest::SetUp();
        Platform::InstallBrokenPipeHandler();
    }
};

TEST_F(AsyncNSTaskRunner, StandardInputReachesTheScriptWhateverItsSize)
{
    // Far more than a pipe holds, so the rest must follow as the script reads.
    QByteArray big;
    for (int i = 0; i < 200000; ++i)
        big += "line " + QByteArray::number(i) + '\n';
    const Receiver all = RunShell(QStringLiteral("wc -c"), big);
    EXPECT_EQ(all.status, 0);
    EXPECT_EQ(all.output.trimmed(), QByteArray::number(big.size()));

    // A script that reads nothing still ends, and one without input sees an empty stream.
    const Receiver unread = RunShell(QStringLiteral("exit 4"), big);
    EXPECT_EQ(unread.status, 4);
    const Receiver none = RunShell(QStringLiteral("wc -c"));
    EXPECT_EQ(none.output.trimmed(), QByteArray("0"));
}

TEST_F(AsyncNSTaskRunner, ParametersAreExportedAndInheritedOnesDropped)
{
    qputenv("QVINFO_Stale", "old");
    qputenv("QVPARAM_Stale", "old");
    const Receiver run = RunShell(QStringLiteral("env"), {},
                                  {{QStringLiteral("MacroName"), QStringLiteral("My Macro")},
                                   {QStringLiteral("TriggerValue"), QStringLiteral("x=y")}},
                                  {{QStringLiteral("Some Key"), QStringLiteral("v 1")}});
    qunsetenv("QVINFO_Stale");
    qunsetenv("QVPARAM_Stale");
    const QList<QByteArray> lines = run.output.split('\n');
    EXPECT_TRUE(lines.contains("QVINFO_MacroName=My Macro"));
    EXPECT_TRUE(lines.contains("QVINFO_TriggerValue=x=y"));
    EXPECT_TRUE(lines.contains("QVPARAM_Some_Key=v 1"));
    EXPECT_TRUE(lines.contains("QVINSTANCE=" + VariableInstanceInformation().Export().toUtf8()));
    EXPECT_FALSE(run.output.contains("_Stale"));
}

TEST_F(AsyncNSTaskRunner, TheProcessGetsTheEngineEnvironmentWithVariablesOverIt)
{
    const VariableInstanceInformation global;
    const QString tools = TestSupport::TestRoot() + QStringLiteral("/tools");
    ASSERT_TRUE(QDir().mkpath(tools));
    ASSERT_TRUE(TestSupport::WriteFile(tools + QStringLiteral("/qv-env-tool"), "#!/bin/sh\ntr '\\0' '\\n' < /proc/$$/environ\n"));
    ASSERT_TRUE(QFile::setPermissions(tools + QStringLiteral("/qv-env-tool"),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    // The environment exactly as the process got it, in its order.
    const auto launch = [&](const QString& program, const QStringList& arguments)
    {
        Receiver receiver;
        AsyncNSTask task(&receiver);
        task.SetIncludedVariables(AsyncNSTask::IncludeAllVariables());
        task.SetExecutionParameters({{QStringLiteral("Some Key"), QStringLiteral("v 1")}});
        task.SetEnvironmentValue(QStringLiteral("QV_TEST_SET"), QStringLiteral("by the task"));
        task.Launch(program, arguments, {}, {{QStringLiteral("MacroName"), QStringLiteral("My Macro")}});
        EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return receiver.reports > 0; }, 20));
        EXPECT_EQ(receiver.status, 0) << receiver.error.toStdString();
        QList<QByteArray> lines = receiver.output.split('\n');
        lines.removeAll(QByteArray());
        return lines;
    };
    const auto expected = [&]
    {
        QProcessEnvironment environment = AsyncNSTask::EnvironmentFor(global, AsyncNSTask::IncludeAllVariables());
        AsyncNSTask::AddParameters(environment, {{QStringLiteral("MacroName"), QStringLiteral("My Macro")}},
                                   {{QStringLiteral("Some Key"), QStringLiteral("v 1")}});
        environment.insert(QStringLiteral("QV_TEST_SET"), QStringLiteral("by the task"));
        QList<QByteArray> lines;
        for (const QString& line : environment.toStringList())
            lines.append(line.toUtf8());
        return lines;
    };
    const QStringList viaShell{QStringLiteral("-c"), QStringLiteral("tr '\\0' '\\n' < /proc/$$/environ")};

    ASSERT_TRUE(Platform::EngineEnvironment::SetValue(QStringLiteral("QV_TEST_ENGINE"), QStringLiteral("one")));
    QList<QByteArray> lines = launch(OutsideProgram("/bin/sh"), viaShell);
    EXPECT_TRUE(lines.contains("QV_TEST_ENGINE=one"));
    EXPECT_EQ(lines, expected());

    // A change to the engine's environment reaches the next process.
    ASSERT_TRUE(Platform::EngineEnvironment::SetValue(QStringLiteral("QV_TEST_ENGINE"), QStringLiteral("two")));
    EXPECT_TRUE(launch(OutsideProgram("/bin/sh"), viaShell).contains("QV_TEST_ENGINE=two"));

    // Variables take the place of the engine's values of the same name, the task's own values
    // take the place of both, and the PATH a variable gives is where a program is looked for.
    QVVariables::Set(global, QStringLiteral("ENV_QV_TEST_ENGINE"), QStringLiteral("from a variable"),
                     QVVariables::kFromEngineUnitTest);
    QVVariables::Set(global, QStringLiteral("ENV_QV_TEST_SET"), QStringLiteral("from a variable"),
                     QVVariables::kFromEngineUnitTest);
    QVVariables::Set(global, QStringLiteral("ENV_PATH"), tools + QStringLiteral(":/usr/bin:/bin"),
                     QVVariables::kFromEngineUnitTest);
    QVVariables::Set(global, QStringLiteral("Plain Name"), QStringLiteral("plain"), QVVariables::kFromEngineUnitTest);
    lines = launch(QStringLiteral("qv-env-tool"), {});
    EXPECT_EQ(lines, expected());
    EXPECT_EQ(std::count_if(lines.cbegin(), lines.cend(), [](const QByteArray& line)
                            { return line.startsWith("QV_TEST_ENGINE="); }),
              1);
    EXPECT_TRUE(lines.contains("QV_TEST_ENGINE=from a variable"));
    EXPECT_TRUE(lines.contains("QV_TEST_SET=by the task"));
    EXPECT_TRUE(lines.contains("QVVAR_Plain_Name=plain"));
    EXPECT_TRUE(lines.contains("PATH=" + tools.toUtf8() + ":/usr/bin:/bin"));

    Platform::EngineEnvironment::Unset(QStringLiteral("QV_TEST_ENGINE"));
    QVVariables::Set(global, QStringLiteral("ENV_QV_TEST_ENGINE"), QString(), QVVariables::kFromEngineUnitTest);
    lines = launch(OutsideProgram("/bin/sh"), viaShell);
    EXPECT_TRUE(std::none_of(lines.cbegin(), lines.cend(),
                             [](const QByteArray& line) { return line.startsWith("QV_TEST_ENGINE="); }));
    EXPECT_EQ(lines, expected());
}

TEST_F(AsyncNSTaskRunner, AProgramThatCannotStartIsReportedOnceWithStatusMinusOne)
{
    TestSupport::ScopedTestClock clock;
    Receiver receiver;
    {
        AsyncNSTask task(&receiver);
        task.Launch(QStringLiteral("/nonexistent/program"), {}, "input");
        // Never from inside Launch: a millisecond later on the clock.
        TestSupport::RunPendingEvents();
        clock.Advance(0.0009);
        EXPECT_EQ(receiver.reports, 0);
        clock.Advance(0.0002);
        EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return receiver.reports > 0; }, 10));
    }
    EXPECT_EQ(receiver.reports, 1);
    EXPECT_EQ(receiver.status, -1);
    EXPECT_TRUE(receiver.output.isEmpty());
    EXPECT_TRUE(receiver.error.isEmpty());

    // A task that goes before its failure is reported reports nothing.
    Receiver gone;
    {
        AsyncNSTask task(&gone);
        task.Launch(QStringLiteral("/nonexistent/program"), {});
    }
    clock.Advance(0.01);
    TestSupport::RunPendingEvents();
    EXPECT_EQ(gone.reports, 0);
}

TEST_F(AsyncNSTaskRunner, TheDelegateIsToldFirstThenTheReceiverEachOnce)
{
    struct Delegate : AsyncNSTaskProtocol
    {
        void asyncNSTaskFinishedWithData(AsyncNSTask&, const QByteArray& output, const QByteArray&) override
        {
            order->append(QStringLiteral("delegate ") + QString::fromUtf8(output));
        }
        QStringList* order = nullptr;
    };
    struct OrderedReceiver : AsyncNSTaskInterface
    {
        void FinishedWithData(AsyncNSTask&, const QByteArray& output, const QByteArray&) override
        {
            order->append(QStringLiteral("receiver ") + QString::fromUtf8(output));
        }
        QStringList* order = nullptr;
    };
    QStringList order;
    auto delegate = std::make_shared<Delegate>();
    delegate->order = &order;
    OrderedReceiver receiver;
    receiver.order = &order;
    {
        AsyncNSTask task(delegate, &receiver);
        task.Launch(OutsideProgram("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("printf one")});
        ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return order.size() == 2; }, 20));
    }
    EXPECT_EQ(order, (QStringList{QStringLiteral("delegate one"), QStringLiteral("receiver one")}));

    // The delegate is held weakly: one that has gone is not told, the receiver still is.
    order.clear();
    AsyncNSTask task(delegate, &receiver);
    delegate.reset();
    task.Launch(OutsideProgram("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("printf two")});
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return !order.isEmpty(); }, 20));
    EXPECT_EQ(order, QStringList{QStringLiteral("receiver two")});
}

TEST_F(AsyncNSTaskRunner, TheLargestValuesGiveWayAndTheirReportWaitsTenMinutes)
{
    TestSupport::ScopedTestClock clock;
    AsyncNSTask::ResetExcludedReportForTesting();
    ScopedLogPreferences logging({});
    const VariableInstanceInformation global;
    bool stored = false;
    // 102,401 bytes in all: the largest value gives way, the others stay.
    QVVariables::Set(global, QStringLiteral("Big"), QString(100000, u'b'), QVVariables::kFromEngineUnitTest);
    QVVariables::Set(global, QStringLiteral("Small"), QString(2401, u's'), QVVariables::kFromEngineUnitTest,
                     [&](bool ok) { stored = ok; });
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return stored; }, 10));
    const auto excluded = [] {
        return ScopedLogPreferences::Lines().filter(QStringLiteral("excluded from environment")).size();
    };
    const QProcessEnvironment environment = AsyncNSTask::EnvironmentFor(global, AsyncNSTask::IncludeAllVariables());
    EXPECT_EQ(environment.value(QStringLiteral("QVVAR_Big")), QStringLiteral("Too Large For Environment"));
    EXPECT_EQ(environment.value(QStringLiteral("QVVAR_Small")).size(), 2401);
    EXPECT_EQ(excluded(), 1);
    // Within ten minutes another variable gives way silently (another one, as the log folds
    // repeated lines); afterwards it is reported.
    stored = false;
    QVVariables::Set(global, QStringLiteral("Small"), QString(100001, u's'), QVVariables::kFromEngineUnitTest,
                     [&](bool ok) { stored = ok; });
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return stored; }, 10));
    clock.Advance(599);
    EXPECT_EQ(AsyncNSTask::EnvironmentFor(global, AsyncNSTask::IncludeAllVariables()).value(QStringLiteral("QVVAR_Small")),
              QStringLiteral("Too Large For Environment"));
    EXPECT_EQ(excluded(), 1);
    clock.Advance(2);
    AsyncNSTask::EnvironmentFor(global, AsyncNSTask::IncludeAllVariables());
    EXPECT_EQ(excluded(), 2);
}

TEST_F(AsyncNSTaskRunner, QuotedPathsSurviveTheShell)
{
    // Quotes, "$", back-quotes and blanks in a file name stay the name.
    const auto holder = TempScriptHolder::WithScript(QStringLiteral("#!/bin/sh\r\nprintf ok\r\n"),
                                                     QStringLiteral("it's \"$HOME\" `id` a b"));
    ASSERT_TRUE(holder->Path());
    EXPECT_TRUE(holder->Path()->contains(QStringLiteral("it's \"$HOME\" `id` a b")));
    const Receiver run = RunShell(QStringLiteral("printf %s ") + holder->ShellQuotedPath());
    EXPECT_EQ(QString::fromUtf8(run.output), *holder->Path());
    // CR LF became LF, so the interpreter line works.
    const Receiver script = RunShell(holder->ShellQuotedPath());
    EXPECT_EQ(script.output, QByteArray("ok"));

    EXPECT_EQ(TempScriptHolder::WithPath(QStringLiteral("/a/b"))->ShellQuotedPath(), QStringLiteral("'/a/b'"));
    const auto command = TempScriptHolder::WithShellCommand(QStringLiteral("true"));
    EXPECT_FALSE(command->Path());
    EXPECT_EQ(command->ShellCommand(), QStringLiteral("true"));
}

TEST(SyncNSTaskRunner, RunsAToolToItsEndFromAnyThread)
{
    // Far more input than a pipe holds, answered as it is read.
    const QByteArray big(300000, 'x');
    EXPECT_EQ(SyncNSTask::DataFromTask(OutsideProgram("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("wc -c")}, big)
                  .value_or("none")
                  .trimmed(),
              QByteArray::number(big.size()));
    EXPECT_EQ(SyncNSTask::StringFromTask(OutsideProgram("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("true")}),
              QString());
    EXPECT_EQ(SyncNSTask::StringFromTask(OutsideProgram("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("cat")},
                                         QStringLiteral("caf\u00e9")),
              QStringLiteral("caf\u00e9"));
    // Not UTF-8, or nothing launched: none.
    EXPECT_EQ(SyncNSTask::StringFromTask(OutsideProgram("/bin/sh"),
                                         {QStringLiteral("-c"), QStringLiteral("printf '\\377'")}),
              std::nullopt);
    EXPECT_EQ(SyncNSTask::DataFromTask(QStringLiteral("/nonexistent/tool")), std::nullopt);
    std::optional<QString> fromThread;
    std::thread worker([&] { fromThread = SyncNSTask::StringFromTask(QStringLiteral("/bin/echo"), {QStringLiteral("hi")}); });
    worker.join();
    EXPECT_EQ(fromThread, QStringLiteral("hi\n"));
}

TEST(KeepNSTaskRunningTests, RelaunchesAfterFiveSecondsOrSixtyAfterAFailedStart)
{
    TestSupport::ScopedTestClock clock;
    const auto counter = TempScriptHolder::WithContents(QByteArray(), QStringLiteral("runs"));
    ASSERT_TRUE(counter->Path());
    const auto runs = [&]
    {
        QFile file(*counter->Path());
        return file.open(QIODevice::ReadOnly) ? int(file.readAll().count('x')) : -1;
    };
    const QStringList count{QStringLiteral("-c"), QStringLiteral("printf x >> \"$0\""), *counter->Path()};
    {
        KeepNSTaskRunning keeper(OutsideProgram("/bin/sh"), count);
        ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return runs() == 1 && keeper.ProcessIdentifier() == 0; }, 10));
        clock.Advance(4.9);
        EXPECT_EQ(keeper.ProcessIdentifier(), 0);
        clock.Advance(0.2);
        ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return runs() == 2 && keeper.ProcessIdentifier() == 0; }, 10));
        // Ended for good: no relaunch follows.
        keeper.Terminate();
        clock.Advance(10);
        EXPECT_EQ(keeper.ProcessIdentifier(), 0);
    }
    EXPECT_EQ(runs(), 2);

    // A program that is not there yet: tried again a minute later, when it is.
    const QString later = *counter->Path() + QStringLiteral("-later");
    KeepNSTaskRunning waiting(later, {});
    clock.Advance(0.001);
    const QString failed = QStringLiteral("Reep Task Running %1  failed").arg(later);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return TestSupport::LogLines().contains(failed); }, 10));
    QFile script(later);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\nprintf x >> '%1'\n").arg(*counter->Path()).toUtf8());
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    clock.Advance(59);
    EXPECT_EQ(waiting.ProcessIdentifier(), 0);
    clock.Advance(1.1);
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return runs() == 3; }, 10));
    waiting.Terminate();
    QFile::remove(later);
}

TEST(KeepNSTaskRunningTests, WhatTheProgramSaysIsLoggedAsItSaysIt)
{
    ScopedLogPreferences logging({});
    const auto marker = TempScriptHolder::WithContents(QByteArray(), QStringLiteral("go-on"));
    ASSERT_TRUE(marker->Path());
    // Speaks, then waits until the test lets it go on.
    KeepNSTaskRunning keeper(OutsideProgram("/bin/sh"),
                             {QStringLiteral("-c"), QStringLiteral("echo first words; while [ -e \"$0\" ]; do sleep 0.05; done"),
                              *marker->Path()});
    const auto logged = [] {
        return ScopedLogPreferences::Lines().filter(QStringLiteral("From web server: first words")).size();
    };
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return logged() == 1; }, 10));
    EXPECT_NE(keeper.ProcessIdentifier(), 0) << "logged while it still runs";
    keeper.Terminate();
    EXPECT_EQ(logged(), 1);
}
