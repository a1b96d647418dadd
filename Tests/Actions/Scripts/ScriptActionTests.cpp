// The script actions as saved: how older files read (trimming, failure settings, variables), what
// a save writes back, and the command lines of the kinds.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "Actions/ExecutorFixture.h"
#include "Actions/Scripts/AExecuteBaseScript.h"
#include "Actions/Scripts/AExecuteShortcut.h"
#include "Actions/Sources/TempScriptHolder.h"
#include "MFramework/XIcon.h"
#include "Defines/QVVariables.h"
#include "OutsidePrograms.h"
#include "TestSupport.h"

using TestSupport::OutsideProgram;

namespace
{
std::unique_ptr<AExecuteBaseScript> LoadScriptAction(const QVariantMap& keys)
{
    auto action = HBaseAction::CreateFromPropertyList(keys);
    EXPECT_TRUE(action);
    return std::unique_ptr<AExecuteBaseScript>(dynamic_cast<AExecuteBaseScript*>(action.release()));
}

QVariantMap Shell(const QVariantMap& extra)
{
    QVariantMap keys{{QStringLiteral("MacroActionType"), QStringLiteral("ExecuteShellScript")}};
    keys.insert(extra);
    return keys;
}
} // namespace

TEST(ScriptActions, OlderKeysReadAsTheyAlwaysDid)
{
    const struct
    {
        const char* label;
        QVariantMap keys;
        bool trim;
        int32_t stop;
        bool notify;
    } cases[] = {
        // Before TrimResultsNew only results kept in a variable were trimmed.
        {"old window", {{"DisplayKind", "Window"}, {"TrimResults", true}}, false, kStopOnFailureNo, false},
        {"old variable", {{"DisplayKind", "Variable"}}, true, kStopOnFailureNo, false},
        {"old variable off", {{"DisplayKind", "Variable"}, {"TrimResults", false}}, false, kStopOnFailureNo, false},
        {"new wins", {{"DisplayKind", "Window"}, {"TrimResults", false}, {"TrimResultsNew", true}}, true,
         kStopOnFailureNo, false},
        {"honoured", {{"HonourFailureSettings", true}, {"TrimResultsNew", false}}, false,
         kStopOnFailureClassDefault, true},
        // An input source means the action is new enough to fail by its settings.
        {"with input", {{"Source", "Variable"}, {"SourceVariable", "In"}}, false, kStopOnFailureClassDefault, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        const auto action = LoadScriptAction(Shell(c.keys));
        ASSERT_TRUE(action);
        EXPECT_EQ(action->GetTrimResults(), c.trim);
        EXPECT_EQ(action->GetStopOnFailure(), c.stop);
        EXPECT_EQ(action->NotifyOnFailure(), c.notify);
    }
}

TEST(ScriptActions, SavingWritesEveryKeyAndLoadsBackTheSame)
{
    const auto action = LoadScriptAction(Shell({{"UseText", true},
                                    {"Text", "echo hi"},
                                    {"DisplayKind", "Variable"},
                                    {"Variable", "Out"},
                                    {"TrimResultsNew", false},
                                    {"IncludeStdErr", true},
                                    {"HonourFailureSettings", true},
                                    {"IncludedVariables", QStringList{"A", "b c"}},
                                    {"Source", "Variable"},
                                    {"SourceVariable", "In"}}));
    ASSERT_TRUE(action);
    const QVariantMap saved = action->CopyToPropertyList();
    EXPECT_EQ(saved.value("HonourFailureSettings"), true);
    EXPECT_EQ(saved.value("TrimResults"), false);
    EXPECT_EQ(saved.value("IncludedVariables").toStringList(), (QStringList{"A", "b c"}));
    EXPECT_EQ(saved.value("SourceVariable"), QStringLiteral("In"));
    EXPECT_FALSE(saved.contains("UseModernSyntax"));
    const auto again = LoadScriptAction(saved);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->GetScriptText(), QStringLiteral("echo hi"));
    EXPECT_TRUE(again->UseScriptText());
    EXPECT_EQ(again->GetVariable(), QStringLiteral("Out"));
    EXPECT_TRUE(again->GetIncludeStdErr());
    EXPECT_EQ(again->GetIncludedVariables(), (QStringList{"A", "b c"}));
    const auto copy = again->Clone();
    EXPECT_EQ(static_cast<AExecuteBaseScript&>(*copy).GetScriptText(), QStringLiteral("echo hi"));

    // No list, or no array, means every variable.
    EXPECT_EQ(LoadScriptAction(Shell({{"IncludedVariables", "A"}}))->GetIncludedVariables(), AsyncNSTask::IncludeAllVariables());
    // A script whose text is missing or not a string is empty; a missing UseText runs the file.
    const auto bare = LoadScriptAction(Shell({{"Text", 3}}));
    EXPECT_EQ(bare->GetScriptText(), QString());
    EXPECT_FALSE(bare->UseScriptText());
}

TEST(ScriptActions, KindsBuildTheirCommandLines)
{
    const auto holder = TempScriptHolder::WithPath(QStringLiteral("/x/it's.sh"));
    const auto apple = LoadScriptAction({{"MacroActionType", "ExecuteAppleScript"}});
    const auto jxa = LoadScriptAction({{"MacroActionType", "ExecuteJavaScriptForAutomation"}});
    const auto swift = LoadScriptAction({{"MacroActionType", "ExecuteSwift"}});
    const auto shell = LoadScriptAction(Shell({}));
    ASSERT_TRUE(apple && jxa && swift && shell);
    EXPECT_EQ(apple->ShellCommandForTempScriptHolder(*holder), QStringLiteral("/usr/bin/osascript '/x/it'\"'\"'s.sh'"));
    EXPECT_EQ(jxa->ShellCommandForTempScriptHolder(*holder),
              QStringLiteral("/usr/bin/osascript -l JavaScript '/x/it'\"'\"'s.sh'"));
    EXPECT_EQ(swift->ShellCommandForTempScriptHolder(*holder), QStringLiteral("/usr/bin/swift '/x/it'\"'\"'s.sh'"));
    // The shell script's path is never part of shell text: it is the shell's $0.
    EXPECT_EQ(shell->ShellCommandForTempScriptHolder(*holder), QStringLiteral("exec \"$0\""));
    EXPECT_EQ(apple->DisplayData().GetKind(), kDisplayResultsNone);
    EXPECT_EQ(shell->DisplayData().GetKind(), kDisplayResultsWindow);
    EXPECT_TRUE(apple->StripTrailingLineFeed());
    EXPECT_FALSE(shell->StripTrailingLineFeed());
    // Only JavaScript keeps a syntax choice, and a file without one is classic.
    EXPECT_EQ(jxa->GetUseModernSyntax(), kJavaScriptClassicSyntax);
    QVariantMap saved;
    jxa->SaveToDictionary(saved);
    EXPECT_EQ(saved.value("UseModernSyntax"), false);
}

TEST(ScriptActions, ShortcutNamesReachTheToolUnreadByTheShell)
{
    // A stand-in for the tool that prints each argument on a line of its own.
    const auto tool = TempScriptHolder::WithScript(QStringLiteral("#!/bin/sh\nprintf '<%s>\\n' \"$@\"\n"));
    ASSERT_TRUE(tool->Path());
    for (const QString& name : {QStringLiteral("it's \"$HOME\" `echo bad` $(id)"), QStringLiteral("Caf\u00e9 \\n %s"),
                                QStringLiteral("plain")})
    {
        SCOPED_TRACE(name.toStdString());
        for (const bool edit : {false, true})
        {
            const QString command = AExecuteShortcut::CommandLine(*tool->Path(), name, edit);
            EXPECT_FALSE(command.contains(QStringLiteral("$HOME")));
            struct : AsyncNSTaskInterface
            {
                void FinishedWithData(AsyncNSTask&, const QByteArray& out, const QByteArray&) override
                {
                    output = out;
                    done = true;
                }
                QByteArray output;
                bool done = false;
            } receiver;
            AsyncNSTask task(&receiver);
            task.Launch(OutsideProgram("/bin/sh"), {QStringLiteral("-c"), command});
            ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return receiver.done; }, 20));
            EXPECT_EQ(QString::fromUtf8(receiver.output),
                      QStringLiteral("<%1>\n<%2>\n").arg(edit ? QStringLiteral("view") : QStringLiteral("run"), name));
        }
    }
    EXPECT_EQ(AExecuteShortcut::CommandLine(QStringLiteral("/t"), QString(), true), QStringLiteral("open -a Shortcuts"));
    EXPECT_EQ(AExecuteShortcut::CommandLine(QStringLiteral("/t"), QStringLiteral("A'"), false),
              QStringLiteral("/t run \"`printf '\\101\\047'`\"" ));
}

TEST(ScriptActions, ShortcutAndWorkflowKeysLoadAndSave)
{
    const auto loaded = HBaseAction::CreateFromPropertyList(QVariantMap{{"MacroActionType", "ExecuteShortcut"},
                                                                        {"Shortcut", "Mine"},
                                                                        {"ExecuteOrEdit", "Bogus"},
                                                                        {"DisplayKind", "Variable"},
                                                                        {"Variable", "Out"}});
    auto& shortcut = dynamic_cast<AExecuteShortcut&>(*loaded);
    EXPECT_EQ(shortcut.GetMode(), kExecuteShortcutExecute);
    EXPECT_TRUE(shortcut.GetTrimResults());
    EXPECT_FALSE(shortcut.GetIncludeStdErr());
    EXPECT_EQ(shortcut.GetDisplayKind(), kDisplayResultsVariable);
    EXPECT_TRUE(shortcut.GetIncludedVariables().isEmpty());
    QVariantMap saved;
    shortcut.SaveToDictionary(saved);
    EXPECT_EQ(saved.value("ExecuteOrEdit"), QStringLiteral("Execute"));
    EXPECT_EQ(saved.value("Shortcut"), QStringLiteral("Mine"));
    EXPECT_EQ(saved.value("TrimResults"), true);

    const auto workflow = HBaseAction::CreateFromPropertyList(
        QVariantMap{{"MacroActionType", "ExecuteWorkflow"}, {"Path", "~/a b.workflow"}});
    auto& flow = dynamic_cast<AExecuteWorkflow&>(*workflow);
    EXPECT_EQ(flow.GetPath(), QStringLiteral("~/a b.workflow"));
    const auto holder = flow.GetTempScriptHolder();
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->ShellCommand(), QStringLiteral("/usr/bin/automator '%1/a b.workflow'").arg(QDir::homePath()));
}

TEST(ScriptActions, AFileScriptShowsItsFilesIcon)
{
    const QString path = QDir::home().filePath(QStringLiteral("icon-script.sh"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n");
    file.close();
    const XIcon typeIcon = HBaseAction::GetActionTypeXIcon(HActionType::ExecuteShellScript);
    const struct
    {
        const char* label;
        QVariantMap keys;
        bool fileIcon;
    } cases[] = {
        {"file", {{"UseText", false}, {"Path", path}}, true},
        // The file's icon whatever the text setting says.
        {"text with a file", {{"UseText", true}, {"Text", "true"}, {"Path", path}}, true},
        {"missing file", {{"UseText", false}, {"Path", path + QStringLiteral("-gone")}}, false},
        {"text", {{"UseText", true}, {"Text", "true"}}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        const auto action = LoadScriptAction(Shell(c.keys));
        ASSERT_TRUE(action);
        const XIcon icon = action->GetActionDescriptionXIcon();
        EXPECT_TRUE(icon.Defined());
        EXPECT_EQ(icon == typeIcon, !c.fileIcon);
    }
}

// A script's end is seen by the executor as soon as the runner reports it: the clock below never
// moves, so only a tick brought forward by the report can see the script complete and start the
// next action.
using ScriptActionRun = ExecutorFixture;

TEST_F(ScriptActionRun, TheEndOfAScriptIsSeenWithoutWaitingForTheNextTick)
{
    QVVariables::Start();
    struct Case
    {
        const char* name;
        QString text;
    } cases[] = {
        {"a script that runs", QStringLiteral("true")},
        {"a script that fails", QStringLiteral("exit 3")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto script = std::make_unique<AExecuteShellScript>();
        script->SetScriptText(c.text);
        script->SetDisplayKind(kDisplayResultsNone);
        // A failure goes on with the next action, quietly.
        script->SetStopOnFailure(0);
        script->SetNotifyOnFailure(false);
        auto next = ExecutorTest::NewProbe();
        auto list = std::make_shared<HActionList>();
        list->AppendAction(std::move(script));
        list->AppendAction(std::make_unique<ExecutorTest::ScriptedAction>(next, ExecutorTest::Settings{}));
        Run(list, QUuid(), kDisplayHidden);
        ASSERT_TRUE(Tick()); // the first tick starts the script
        EXPECT_TRUE(TestSupport::RunMainLoopUntil(
            [&]
            {
                mClock.Advance(0);
                return next->started == 1;
            },
            10));
        EXPECT_TRUE(TickUntil([] { return !HExecuteActionListManager::IsExecuting(); }));
    }
    QVVariables::Finish();
}

// A text script runs as its own file would: the shell reads one without an interpreter line
// (with the file as $0 and the file's own line numbers in its messages), and an interpreter line
// still picks the program, a missing one failing in the shell as before.
TEST_F(ScriptActionRun, TextScriptsRunAsTheirFileWould)
{
    QVVariables::Start();
    const struct
    {
        const char* name;
        QString text;
        QString expected; // a part of the output, standard error merged
    } cases[] = {
        {"the file is $0", QStringLiteral("case \"$0\" in */Quavrel-Script-*) echo named;; *) echo \"$0\";; esac"),
         QStringLiteral("named")},
        {"messages count the file's lines", QStringLiteral("echo one\nno-such-command-here\n"),
         QStringLiteral(": 2: no-such-command-here: not found")},
        {"the interpreter line picks the program", QStringLiteral("#!/bin/cat\nread by cat\n"),
         QStringLiteral("#!/bin/cat\nread by cat\n")},
        {"a missing interpreter fails in the shell", QStringLiteral("#!/no/such/interpreter\ntrue\n"),
         QStringLiteral("not found")},
        {"line ends are the shell's", QStringLiteral("printf 'a'\r\nprintf 'b'\r"), QStringLiteral("ab")},
    };
    const QString variable = QStringLiteral("Script Output");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        QVVariables::Set(QVVariables::kNullInstance, variable, QString(), QVVariables::kFromEngineUnitTest);
        auto script = std::make_unique<AExecuteShellScript>();
        script->SetScriptText(c.text);
        script->SetDisplayKind(kDisplayResultsVariable);
        script->SetVariable(variable);
        script->SetIncludeStdErr(true);
        script->SetTrimResults(false);
        script->SetStopOnFailure(0);
        script->SetNotifyOnFailure(false);
        auto list = std::make_shared<HActionList>();
        list->AppendAction(std::move(script));
        Run(list, QUuid(), kDisplayHidden);
        ASSERT_TRUE(Tick());
        EXPECT_TRUE(TestSupport::RunMainLoopUntil(
            [&]
            {
                mClock.Advance(0);
                Tick();
                return !HExecuteActionListManager::IsExecuting();
            },
            10));
        const QString output = *QVVariables::GetWithPassword(QVVariables::kNullInstance, variable,
                                                             QVVariables::AllowNil::No);
        EXPECT_TRUE(output.contains(c.expected)) << output.toStdString();
    }
    QVVariables::Finish();
}
