// The engine program and the processes its macros start, driven from outside as a user would:
// macros run by links over the bus, the engine quit or killed like a session does. What is
// checked is what is left on the machine afterwards: processes, temporary folders, memory.
#include <gtest/gtest.h>

#include <csignal>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QUuid>

#include "Actions/Framework/HBaseAction.h"
#include "Engine/QVEngineBusService.h"
#include "EngineMacroFile.h"
#include "LogTestSupport.h"
#include "TestSupport.h"

namespace EngineScriptProcessTests
{
QString NewUID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QVariantMap Macro(const QString& name, const QVariantList& actions)
{
    return {{QStringLiteral("Name"), name},
            {QStringLiteral("UID"), NewUID()},
            {QStringLiteral("Triggers"), QVariantList()},
            {QStringLiteral("Actions"), actions}};
}

QVariant MacroFile(const QVariantList& macros)
{
    return QVariantMap{
        {QStringLiteral("MacroDefaultsVersion"), 1},
        {QStringLiteral("MacroPreferencesVersion"), 1},
        {QStringLiteral("PreferenceSaveUUID"), NewUID()},
        {QStringLiteral("MacroGroups"),
         QVariantList{QVariantMap{{QStringLiteral("Name"), QStringLiteral("Processes")},
                                  {QStringLiteral("UID"), NewUID()},
                                  {QStringLiteral("Macros"), macros}}}},
    };
}

QVariantMap Log(const QString& text)
{
    return {{QStringLiteral("MacroActionType"), QStringLiteral("Log")}, {QStringLiteral("Text"), text}};
}

QVariantMap CancelAllMacros()
{
    return {{QStringLiteral("MacroActionType"), QStringLiteral("Cancel")},
            {QStringLiteral("Action"), QStringLiteral("CancelAllMacros")}};
}

// If a shell script succeeds, then `then`.
QVariantMap IfScriptSucceeds(const QString& script, const QVariantList& then)
{
    const QVariantMap condition{{QStringLiteral("ConditionType"), QStringLiteral("Script")},
                                {QStringLiteral("ScriptConditionType"), QStringLiteral("ReturnsSuccess")},
                                {QStringLiteral("ScriptConditionSourceType"), QStringLiteral("ShellScriptText")},
                                {QStringLiteral("ScriptText"), script}};
    return {{QStringLiteral("MacroActionType"), QStringLiteral("IfThenElse")},
            {QStringLiteral("Conditions"), QVariantMap{{QStringLiteral("ConditionList"), QVariantList{condition}},
                                                       {QStringLiteral("ConditionListMatch"), QStringLiteral("All")}}},
            {QStringLiteral("ThenActions"), then},
            {QStringLiteral("ElseActions"), QVariantList()}};
}

QString Link(const QString& macro)
{
    return QStringLiteral("qvtrigger://m=") + QString::fromLatin1(QUrl::toPercentEncoding(macro));
}

// Runs a macro as a link opened while the engine runs; the reply (which comes when the macro
// has finished) is not waited for.
void OpenLink(const QString& macro)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kEngineBusName, kEngineBusPath, kEngineBusInterface,
                                                       QStringLiteral("OpenURL"));
    call << QVariantMap{{kBusDirectKey, Link(macro)}};
    QDBusConnection::sessionBus().asyncCall(call, 60000);
}

// Whether the engine says that anything runs; empty when it does not answer.
std::optional<bool> EngineExecuting()
{
    QDBusMessage call = QDBusMessage::createMethodCall(kEngineBusName, kEngineBusPath, kEngineBusInterface,
                                                       QStringLiteral("Executing"));
    call << QVariantMap();
    QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(call, 10000);
    if (!TestSupport::RunMainLoopUntil([&] { return pending.isFinished(); }, 15))
        return std::nullopt;
    const QDBusMessage reply = pending.reply();
    if (reply.type() == QDBusMessage::ErrorMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

bool Logged(const QString& line)
{
    return TestSupport::LogLines().contains(line);
}

// Gone, or a zombie nobody has reaped yet (an orphan whose new parent is slow to reap).
bool ProcessGone(qint64 pid)
{
    if (::kill(pid_t(pid), 0) != 0)
        return true;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close > 0 && line.mid(close + 2, 1) == "Z";
}

QStringList TemporaryFolders()
{
    return QDir(QDir::tempPath()).entryList({QStringLiteral("Quavrel-*")}, QDir::Dirs | QDir::Hidden);
}

// The script files in those folders (the folder of a running engine outlives its scripts).
QStringList TemporaryFiles()
{
    QStringList files;
    for (const QString& folder : TemporaryFolders())
        for (const QString& file : QDir(QDir(QDir::tempPath()).filePath(folder))
                                       .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            files.append(folder + u'/' + file);
    return files;
}

// A script that starts a child which ignores SIGTERM, writes "<its own pid> <the child's pid>"
// to `pidFile` and waits for the child.
QString StubbornScript(const QString& pidFile)
{
    return QStringLiteral("(trap '' TERM; exec sleep 300) &\n"
                          "echo \"$$ $!\" > '%1.new' && mv '%1.new' '%1'\n"
                          "wait\n")
        .arg(pidFile);
}

// The two pids the stubborn script wrote, once it has written them.
std::optional<std::pair<qint64, qint64>> WaitForPids(const QString& pidFile)
{
    QFile file(pidFile);
    if (!TestSupport::RunMainLoopUntil([&] { return file.exists(); }, 20) || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> pids = file.readAll().simplified().split(' ');
    if (pids.size() != 2)
        return std::nullopt;
    return std::pair{pids[0].toLongLong(), pids[1].toLongLong()};
}

// Kills what a failed test may have left running.
struct KillOnExit
{
    std::vector<qint64> pids;
    ~KillOnExit()
    {
        for (qint64 pid : pids)
            if (pid > 0)
                ::kill(pid_t(pid), SIGKILL);
    }
};

qint64 PeakResidentKilobytes(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).simplified().split(' ').value(0).toLongLong();
    return -1;
}

class EngineScriptProcess : public ::testing::Test
{
protected:
    void SetUp() override { QV_REQUIRE_PRIVATE_BUS(); }
    void TearDown() override
    {
        if (mEngine.state() != QProcess::NotRunning)
        {
            mEngine.terminate();
            if (!mEngine.waitForFinished(10000))
                mEngine.kill();
            mEngine.waitForFinished(5000);
        }
    }

    QProcess mEngine;
    const QString mPidFile =
        TestSupport::TestRoot() + QStringLiteral("/%1.pids").arg(QString::fromLatin1(
                                      ::testing::UnitTest::GetInstance()->current_test_info()->name()));
};

TEST_F(EngineScriptProcess, CancelAllMacrosEndsAScriptChildThatIgnoresTerm)
{
    const QVariant file =
        MacroFile({Macro(QStringLiteral("Stubborn"), {IfScriptSucceeds(StubbornScript(mPidFile), {})}),
                   Macro(QStringLiteral("Cancel Everything"), {CancelAllMacros()})});
    ASSERT_TRUE(TestSupport::StartEngineOnFixture(mEngine, {.root = file}, Link(QStringLiteral("Stubborn"))));
    const auto pids = WaitForPids(mPidFile);
    ASSERT_TRUE(pids);
    KillOnExit cleanup{{pids->first, pids->second}};

    OpenLink(QStringLiteral("Cancel Everything"));
    // The child outlives the script's shell, which ends at once; the group's SIGKILL follows.
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return ProcessGone(pids->first); }, 10));
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return ProcessGone(pids->second); }, 10));
    EXPECT_EQ(EngineExecuting(), std::optional<bool>(false));
    EXPECT_TRUE(TemporaryFiles().isEmpty()) << TemporaryFiles().join(u' ').toStdString();
}

TEST_F(EngineScriptProcess, QuittingOrKillingTheEngineLeavesNoScriptBehind)
{
    const QVariant file =
        MacroFile({Macro(QStringLiteral("Stubborn"), {IfScriptSucceeds(StubbornScript(mPidFile), {})})});
    ASSERT_TRUE(TestSupport::StartEngineOnFixture(mEngine, {.root = file}, Link(QStringLiteral("Stubborn"))));
    auto pids = WaitForPids(mPidFile);
    ASSERT_TRUE(pids);
    KillOnExit cleanup{{pids->first, pids->second}};
    EXPECT_EQ(TemporaryFolders().size(), 1);

    // Quitting (as a session ends) aborts the macro and ends its whole group.
    mEngine.terminate();
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return mEngine.state() == QProcess::NotRunning; }, 20));
    EXPECT_EQ(mEngine.exitCode(), 0);
    EXPECT_TRUE(ProcessGone(pids->first));
    EXPECT_TRUE(ProcessGone(pids->second));
    EXPECT_TRUE(TemporaryFolders().isEmpty()) << TemporaryFolders().join(u' ').toStdString();

    // A killed engine takes the script's process with it, and the next engine clears the
    // temporary folder the killed one could not.
    QFile::remove(mPidFile);
    ASSERT_TRUE(TestSupport::StartEngineOnFixture(mEngine, {.root = file}, Link(QStringLiteral("Stubborn"))));
    pids = WaitForPids(mPidFile);
    ASSERT_TRUE(pids);
    cleanup.pids.insert(cleanup.pids.end(), {pids->first, pids->second});
    ASSERT_EQ(TemporaryFolders().size(), 1);
    mEngine.kill();
    ASSERT_TRUE(mEngine.waitForFinished(10000));
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return ProcessGone(pids->first); }, 10));
    EXPECT_EQ(TemporaryFolders().size(), 1);
    ::kill(pid_t(pids->second), SIGKILL);

    const QString ran = QStringLiteral("Log: after restart");
    ASSERT_TRUE(TestSupport::StartEngineOnFixture(
        mEngine, {.root = MacroFile({Macro(QStringLiteral("Hello"), {Log(QStringLiteral("after restart"))})})},
        Link(QStringLiteral("Hello"))));
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return Logged(ran); }, 20));
    EXPECT_TRUE(TemporaryFolders().isEmpty()) << TemporaryFolders().join(u' ').toStdString();
}

TEST_F(EngineScriptProcess, AScriptPrintingAGigabyteLeavesTheEngineSmall)
{
    const QVariant file = MacroFile({Macro(
        QStringLiteral("Runaway"),
        {IfScriptSucceeds(QStringLiteral("head -c 1000000000 /dev/zero\n"), {Log(QStringLiteral("runaway done"))})})});
    ASSERT_TRUE(TestSupport::StartEngineOnFixture(mEngine, {.root = file}, Link(QStringLiteral("Runaway"))));
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([] { return Logged(QStringLiteral("Log: runaway done")); }, 50));
    const qint64 peak = PeakResidentKilobytes(mEngine.processId());
    ASSERT_GT(peak, 0);
    // The engine itself needs well under this; the whole output would need four times as much.
    EXPECT_LT(peak, 256 * 1024) << peak << " kB";
    const QStringList dropped = TestSupport::LogLines().filter(QStringLiteral("bytes of output: the rest is dropped"));
    EXPECT_EQ(dropped.size(), 1) << dropped.join(u'\n').toStdString();
}

TEST_F(EngineScriptProcess, DebuggerStartWithoutADebuggerWindowHoldsNothing)
{
    const QVariant file = MacroFile({
        Macro(QStringLiteral("Debug"),
              {QVariantMap{{QStringLiteral("MacroActionType"), QStringLiteral("DebuggerAction")},
                           {QStringLiteral("DebuggerAction"), QStringLiteral("Start")}},
               Log(QStringLiteral("debug goes on")),
               QVariantMap{{QStringLiteral("MacroActionType"), QStringLiteral("Pause")},
                           {QStringLiteral("Time"), QStringLiteral("300")}}}),
        Macro(QStringLiteral("Later"), {Log(QStringLiteral("later ran"))}),
        Macro(QStringLiteral("Cancel Everything"), {CancelAllMacros()}),
    });
    ASSERT_TRUE(TestSupport::StartEngineOnFixture(mEngine, {.root = file}, Link(QStringLiteral("Debug"))));
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([] { return Logged(QStringLiteral("Log: debug goes on")); }, 20));
    EXPECT_TRUE(Logged(QStringLiteral("The macro debugger window is not available on this system")));

    OpenLink(QStringLiteral("Later"));
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([] { return Logged(QStringLiteral("Log: later ran")); }, 20));
    OpenLink(QStringLiteral("Cancel Everything"));
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([] { return EngineExecuting() == std::optional<bool>(false); }, 20));
}

TEST_F(EngineScriptProcess, WhatCannotBeReadIsKeptLoggedAndFailsClearlyWhenRun)
{
    const auto nested = [](int depth, const QString& text)
    {
        QVariantMap action = Log(text);
        for (int level = 1; level < depth; ++level)
            action = QVariantMap{{QStringLiteral("MacroActionType"), QStringLiteral("Group")},
                                 {QStringLiteral("Actions"), QVariantList{action}}};
        return action;
    };
    const QVariantMap future{{QStringLiteral("MacroActionType"), QStringLiteral("FromTheFuture")}};
    const QVariant file = MacroFile({
        Macro(QStringLiteral("Too Deep"), {nested(500, QStringLiteral("too deep ran"))}),
        Macro(QStringLiteral("Future"), {Log(QStringLiteral("before")), future, Log(QStringLiteral("after"))}),
        Macro(QStringLiteral("Nested"), {nested(3, QStringLiteral("nested ran"))}),
    });
    ASSERT_TRUE(TestSupport::StartEngineOnFixture(mEngine, {.root = file}, Link(QStringLiteral("Nested"))));
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([] { return Logged(QStringLiteral("Log: nested ran")); }, 20));
    const QString tooDeep = QStringLiteral("Actions are nested more than %1 deep").arg(HBaseAction::kMaximumNesting);
    EXPECT_FALSE(TestSupport::LogLines().filter(QStringLiteral("Failed to understand action with error ") + tooDeep).isEmpty());

    // An action of a type this version does not know fails when reached, saying so, and stops
    // its macro; the engine goes on.
    OpenLink(QStringLiteral("Future"));
    const QString failure = QStringLiteral("The unknown action (FromTheFuture) is not available on this system");
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return !TestSupport::LogLines().filter(failure).isEmpty(); }, 20))
        << TestSupport::LogLines().filter(QStringLiteral("Future")).join(u'\n').toStdString();
    EXPECT_TRUE(Logged(QStringLiteral("Log: before")));
    OpenLink(QStringLiteral("Nested"));
    EXPECT_TRUE(TestSupport::RunMainLoopUntil(
        [] { return TestSupport::LogLines().count(QStringLiteral("Log: nested ran")) == 2; }, 20));
    EXPECT_FALSE(Logged(QStringLiteral("Log: after")));
    EXPECT_FALSE(Logged(QStringLiteral("Log: too deep ran")));
    EXPECT_EQ(mEngine.state(), QProcess::Running);
}

} // namespace EngineScriptProcessTests
