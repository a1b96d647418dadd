// Prompt for User Input run by the executor on the test clock: a button that is not a cancel
// button writes the variables and the macro goes on with "Result Button" holding its title and
// the prompt as its last window; a cancel button cancels the group and writes nothing; an abort
// closes the window. Loading takes
// its defaults from the stored keys as they are found.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "Actions/ActionTestSupport.h"
#include "Actions/ExecutorFixture.h"
#include "Actions/Prompts/APromptForUserInput.h"
#include "Defines/QVVariables.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowExtensions.h"
#include "Prompts/QVPromptForUserInputController.h"
#include "Utility/Tokens/TokenText.h"

using namespace ExecutorTest;

namespace
{
class PromptForUserInputAction : public ExecutorFixture
{
protected:
    void SetUp() override
    {
        ExecutorFixture::SetUp();
        QVVariables::Finish();
        QVVariables::Start();
    }
    void TearDown() override
    {
        if (QPointer<QVPromptForUserInputController> open = OpenPrompt())
        {
            open->Kill();
            TestSupport::RunMainLoopUntil([&] { return open.isNull(); }, 5);
        }
        ExecutorFixture::TearDown();
        QVVariables::ExecutionAllFinished();
        QVVariables::Finish();
    }

    static QVPromptForUserInputController* OpenPrompt()
    {
        return qvr::windowControllerWithClass<QVPromptForUserInputController>();
    }

    static std::unique_ptr<APromptForUserInput> NewPrompt()
    {
        auto prompt = std::make_unique<APromptForUserInput>();
        prompt->InitializeFromDictionary(
            {{QStringLiteral("MacroActionType"), QStringLiteral("PromptForUserInput")},
             {QStringLiteral("Title"), QStringLiteral("Details")},
             {QStringLiteral("Variables"),
              QVariantList{QVariantMap{{QStringLiteral("Variable"), QStringLiteral("PFUIName")},
                                       {QStringLiteral("Default"), QStringLiteral("typed")}}}}});
        return prompt;
    }

    static QString Global(const QString& name)
    {
        return QVVariables::GetWithPassword(VariableInstanceInformation(), name, QVVariables::AllowNil::Yes)
            .value_or(QStringLiteral("(none)"));
    }
};
} // namespace

TEST_F(PromptForUserInputAction, OKWritesAndGoesOnWhileCancelCancelsAndWritesNothing)
{
    struct Case
    {
        const char* name;
        Qt::Key key;
        QString button;
        int afterRuns;
        QString stored;
    } cases[] = {
        {"OK", Qt::Key_Return, QStringLiteral("OK"), 1, QStringLiteral("typed")},
        {"Cancel", Qt::Key_Escape, QStringLiteral("Cancel"), 0, QStringLiteral("(none)")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QVVariables::Set(VariableInstanceInformation(), QStringLiteral("PFUIName"), QString(),
                         QStringLiteral("Test"));
        QString seenAfter = QStringLiteral("(not run)");
        QString windowAfter;
        auto after = NewProbe();
        after->onDo = [&]
        {
            seenAfter = TokenText::GetResult(QStringLiteral("%PromptButton%"));
            windowAfter = HExecuteActionListManager::ExecutingLastWindowID();
        };
        Run(ListBuilder().Add(NewPrompt()).Scripted(after).Build());
        ASSERT_TRUE(TickUntil([] { return OpenPrompt() != nullptr; }, 50));
        QVPromptForUserInputController* prompt = OpenPrompt();
        const QString windowNumber = QString::number(qint64(prompt->window()->winId()));
        EXPECT_EQ(prompt->title(), QStringLiteral("Details"));
        EXPECT_EQ(prompt->prompt(), QStringLiteral("Please enter the details for these variables."));
        Ticks(5);
        EXPECT_TRUE(HExecuteActionListManager::IsExecuting());
        ASSERT_TRUE(TestSupport::RunMainLoopUntil(
            [&] { return QApplication::activeWindow() == prompt->window(); }, 5));
        QPointer<QVPromptForUserInputController> open = prompt;
        QTest::keyClick(QApplication::focusWidget(), c.key);
        // The key's button is clicked on the next turn of the main loop.
        ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return !open || open->IsComplete(); }, 5));
        ASSERT_TRUE(TickUntil([] { return !HExecuteActionListManager::IsExecuting(); }, 200));
        EXPECT_EQ(after->started, c.afterRuns);
        if (c.afterRuns)
        {
            EXPECT_EQ(seenAfter, c.button);
            // The prompt was the group's last window.
            EXPECT_EQ(windowAfter, windowNumber);
        }
        EXPECT_EQ(Global(QStringLiteral("PFUIName")), c.stored);
    }
}

TEST_F(PromptForUserInputAction, AnAbortClosesTheWindow)
{
    auto prompt = NewPrompt();
    EXPECT_TRUE(prompt->HasTimeOut());
    EXPECT_EQ(prompt->DefaultTimeOutPeriod(), 356400);
    Run(ListBuilder().Add(std::move(prompt)).Build());
    ASSERT_TRUE(TickUntil([] { return OpenPrompt() != nullptr; }, 50));
    QPointer<QVPromptForUserInputController> open = OpenPrompt();
    Ticks(5);
    EXPECT_FALSE(open->IsComplete());
    HExecuteActionListManager::CancelAllExecution();
    ASSERT_TRUE(TickUntil([] { return !HExecuteActionListManager::IsExecuting(); }, 200));
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return open.isNull(); }, 5));
    EXPECT_EQ(OpenPrompt(), nullptr);
}

TEST(PromptForUserInputLoading, KeysReadAsTheyAreFoundAndSaveWhole)
{
    const QVariantList defaults = APromptForUserInput::DefaultButtons();
    const QVariantList oneVariable{QVariantMap{{"Variable", "A"}, {"Default", "1"}}};
    struct Case
    {
        const char* name;
        QVariantMap dictionary;
        QString title;
        QVariantList variables;
        QVariantList buttons;
    } cases[] = {
        {"no keys", {}, QStringLiteral("Untitled"), {}, defaults},
        {"a number as the title", {{"Title", qint64(3)}}, QStringLiteral("Untitled"), {}, defaults},
        {"an empty button list stays empty",
         {{"Buttons", QVariantList()}},
         QStringLiteral("Untitled"),
         {},
         {}},
        {"buttons that are not a list", {{"Buttons", "OK"}}, QStringLiteral("Untitled"), {}, defaults},
        {"variables that are not a list",
         {{"Title", "T"}, {"Variables", "A"}},
         QStringLiteral("T"),
         {},
         defaults},
        {"a variable list", {{"Variables", oneVariable}}, QStringLiteral("Untitled"), oneVariable, defaults},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QVariantMap dictionary = c.dictionary;
        dictionary.insert(QStringLiteral("MacroActionType"), QStringLiteral("PromptForUserInput"));
        auto action = Load(dictionary);
        auto* prompt = dynamic_cast<APromptForUserInput*>(action.get());
        ASSERT_TRUE(prompt);
        EXPECT_EQ(prompt->GetTitle(), c.title);
        EXPECT_EQ(prompt->GetPrompt(), QStringLiteral("Please enter the details for these variables."));
        EXPECT_TRUE(PlistEqual(prompt->GetVariables(), c.variables));
        EXPECT_TRUE(PlistEqual(prompt->GetButtons(), c.buttons));
        const QVariantMap saved = action->CopyToPropertyList();
        for (const char* key : {"Title", "Prompt", "Variables", "Buttons"})
            EXPECT_TRUE(saved.contains(QString::fromLatin1(key))) << key;
        EXPECT_TRUE(PlistEqual(action->Clone()->CopyToPropertyList(), saved));
    }
    auto action = Load({{"MacroActionType", "PromptForUserInput"}, {"Title", "Ask"}});
    EXPECT_EQ(action->InternalGetActionDescriptionString(), QStringLiteral("Prompt for User Input: Ask"));
    EXPECT_TRUE(action->GetAddActionByNameExtraSearchString().contains(QStringLiteral("InputBox")));
}
