// Prompt for Snippet run by the real executor against a window of the test's own: the window is
// given the expanded title and snippet (the %Ask…% fields untouched); OK disposes of the
// rebuilt text as the action's disposition says, Cancel cancels the macro and stores nothing,
// an abort closes the window. The stored keys load and save as a macro file holds them.
#include <gtest/gtest.h>

#include "Actions/Executor/HEngineWindows.h"
#include "Actions/Executor/HExecuteActionListManager.h"
#include "Actions/Prompts/APromptForSnippet.h"
#include "Actions/Variables/VariableActionFixture.h"

namespace
{
// What the test does to the window, and what the action did to it.
struct SnippetWindowState
{
    HPromptForSnippetContents shown;
    bool open = false;
    bool destroyed = false;
    bool closed = false;
    bool cancel = false;
    QString button;
    std::optional<QString> result;
};

class TestSnippetWindow final : public HPromptForSnippetController
{
public:
    explicit TestSnippetWindow(std::shared_ptr<SnippetWindowState> state) : mState(std::move(state)) {}
    bool IsComplete() override { return mState->closed; }
    void ActionDestroyed() override
    {
        mState->destroyed = true;
        mState->open = false;
    }
    bool Cancel() override { return mState->cancel; }
    QString ResultButton() override { return mState->button; }
    std::optional<QString> Result() override { return mState->result; }
    int64_t WindowNumber() override { return 0; }

private:
    std::shared_ptr<SnippetWindowState> mState;
};

class SnippetWindows final : public HEngineWindows
{
public:
    QVResult<std::unique_ptr<HPromptForSnippetController>>
    NewPromptForSnippet(const HPromptForSnippetContents& contents) override
    {
        state->shown = contents;
        state->open = true;
        return std::unique_ptr<HPromptForSnippetController>(std::make_unique<TestSnippetWindow>(state));
    }
    std::shared_ptr<SnippetWindowState> state = std::make_shared<SnippetWindowState>();
};

class PromptForSnippetAction : public VariableActionFixture
{
protected:
    void SetUp() override
    {
        VariableActionFixture::SetUp();
        HEngineWindows::Install(mWindows);
    }
    void TearDown() override
    {
        HEngineWindows::Install(nullptr);
        VariableActionFixture::TearDown();
    }

    // Starts the snippet action followed by one that records that the macro went on.
    void Start(QVariantMap snippet)
    {
        snippet.insert(QStringLiteral("MacroActionType"), QStringLiteral("PromptForSnippet"));
        snippet.insert(QStringLiteral("ActionUID"), kActionUID);
        auto list = std::make_shared<HActionList>();
        list->AppendAction(Load(snippet));
        list->AppendAction(Load({{"MacroActionType", "SetVariableToText"},
                                 {"Variable", "SnippetWentOn"},
                                 {"Text", "yes"}}));
        Run(list);
        ASSERT_TRUE(TickUntil([&] { return State().open; }));
    }
    void Close(bool cancel, const std::optional<QString>& result)
    {
        State().cancel = cancel;
        State().button = cancel ? QStringLiteral("Cancel") : QStringLiteral("OK");
        State().result = result;
        State().closed = true;
    }
    bool Finish()
    {
        return TestSupport::RunMainLoopUntil(
            [&]
            {
                Tick();
                return !HExecuteActionListManager::IsExecuting();
            },
            10);
    }
    SnippetWindowState& State() { return *mWindows->state; }

    std::shared_ptr<SnippetWindows> mWindows = std::make_shared<SnippetWindows>();
};

TEST_F(PromptForSnippetAction, ShowsTheExpandedSnippetWithItsFieldsUntouched)
{
    Put(QStringLiteral("SnipWho"), QStringLiteral("Ada"));
    Start({{"Title", "For %Variable%SnipWho%"}, {"Text", "Dear %Variable%SnipWho%, %Ask3:hi% %Ask=SnipWho%"}});
    EXPECT_EQ(State().shown.title, QStringLiteral("For Ada"));
    EXPECT_EQ(State().shown.text, QStringLiteral("Dear Ada, %Ask3:hi% %Ask=SnipWho%"));
    Close(true, std::nullopt);
    ASSERT_TRUE(Finish());
}

TEST_F(PromptForSnippetAction, OKDisposesTheResultWhileCancelCancelsTheMacro)
{
    struct Case
    {
        const char* name;
        bool cancel;
        std::optional<QString> result;
        QString stored;
        QString wentOn;
    } cases[] = {
        {"OK", false, QStringLiteral("filled in\n"), QStringLiteral("filled in\n"), QStringLiteral("yes")},
        {"Cancel", true, std::nullopt, QStringLiteral("before"), QStringLiteral("no")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Put(QStringLiteral("SnipResult"), QStringLiteral("before"));
        Put(QStringLiteral("SnippetWentOn"), QStringLiteral("no"));
        mWindows->state = std::make_shared<SnippetWindowState>();
        Start({{"Text", "%Ask%"}, {"DisplayKind", "Variable"}, {"Variable", "SnipResult"}});
        Close(c.cancel, c.result);
        ASSERT_TRUE(Finish());
        EXPECT_EQ(Get(QStringLiteral("SnipResult")), c.stored);
        EXPECT_EQ(Get(QStringLiteral("SnippetWentOn")), c.wentOn);
        EXPECT_FALSE(FailureLogged());
    }
}

TEST_F(PromptForSnippetAction, AFileThatCannotBeWrittenFailsTheAction)
{
    Start({{"Text", "x"}, {"DisplayKind", "File"}, {"SaveToPath", "/proc/no-such-folder/out.txt"}});
    Close(false, QStringLiteral("x"));
    ASSERT_TRUE(Finish());
    EXPECT_TRUE(FailureLogged());
}

TEST_F(PromptForSnippetAction, AbortingClosesTheWindow)
{
    Start({{"Text", "%Ask%"}});
    HExecuteActionListManager::CancelAllExecution();
    ASSERT_TRUE(Finish());
    EXPECT_TRUE(State().destroyed);
}

TEST_F(PromptForSnippetAction, WithoutAWindowTheActionFailsClearly)
{
    HEngineWindows::Install(nullptr);
    const std::optional<QString> failure = RunAction({{"MacroActionType", "PromptForSnippet"}, {"Text", "%Ask%"}});
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->contains(QStringLiteral("is not available on this system"))) << failure->toStdString();
}

TEST_F(PromptForSnippetAction, KeysLoadAndSaveAsStored)
{
    APromptForSnippet fresh;
    EXPECT_EQ(fresh.GetTitle(), QStringLiteral("Fill in the Snippet Fields"));
    EXPECT_EQ(fresh.GetDisplayKind(), kDisplayResultsPasting);
    EXPECT_FALSE(fresh.ActionCanFail());

    APromptForSnippet bare;
    bare.InitializeFromDictionary({{"MacroActionType", "PromptForSnippet"}, {"Title", 3}});
    EXPECT_EQ(bare.GetTitle(), QStringLiteral(""));
    EXPECT_EQ(bare.GetText(), QStringLiteral(""));
    EXPECT_EQ(bare.GetProcessingMode(), kNormal);
    EXPECT_EQ(bare.GetDisplayKind(), kDisplayResultsPasting);
    QVariantMap saved;
    bare.SaveToDictionary(saved);
    EXPECT_FALSE(saved.contains(QStringLiteral("ProcessingMode")));
    EXPECT_EQ(PlistString(saved.value(QStringLiteral("Title"))), QStringLiteral(""));

    const QVariantMap stored{{"MacroActionType", "PromptForSnippet"}, {"Title", "T"},     {"Text", "%Ask%"},
                             {"ProcessingMode", "TextTokensOnly"},   {"DisplayKind", "File"}, {"SaveToPath", "/tmp/s"}};
    APromptForSnippet loaded;
    loaded.InitializeFromDictionary(stored);
    EXPECT_EQ(loaded.GetProcessingMode(), kTextTokensOnly);
    EXPECT_EQ(loaded.GetSaveToPath(), QStringLiteral("/tmp/s"));
    EXPECT_TRUE(loaded.ActionCanFail());
    auto copy = loaded.Clone();
    QVariantMap resaved;
    copy->SaveToDictionary(resaved);
    // The type name is the action list's to write.
    for (const QString& key : stored.keys())
        if (key != QStringLiteral("MacroActionType"))
        {
            EXPECT_TRUE(PlistEqual(resaved.value(key), stored.value(key))) << key.toStdString();
        }
}
} // namespace
