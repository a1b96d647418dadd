// Custom HTML Prompt and Execute JavaScript in Custom Prompt, driven as the executor drives an
// action (DoAction, then IsActionCompleted until done) against the real helper program under a
// private X server.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "Actions/Prompts/ACustomPrompt.h"
#include "Actions/Prompts/AExecuteJavaScriptForCustomPrompt.h"
#include "Defines/QVVariables.h"
#include "FreshVariableStoreTest.h"
#include "Platform/Folders.h"
#include "LogTestSupport.h"
#include "PrivateXServer.h"
#include "Prompts/CustomPromptWindowController.h"
#include "Prompts/HTMLPromptProcess.h"
#include "Prompts/QVEngineWindows.h"
#include "TestSupport.h"
#include "QVBuiltPaths.h"

namespace CustomPromptActionTests
{
const QString kPage = QStringLiteral(
    "<!DOCTYPE html><html><head><title>Inline</title></head>"
    "<body data-qvwindowid=\"%1\"><input name=\"Answer\" value=\"from the page\"></body></html>");

QString Variable(const char* name)
{
    return QVVariables::GetConcealPassword(VariableInstanceInformation(), QString::fromUtf8(name));
}

class CustomPromptActionTest : public FreshVariableStoreTest
{
protected:
    void SetUp() override
    {
        FreshVariableStoreTest::SetUp();
        HTMLPromptProcess::SetProgramForTesting(QString::fromUtf8(QV_HTMLPROMPT_PROGRAM));
        HEngineWindows::Install(std::make_shared<QVEngineWindows>());
    }
    void TearDown() override
    {
        for (const auto& controller : CustomPromptWindowController::LiveControllers())
            controller->Kill();
        TestSupport::RunMainLoopUntil([] { return CustomPromptWindowController::LiveControllers().empty(); },
                                      20);
        HEngineWindows::Install(nullptr);
        FreshVariableStoreTest::TearDown();
    }

    // Starts the action; true when it is complete at once.
    static bool Start(HBaseAction& action)
    {
        action.DoAction();
        return action.IsActionCompleted();
    }
    static bool RunToEnd(HBaseAction& action, double seconds = 20)
    {
        return TestSupport::RunMainLoopUntil([&] { return action.IsActionCompleted(); }, seconds);
    }
    // A prompt on the inline page, shown.
    static std::unique_ptr<ACustomPrompt> OpenPrompt(const QString& windowId, bool asynchronously)
    {
        auto prompt = std::make_unique<ACustomPrompt>();
        prompt->SetHTMLText(kPage.arg(windowId));
        prompt->SetAsynchronously(asynchronously);
        const size_t before = CustomPromptWindowController::LiveControllers().size();
        prompt->DoAction();
        EXPECT_FALSE(prompt->ThisActionHasFailed());
        EXPECT_TRUE(TestSupport::RunMainLoopUntil(
            [&]
            {
                const auto live = CustomPromptWindowController::LiveControllers();
                return live.size() > before && live.back()->WindowNumber() != 0;
            },
            30));
        return prompt;
    }
    static std::unique_ptr<AExecuteJavaScriptForCustomPrompt> Script(const QString& script,
                                                                     const QString& windowId)
    {
        auto action = std::make_unique<AExecuteJavaScriptForCustomPrompt>();
        action->SetScriptText(script);
        action->SetWindowID(windowId);
        action->SetDisplayKind(kDisplayResultsVariable);
        action->SetVariable(QStringLiteral("Script Result"));
        return action;
    }
};

#define NEED_DISPLAY()                                                                                       \
    QV_PRIVATE_X_SERVER(display, true);                                                                      \
    qputenv("DISPLAY", display.toLocal8Bit())

TEST_F(CustomPromptActionTest, AMissingFileFailsAndOpensNothing)
{
    NEED_DISPLAY();
    ACustomPrompt prompt;
    prompt.SetUseHTMLText(false);
    prompt.SetPath(QStringLiteral("/nonexistent/Quavrel/Prompt.html"));
    EXPECT_TRUE(Start(prompt));
    EXPECT_TRUE(prompt.ThisActionHasFailed());
    EXPECT_TRUE(prompt.EffectiveStopOnFailure());
    EXPECT_TRUE(
        TestSupport::LogLines().filter(QStringLiteral("Custom Prompt failed to get HTML file")).size() > 0);
    EXPECT_TRUE(CustomPromptWindowController::LiveControllers().empty());
}

TEST_F(CustomPromptActionTest, AWaitingPromptGivesItsButtonAndAnAsynchronousOneGoesOnAtOnce)
{
    NEED_DISPLAY();
    ASSERT_TRUE(QVVariables::Set(VariableInstanceInformation(), QStringLiteral("HTML Result Button"),
                                 QStringLiteral("stale"), QVVariables::kFromEngineUnitTest));
    const std::unique_ptr<ACustomPrompt> later = OpenPrompt(QStringLiteral("later"), true);
    EXPECT_TRUE(later->IsActionCompleted());
    EXPECT_EQ(Variable("HTML Result Button"), QString());

    const std::unique_ptr<ACustomPrompt> waiting = OpenPrompt(QStringLiteral("waiting"), false);
    EXPECT_FALSE(waiting->IsActionCompleted());
    const auto submit = Script(QStringLiteral("Quavrel.Submit('Save')"), QStringLiteral("WAITING"));
    EXPECT_FALSE(Start(*submit));
    ASSERT_TRUE(RunToEnd(*waiting));
    EXPECT_EQ(Variable("HTML Result Button"), QStringLiteral("Save"));
    EXPECT_EQ(Variable("Answer"), QStringLiteral("from the page"));
    // The asynchronous prompt is still open and answers scripts.
    const auto title = Script(QStringLiteral("document.body.dataset.qvwindowid"), QString());
    EXPECT_FALSE(Start(*title));
    ASSERT_TRUE(RunToEnd(*title));
    EXPECT_FALSE(title->ThisActionHasFailed());
    EXPECT_EQ(Variable("Script Result"), QStringLiteral("later"));
}

TEST_F(CustomPromptActionTest, ScriptResultsAndFailures)
{
    NEED_DISPLAY();
    {
        const auto none = Script(QStringLiteral("1"), QString());
        EXPECT_TRUE(Start(*none));
        EXPECT_TRUE(none->ThisActionHasFailed());
    }
    const std::unique_ptr<ACustomPrompt> one = OpenPrompt(QStringLiteral("one"), true);
    const std::unique_ptr<ACustomPrompt> two = OpenPrompt(QStringLiteral("two"), true);
    struct Case
    {
        const char* script;
        const char* windowId;
        // nullptr: the action fails with `failure`.
        const char* result;
        const char* failure;
    };
    const Case cases[] = {
        {"1 + 1", "", "Multiple", nullptr},
        {"({b: 1, a: 2})", "One", "{\"a\":2,\"b\":1}", nullptr},
        {"throw new Error('no')", "two", "", nullptr},
        {"document.title", "nobody", nullptr, "No matching Custom HTML Prompt windows found"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.script);
        ASSERT_TRUE(QVVariables::Set(VariableInstanceInformation(), QStringLiteral("Script Result"),
                                     QStringLiteral("unset"), QVVariables::kFromEngineUnitTest));
        const auto action = Script(QString::fromUtf8(c.script), QString::fromUtf8(c.windowId));
        Start(*action);
        ASSERT_TRUE(RunToEnd(*action));
        EXPECT_EQ(action->ThisActionHasFailed(), c.result == nullptr);
        if (c.result)
            EXPECT_EQ(Variable("Script Result"), QString::fromUtf8(c.result));
        else
            EXPECT_FALSE(TestSupport::LogLines().filter(QString::fromUtf8(c.failure)).isEmpty());
    }
    // Asynchronously: done before any prompt could have answered.
    const auto detached = Script(QStringLiteral("document.title"), QString());
    detached->SetDisplayKind(kDisplayResultsAsynchronously);
    EXPECT_TRUE(Start(*detached));
    EXPECT_FALSE(detached->ThisActionHasFailed());
}

TEST_F(CustomPromptActionTest, ScriptFilesThatCannotBeRead)
{
    NEED_DISPLAY();
    const std::unique_ptr<ACustomPrompt> open = OpenPrompt(QStringLiteral("file"), true);
    const QString notText = QDir::temp().filePath(QStringLiteral("not-utf8.js"));
    QFile file(notText);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\xff\xfe\x80 broken");
    file.close();
    const QString written = QDir::temp().filePath(QStringLiteral("fine.js"));
    QFile fine(written);
    ASSERT_TRUE(fine.open(QIODevice::WriteOnly));
    fine.write("'from ' + 'the file'");
    fine.close();
    struct Case
    {
        QString path;
        QString failure; // empty: it runs
    };
    const Case cases[] = {
        {QStringLiteral("/nonexistent/script.js"),
         QStringLiteral(
             "Execute JavaScript For Custom Prompt file /nonexistent/script.js failed to find file")},
        {notText,
         QStringLiteral("Execute JavaScript For Custom Prompt file %1 (%1) failed with").arg(notText)},
        {written, QString()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path.toStdString());
        const auto action = Script(QString(), QString());
        action->SetUseScriptText(false);
        action->SetPath(c.path);
        Start(*action);
        ASSERT_TRUE(RunToEnd(*action));
        EXPECT_EQ(action->ThisActionHasFailed(), !c.failure.isEmpty());
        if (!c.failure.isEmpty())
            EXPECT_FALSE(TestSupport::LogLines().filter(c.failure).isEmpty());
        else
            EXPECT_EQ(Variable("Script Result"), QStringLiteral("from the file"));
    }
}

TEST_F(CustomPromptActionTest, AWaitingPromptWhoseProgramIsKilledCompletesEmpty)
{
    NEED_DISPLAY();
    const std::unique_ptr<ACustomPrompt> waiting = OpenPrompt(QStringLiteral("doomed"), false);
    ASSERT_FALSE(waiting->IsActionCompleted());
    ASSERT_EQ(::kill(HTMLPromptProcess::Get().Pid(), SIGKILL), 0);
    ASSERT_TRUE(RunToEnd(*waiting));
    EXPECT_EQ(Variable("HTML Result Button"), QString());
    // The page's temporary file went with its prompt (the process's own folder outlives it).
    EXPECT_TRUE(CustomPromptWindowController::LiveControllers().empty());
    const QDir temporary(Platform::TemporaryFolder());
    QStringList left;
    for (const QString& folder :
         temporary.entryList({QStringLiteral("Quavrel-%1-*").arg(qint64(::getpid()))}, QDir::Dirs | QDir::Hidden))
        left += QDir(temporary.filePath(folder)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
}

TEST(CustomPromptActionFile, KeysLoadAndSaveByTheirRules)
{
    struct Case
    {
        QVariantMap stored;
        QVariantMap saved; // the keys of the class as written back
    };
    const Case cases[] = {
        {{{"MacroActionType", "CustomPrompt"}, {"Text", "<p>x</p>"}},
         {{"UseText", true}, {"Text", "<p>x</p>"}, {"Floating", true}}},
        {{{"MacroActionType", "CustomPrompt"},
          {"UseText", false},
          {"Path", "~/p.html"},
          {"Text", "unused"},
          {"Asynchronously", true},
          {"HasTitle", false},
          {"Resizable", true},
          {"Transparent", true},
          {"Floating", false}},
         {{"UseText", false},
          {"Path", "~/p.html"},
          {"Floating", false},
          {"Asynchronously", true},
          {"HasTitle", false},
          {"Resizable", true},
          {"Transparent", true}}},
        // Values of the wrong type read as their defaults.
        {{{"MacroActionType", "CustomPrompt"}, {"UseText", "yes"}, {"Text", 7}, {"Floating", "no"}},
         {{"UseText", true}, {"Text", ""}, {"Floating", true}}},
    };
    const QStringList classKeys{"UseText",        "Text",      "Path",     "Floating",
                                "Asynchronously", "Resizable", "HasTitle", "Transparent"};
    for (const Case& c : cases)
    {
        const auto action = HBaseAction::CreateFromPropertyList(c.stored);
        ASSERT_TRUE(action);
        ASSERT_EQ(action->GetActionType(), HActionType::CustomPrompt);
        // The executor runs a clone: it must say the same.
        QVariantMap saved;
        action->Clone()->SaveToDictionary(saved);
        QVariantMap own;
        for (const QString& key : classKeys)
            if (saved.contains(key))
                own.insert(key, saved.value(key));
        EXPECT_EQ(own, c.saved) << c.stored.value("Text").toString().toStdString();
    }
}

} // namespace CustomPromptActionTests
