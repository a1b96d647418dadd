// The script condition: shell scripts run as child processes and are tested by status or
// merged output; the kinds without a runner here take the error path; the environment a script
// sees; its temporary file; an abort that ends the process.
#include <csignal>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "Actions/Sources/AsyncNSTask.h"
#include "Conditions/CScriptCondition.h"
#include "Defines/QVPreferences.h"
#include "FreshVariableStoreTest.h"
#include "LogTestSupport.h"
#include "TestSupport.h"
#include "XCAF/XPropertyList.h"

namespace
{
std::unique_ptr<CScriptCondition> Shell(const QString& script, GenericConditionType op,
                                        const QString& value = {}, int64_t status = 0)
{
    auto condition = std::make_unique<CScriptCondition>();
    condition->mSourceKind = CScriptCondition::kShellScriptText;
    condition->mScriptText = script;
    condition->mOperator = op;
    condition->mValue = value;
    condition->mTerminationStatus = status;
    return condition;
}

// Starts the test, waits for the process to end, then asks.
bool RunTest(CScriptCondition& condition)
{
    condition.ConditionTestStart();
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return condition.ConditionTestCompleted(); }, 20));
    return condition.ConditionTrue();
}

// Whether the process has gone (an unreaped zombie counts as gone).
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

// What is left in the temporary folder: files of ours, and our folders' contents (the folder of
// the running process outlives its scripts).
QStringList TemporaryLeftovers()
{
    const QDir temporary(QDir::tempPath());
    QStringList left;
    for (const QString& name : temporary.entryList({QStringLiteral("Quavrel-*")}, QDir::AllEntries | QDir::Hidden))
    {
        const QFileInfo entry(temporary.filePath(name));
        if (!entry.isDir() || entry.isSymLink())
        {
            left.append(name);
            continue;
        }
        for (const QString& file : QDir(entry.filePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            left.append(name + u'/' + file);
    }
    return left;
}
} // namespace

class ScriptCondition : public FreshVariableStoreTest
{
};

TEST_F(ScriptCondition, ShellScriptsAreTestedByStatusAndMergedOutput)
{
    const QString script = QStringLiteral("echo to-out\necho to-err >&2\nexit 3\n");
    const struct
    {
        GenericConditionType op;
        QString value;
        int64_t status;
        bool expected;
    } cases[] = {
        {kGenericConditionReturnsStatus, {}, 3, true},
        {kGenericConditionReturnsStatus, {}, 0, false},
        {kGenericConditionReturnsError, {}, 0, true},
        {kGenericConditionReturnsSuccess, {}, 0, false},
        {kGenericConditionContains, QStringLiteral("to-err"), 0, true},
        {kGenericConditionContains, QStringLiteral("to-out"), 0, true},
        {kGenericConditionIs, QStringLiteral("to-out\nto-err"), 0, true},
        {kGenericConditionIs, QStringLiteral("to-out"), 0, false},
        {kGenericConditionIsNotEmpty, {}, 0, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(kGenericConditionNames[c.op] + std::string(" ") + c.value.toStdString());
        auto condition = Shell(script, c.op, c.value, c.status);
        EXPECT_EQ(RunTest(*condition), c.expected);
    }
    // A line end after the value still is the value; with a file's interpreter line too.
    EXPECT_TRUE(RunTest(*Shell(QStringLiteral("#!/bin/sh\nprintf 'yes\\n'\n"), kGenericConditionIs, "yes")));
    EXPECT_TRUE(RunTest(*Shell(QStringLiteral("true\r\n"), kGenericConditionReturnsSuccess)));
}

TEST_F(ScriptCondition, AScriptFileRunsAndAMissingOneRunsNothing)
{
    const QString path = TestSupport::TestRoot() + QStringLiteral("/status.sh");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\necho ran > \"$(dirname \"$0\")/ran.txt\"\nexit 7\n");
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    CScriptCondition condition;
    condition.mSourceKind = CScriptCondition::kShellScriptFile;
    condition.mPath = path;
    condition.mOperator = kGenericConditionReturnsStatus;
    condition.mTerminationStatus = 7;
    EXPECT_TRUE(RunTest(condition));
    EXPECT_TRUE(QFile::exists(TestSupport::TestRoot() + QStringLiteral("/ran.txt")));
    EXPECT_TRUE(QFile::exists(path)) << "the user's own script is never removed";

    for (const QString& missing :
         {TestSupport::TestRoot() + QStringLiteral("/absent.sh"), QStringLiteral("relative.sh"), QString()})
    {
        SCOPED_TRACE(missing.toStdString());
        condition.mPath = missing;
        condition.mOperator = kGenericConditionReturnsError;
        condition.ConditionTestStart();
        EXPECT_TRUE(condition.ConditionTestCompleted()) << "nothing was started";
        EXPECT_EQ(condition.Task(), nullptr);
        EXPECT_TRUE(condition.ConditionTrue());
        condition.mOperator = kGenericConditionIs;
        condition.mValue = QStringLiteral("Execution Exception");
        EXPECT_TRUE(condition.ConditionTrue());
    }
}

TEST_F(ScriptCondition, KindsWithoutARunnerHereTakeTheErrorPath)
{
    const struct
    {
        CScriptCondition::SourceKind kind;
        const char* runner;
    } cases[] = {
        {CScriptCondition::kAppleScriptText, "AppleScript"},
        {CScriptCondition::kAppleScriptFile, "AppleScript"},
        {CScriptCondition::kSwiftScriptText, "Swift"},
        {CScriptCondition::kSwiftScriptFile, "Swift"},
        {CScriptCondition::kJavaScriptText, "JavaScript for Automation"},
        {CScriptCondition::kJavaScriptFile, "JavaScript for Automation"},
        {CScriptCondition::kJavaScriptBrowserText, "JavaScript in a web browser"},
        {CScriptCondition::kJavaScriptBrowserFile, "JavaScript in a web browser"},
    };
    ScopedLogPreferences log({});
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.runner);
        CScriptCondition condition; // the new condition: AppleScript "true", ReturnsSuccess
        condition.mSourceKind = c.kind;
        condition.mPath = QStringLiteral("/bin/true");
        condition.ConditionTestStart();
        EXPECT_TRUE(condition.ConditionTestCompleted());
        EXPECT_FALSE(condition.ConditionTrue());
        condition.mOperator = kGenericConditionReturnsError;
        EXPECT_TRUE(condition.ConditionTrue());
        condition.mOperator = kGenericConditionIs;
        condition.mValue = QString::fromLatin1(c.runner) + QStringLiteral(" is not available on this system");
        EXPECT_TRUE(condition.ConditionTrue());
    }
    EXPECT_FALSE(log.Lines().filter(QStringLiteral("AppleScript is not available on this system")).isEmpty());
}

TEST_F(ScriptCondition, ToolPathsFromPreferencesAreProgramsNotShellText)
{
    const QString hostile = QStringLiteral("/usr/bin/osascript; touch /tmp/owned");
    QVPreferences::Set(QVPreferences::kOSAScriptCommandID, hostile);
    QVPreferences::Set(QVPreferences::kSwiftCommandID, QStringLiteral("/opt/swift $(id)"));
    const QString path = QStringLiteral("/tmp/it's here.scpt");
    EXPECT_EQ(CScriptCondition::CommandFor(CScriptCondition::kAppleScriptFile, path),
              (QStringList{hostile, path}));
    EXPECT_EQ(CScriptCondition::CommandFor(CScriptCondition::kJavaScriptText, path),
              (QStringList{hostile, QStringLiteral("-l"), QStringLiteral("JavaScript"), path}));
    EXPECT_EQ(CScriptCondition::CommandFor(CScriptCondition::kSwiftScriptText, path),
              (QStringList{QStringLiteral("/opt/swift $(id)"), path}));
    // The shell gets the script's path as an argument of its own, outside its text.
    const QStringList shell = CScriptCondition::CommandFor(CScriptCondition::kShellScriptFile, path);
    EXPECT_EQ(shell.last(), path);
    EXPECT_FALSE(shell.mid(0, shell.size() - 1).join(u' ').contains(path));
}

TEST_F(ScriptCondition, ATemporaryScriptLivesInAPrivateFolderUntilTheRunEnds)
{
    auto condition =
        Shell(QStringLiteral("d=$(dirname \"$0\")\nstat -c %a \"$d\"\nstat -c %a \"$0\"\necho \"$d\"\n"),
              kGenericConditionStartsWith, QStringLiteral("700\n700\n"));
    EXPECT_TRUE(RunTest(*condition));
    EXPECT_TRUE(TemporaryLeftovers().isEmpty()) << "the script's file is removed when the run ends";
}

TEST_F(ScriptCondition, AbortEndsTheScriptAndWhatItStarted)
{
    const QString pidFile = TestSupport::TestRoot() + QStringLiteral("/child.pid");
    auto condition = Shell(QStringLiteral("sleep 300 &\necho $! > '%1'\nwait\n").arg(pidFile),
                           kGenericConditionReturnsSuccess);
    condition->ConditionTestStart();
    ASSERT_NE(condition->Task(), nullptr);
    const qint64 script = condition->Task()->ProcessIdentifier();
    QFile file(pidFile);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return file.exists() && file.size() > 1; }, 20));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const qint64 child = file.readAll().trimmed().toLongLong();
    ASSERT_GT(child, 0);
    EXPECT_FALSE(condition->ConditionTestCompleted());

    condition->ConditionTestAbort();
    EXPECT_TRUE(condition->ConditionTestCompleted());
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return ProcessGone(script) && ProcessGone(child); }, 20));
    EXPECT_TRUE(TemporaryLeftovers().isEmpty());

    // Destroying a running condition ends its process too.
    auto running = Shell(QStringLiteral("exec sleep 300\n"), kGenericConditionReturnsSuccess);
    running->ConditionTestStart();
    const qint64 pid = running->Task()->ProcessIdentifier();
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return running->Task()->ProcessIdentifier() > 0; }));
    running.reset();
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return ProcessGone(pid); }, 20));
}

TEST_F(ScriptCondition, IncludedVariablesLoadAsIncludeAllOnlyWhenTheFileDoesNotSay)
{
    EXPECT_TRUE(CScriptCondition().mIncludedVariables.isEmpty());
    const struct
    {
        QVariant stored;
        QStringList expected;
    } cases[] = {
        {QVariant(), AsyncNSTask::IncludeAllVariables()},
        {QStringLiteral("9999"), AsyncNSTask::IncludeAllVariables()},
        {QVariantList{QStringLiteral("9999")}, AsyncNSTask::IncludeAllVariables()},
        {QVariantList(), QStringList()},
        {QVariantList{QStringLiteral("A"), qint64(3), QStringLiteral("B")}, QStringList{"A", "B"}},
    };
    for (const auto& c : cases)
    {
        QVariantMap stored{{QStringLiteral("ConditionType"), QStringLiteral("Script")}};
        if (c.stored.isValid())
            stored.insert(QStringLiteral("IncludedVariables"), c.stored);
        const auto loaded = CBaseCondition::CreateFromPropertyList(stored);
        EXPECT_EQ(static_cast<CScriptCondition&>(*loaded).mIncludedVariables, c.expected)
            << QVFormat("%@", c.stored).toStdString();
    }

    // Every key is written, whatever its value; the status is read as 32 bits.
    const QVariantMap saved = CScriptCondition().CopyToPropertyList();
    for (const char* key :
         {"ScriptConditionSourceType", "ScriptConditionType", "ScriptText", "Path", "ScriptResult",
          "ScriptTerminationStatus", "IncludedVariables", "UseModernSyntax"})
        EXPECT_TRUE(saved.contains(QString::fromLatin1(key))) << key;
    EXPECT_EQ(saved.value(QStringLiteral("ScriptText")), QStringLiteral("true"));
    QVariantMap big = saved;
    big.insert(QStringLiteral("ScriptTerminationStatus"), qint64(1) << 40);
    big.remove(QStringLiteral("ScriptText"));
    const auto loaded = CBaseCondition::CreateFromPropertyList(big);
    EXPECT_EQ(static_cast<CScriptCondition&>(*loaded).mTerminationStatus, 0);
    EXPECT_EQ(static_cast<CScriptCondition&>(*loaded).mScriptText, QString());
}

TEST_F(ScriptCondition, ScriptsSeeIncludedVariablesButNeverPasswords)
{
    const VariableInstanceInformation global;
    for (const auto& [name, value] :
         std::initializer_list<std::pair<const char*, const char*>>{{"My Var", "a b"},
                                                                    {"Other", "o"},
                                                                    {"ENV_GREETING", "hello"},
                                                                    {"Password", "secret-1"},
                                                                    {"ItemPW", "secret-2"},
                                                                    {"pwSecret", "secret-3"},
                                                                    {"ENV_PW", "secret-4"}})
        QVVariables::Set(global, QString::fromLatin1(name), QString::fromLatin1(value),
                         QVVariables::kFromEngineUnitTest);

    const auto environment = [&](const QStringList& included)
    { return AsyncNSTask::EnvironmentFor(global, included); };
    const QProcessEnvironment all = environment(AsyncNSTask::IncludeAllVariables());
    EXPECT_EQ(all.value(QStringLiteral("QVVAR_My_Var")), QStringLiteral("a b"));
    EXPECT_EQ(all.value(QStringLiteral("QVVAR_Other")), QStringLiteral("o"));
    EXPECT_EQ(all.value(QStringLiteral("GREETING")), QStringLiteral("hello"));
    EXPECT_EQ(all.value(QStringLiteral("QVINSTANCE")), QStringLiteral("=:="));
    EXPECT_TRUE(all.toStringList().filter(QStringLiteral("secret-")).isEmpty());

    const QProcessEnvironment some = environment({QStringLiteral("my var"), QStringLiteral("ItemPW")});
    EXPECT_EQ(some.value(QStringLiteral("QVVAR_My_Var")), QStringLiteral("a b"));
    EXPECT_FALSE(some.contains(QStringLiteral("QVVAR_Other")));
    EXPECT_FALSE(some.contains(QStringLiteral("QVVAR_ItemPW")));
    const QProcessEnvironment none = environment({});
    EXPECT_FALSE(none.contains(QStringLiteral("QVVAR_My_Var")));
    EXPECT_TRUE(none.contains(QStringLiteral("QVINSTANCE")));

    // A condition loaded from an older file passes everything, a new one nothing.
    const auto loaded = CBaseCondition::CreateFromPropertyList(
        QVariantMap{{QStringLiteral("ConditionType"), QStringLiteral("Script")},
                    {QStringLiteral("ScriptConditionSourceType"), QStringLiteral("ShellScriptText")},
                    {QStringLiteral("ScriptConditionType"), QStringLiteral("Contains")},
                    {QStringLiteral("ScriptResult"), QStringLiteral("QVVAR_My_Var=a b")},
                    {QStringLiteral("ScriptText"), QStringLiteral("env")}});
    EXPECT_TRUE(RunTest(static_cast<CScriptCondition&>(*loaded)));
    auto fresh = Shell(QStringLiteral("env"), kGenericConditionContains, QStringLiteral("QVVAR_My_Var"));
    EXPECT_FALSE(RunTest(*fresh));
    auto secrets = Shell(QStringLiteral("env"), kGenericConditionContains, QStringLiteral("secret-"));
    secrets->mIncludedVariables = AsyncNSTask::IncludeAllVariables();
    EXPECT_FALSE(RunTest(*secrets));
}
