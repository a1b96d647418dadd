// Prompt With List run by the executor on the test clock through a recording list window: what
// the window is opened with, the chosen values written to the destination (several each with a
// line feed, one alone), the typed text and modifiers left for the macro, the failures of an
// empty list, a closed window and a window this system does not have, and abandoning the
// window when the macro is cancelled.
#include <gtest/gtest.h>

#include "Actions/ActionTestSupport.h"
#include "Actions/Executor/HEngineWindows.h"
#include "Actions/ExecutorFixture.h"
#include "Actions/Prompts/APromptWithList.h"
#include "Defines/QVVariables.h"
#include "Prompts/QVEngineWindows.h"
#include "TestSupport.h"
#include "Utility/Keyboard/SystemDefinedKeys.h"

using namespace ExecutorTest;

namespace PromptWithListTests
{
// A list window that records how it was opened and answers as the test says.
struct RecordingListWindows : HEngineWindows
{
    struct Window : HPromptWithListController
    {
        explicit Window(RecordingListWindows& owner) : owner(owner) {}
        bool IsComplete() override { return owner.complete; }
        void ActionDestroyed() override { ++owner.destroyed; }
        std::optional<QString> Answer() override { return owner.answer; }
        QString AnswerText() override { return owner.typed; }
        uint32_t AnswerModifiers() override { return owner.modifiers; }
        void Abandon() override { ++owner.abandoned; }
        RecordingListWindows& owner;
    };
    QVResult<std::unique_ptr<HPromptWithListController>>
    NewPromptWithListWindow(const HPromptWithListContents& contents) override
    {
        ++opened;
        shown = contents;
        return std::unique_ptr<HPromptWithListController>(std::make_unique<Window>(*this));
    }
    int opened = 0;
    HPromptWithListContents shown;
    bool complete = false;
    int destroyed = 0;
    int abandoned = 0;
    std::optional<QString> answer;
    QString typed;
    uint32_t modifiers = 0;
};

class PromptWithListRun : public ExecutorFixture
{
protected:
    void SetUp() override
    {
        ExecutorFixture::SetUp();
        QVVariables::Finish();
        QVVariables::Start();
        HEngineWindows::Install(mWindows);
    }
    void TearDown() override
    {
        ExecutorFixture::TearDown();
        QVEngineWindows::InstallEngineWindows();
        QVVariables::ExecutionAllFinished();
        QVVariables::Finish();
    }

    static QString Variable(const QString& name)
    {
        return QVVariables::GetWithPassword(QVVariables::NullInstance(), name, QVVariables::AllowNil::Yes)
            .value_or(QStringLiteral("(none)"));
    }

    // A prompt on the variable List, writing back to it unless a destination variable is given.
    std::unique_ptr<APromptWithList> NewPrompt(const QString& destination = QString())
    {
        auto prompt = std::make_unique<APromptWithList>();
        prompt->Source().SetSourceType(ActionTextSourceType::kVariable);
        prompt->Source().SetVariable(QStringLiteral("List"));
        if (!destination.isEmpty())
        {
            prompt->Destination().SetSourceType(ActionTextSourceType::kVariable);
            prompt->Destination().SetVariable(destination);
        }
        return prompt;
    }

    struct Outcome
    {
        QString result = QStringLiteral("(not run)");
        QString typed;
        QString modifiers;
    };

    // Runs the prompt; once its window is open, the window completes as set up.
    Outcome RunPrompt(std::unique_ptr<HBaseAction> prompt, bool stopOnFailure = false)
    {
        prompt->SetStopOnFailure(stopOnFailure);
        Outcome outcome;
        auto after = NewProbe();
        after->onDo = [&outcome]
        {
            outcome.result = HExecuteActionListManager::ExecutingActionResult();
            outcome.typed = HExecuteActionListManager::ExecutingPromptWithListText();
            outcome.modifiers = HExecuteActionListManager::ExecutingPromptWithListModifiers();
        };
        const int opened = mWindows->opened;
        Run(ListBuilder().Add(std::move(prompt)).Scripted(after).Build());
        EXPECT_TRUE(TickUntil([&] { return mWindows->opened > opened || !HExecuteActionListManager::IsExecuting(); }));
        // The action waits for the window.
        Ticks(5);
        if (mWindows->opened > opened)
        {
            EXPECT_TRUE(HExecuteActionListManager::IsExecuting());
        }
        mWindows->complete = true;
        EXPECT_TRUE(TickUntil([] { return !HExecuteActionListManager::IsExecuting(); }));
        mWindows->complete = false;
        return outcome;
    }

    std::shared_ptr<RecordingListWindows> mWindows = std::make_shared<RecordingListWindows>();
};

TEST_F(PromptWithListRun, OpensTheWindowWithTheListAndItsSettings)
{
    QVVariables::Set(QVVariables::NullInstance(), QStringLiteral("List"), QStringLiteral("Safari\nMail\nMusic"),
                     QVVariables::kFromEngineUnitTest);
    QVVariables::Set(QVVariables::NullInstance(), QStringLiteral("Who"), QStringLiteral("Ann"),
                     QVVariables::kFromEngineUnitTest);
    auto prompt = NewPrompt(QStringLiteral("Picked"));
    prompt->mWindowTitle = QStringLiteral("For %Variable%Who%");
    prompt->mInitialSearch = QStringLiteral("%Variable%Who%'s");
    prompt->mWidth = ByNameWidth::kWide;
    prompt->mSort = false;
    prompt->mAllowMultiple = true;
    prompt->mAlwaysShowAllEntries = true;
    prompt->mTrimLines = false;
    const QString uid = prompt->GetPromptUID();
    mWindows->answer = QStringLiteral("Mail");
    RunPrompt(std::move(prompt));
    const HPromptWithListContents& shown = mWindows->shown;
    EXPECT_EQ(shown.list, QStringLiteral("Safari\nMail\nMusic"));
    EXPECT_EQ(shown.title, QStringLiteral("For Ann"));
    EXPECT_EQ(shown.initialSearch, QStringLiteral("Ann's"));
    EXPECT_EQ(shown.width, ByNameWidth::kWide);
    EXPECT_FALSE(shown.sort);
    EXPECT_TRUE(shown.allowMultiple);
    EXPECT_TRUE(shown.alwaysShowAllEntries);
    EXPECT_FALSE(shown.trimLines);
    EXPECT_EQ(shown.promptUID, uid);
    EXPECT_EQ(mWindows->destroyed, 0);
}

TEST_F(PromptWithListRun, WritesTheChoiceAndLeavesWhatWasTypedOrFailsWithoutOne)
{
    QVVariables::Set(QVVariables::NullInstance(), QStringLiteral("List"), QStringLiteral("Safari\nMail\nMusic"),
                     QVVariables::kFromEngineUnitTest);
    struct Case
    {
        const char* name;
        std::optional<QString> answer;
        uint32_t modifiers;
        QString result;
        QString picked;
    } cases[] = {
        {"two chosen", QStringLiteral("Safari\nMail\n"), 0x0100 | 0x0200, QStringLiteral("OK"), QStringLiteral("Safari\nMail\n")},
        {"one chosen", QStringLiteral("Music"), 0, QStringLiteral("OK"), QStringLiteral("Music")},
        {"closed without a choice", std::nullopt, 0, QStringLiteral("Prompt With List returned without an answer"),
         QStringLiteral("(none)")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QVVariables::Remove(QVVariables::NullInstance(), QStringLiteral("Picked"), QVVariables::kFromEngineUnitTest);
        mWindows->answer = c.answer;
        mWindows->typed = QStringLiteral("mu");
        mWindows->modifiers = c.modifiers;
        const Outcome outcome = RunPrompt(NewPrompt(QStringLiteral("Picked")));
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(Variable(QStringLiteral("Picked")), c.picked);
        if (c.answer)
        {
            EXPECT_EQ(outcome.typed, QStringLiteral("mu"));
            EXPECT_EQ(outcome.modifiers, SystemDefinedKeys::GetModifierText(c.modifiers));
        }
    }
    EXPECT_EQ(SystemDefinedKeys::GetModifierText(0x0300), QStringLiteral("⇧⌘"));

    // The default destination is the source itself.
    mWindows->answer = QStringLiteral("Mail");
    EXPECT_EQ(RunPrompt(NewPrompt()).result, QStringLiteral("OK"));
    EXPECT_EQ(Variable(QStringLiteral("List")), QStringLiteral("Mail"));
}

TEST_F(PromptWithListRun, AnEmptyClipboardFailsAndStopsTheMacro)
{
    auto prompt = std::make_unique<APromptWithList>();
    EXPECT_EQ(prompt->Source().GetSourceType(), ActionTextSourceType::kClipboard);
    const Outcome outcome = RunPrompt(std::move(prompt));
    EXPECT_EQ(outcome.result, QStringLiteral("Prompt With List failed with no result"));
    EXPECT_EQ(mWindows->opened, 0);
    EXPECT_EQ(RunPrompt(std::make_unique<APromptWithList>(), true).result, QStringLiteral("(not run)"));
}

TEST_F(PromptWithListRun, FailsClearlyWhereTheSystemHasNoListWindow)
{
    HEngineWindows::Install(std::make_shared<HEngineWindows>());
    QVVariables::Set(QVVariables::NullInstance(), QStringLiteral("List"), QStringLiteral("Safari"),
                     QVVariables::kFromEngineUnitTest);
    EXPECT_EQ(RunPrompt(NewPrompt()).result, QStringLiteral("The Prompt With List window is not available on this system"));
    EXPECT_EQ(Variable(QStringLiteral("List")), QStringLiteral("Safari"));
}

TEST_F(PromptWithListRun, CancellingTheMacroAbandonsTheWindow)
{
    QVVariables::Set(QVVariables::NullInstance(), QStringLiteral("List"), QStringLiteral("Safari"),
                     QVVariables::kFromEngineUnitTest);
    auto after = NewProbe();
    Run(ListBuilder().Add(NewPrompt()).Scripted(after).Build());
    ASSERT_TRUE(TickUntil([&] { return mWindows->opened == 1; }));
    HExecuteActionListManager::CancelAllExecution();
    ASSERT_TRUE(TickUntil([] { return !HExecuteActionListManager::IsExecuting(); }));
    EXPECT_EQ(mWindows->abandoned, 1);
    EXPECT_EQ(after->started, 0);
}

TEST(PromptWithListLoading, DefaultsKeysAndDescriptions)
{
    auto fresh = HBaseAction::CreateActionOfType(HActionType::PromptWithList);
    QVariantMap saved = fresh->CopyToPropertyList(false);
    EXPECT_EQ(saved.value("PromptUID").toString().size(), 36);
    saved.remove("PromptUID");
    const QVariantMap expected{
        {"MacroActionType", "PromptWithList"}, {"Source", "Clipboard"}, {"TimeOutAbortsMacro", true}};
    EXPECT_TRUE(PlistEqual(saved, expected)) << DescribeDifference(expected, saved).toStdString();
    EXPECT_TRUE(fresh->ActionCanFail());
    EXPECT_TRUE(fresh->DefaultStopOnFailure());
    EXPECT_EQ(fresh->DefaultTimeOutPeriod(), 356400);

    const QVariantMap stored{{"MacroActionType", "PromptWithList"}, {"PromptUID", "ABC"},
                             {"WindowTitle", "Pick"},               {"InitialSearch", qint64(2)},
                             {"WindowWidth", "wide"},               {"AllowMultiple", true},
                             {"Sort", qint64(0)},                   {"TrimLines", false},
                             {"Source", "Variable"},                {"Variable", "List"}};
    auto action = Load(stored);
    auto* prompt = dynamic_cast<APromptWithList*>(action.get());
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->GetPromptUID(), QStringLiteral("ABC"));
    EXPECT_EQ(prompt->mInitialSearch, QString());
    EXPECT_EQ(prompt->mWidth, ByNameWidth::kNormal);
    EXPECT_TRUE(prompt->mAllowMultiple);
    EXPECT_TRUE(prompt->mSort);
    EXPECT_FALSE(prompt->mTrimLines);
    EXPECT_EQ(action->Clone()->CopyToPropertyList(), action->CopyToPropertyList());
    EXPECT_EQ(action->CopyToPropertyList(false).value("PromptUID"), QVariant(QStringLiteral("ABC")));
    EXPECT_EQ(action->GetAddActionByNameExtraSearchString(), (QStringList{"ask", "choose", "select", "input"}));
    EXPECT_TRUE(action->InternalGetActionDescriptionString().startsWith(QStringLiteral("Prompt With List “Pick” from ")))
        << action->InternalGetActionDescriptionString().toStdString();
}

} // namespace PromptWithListTests
