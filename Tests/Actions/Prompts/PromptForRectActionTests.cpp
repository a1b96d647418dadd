// Prompt for Screen Rectangle run by the real executor against a picker of the test's own: the
// picked outcome goes into the variable as numbers only, normalised unless negative sizes are
// kept; Escape (an outcome that is not good) cancels the macro and leaves the variable; an
// invalid variable name fails before any picker starts; an abort ends the picker.
#include <gtest/gtest.h>

#include "Actions/Executor/HEngineWindows.h"
#include "Actions/Executor/HExecuteActionListManager.h"
#include "Actions/Prompts/APromptForRect.h"
#include "Actions/Variables/VariableActionFixture.h"

namespace
{
struct PickerState
{
    int started = 0;
    bool wantRect = false;
    bool destroyed = false;
    bool complete = false;
    bool good = false;
    QRectF rect;
};

class TestPicker final : public HPromptForRectController
{
public:
    explicit TestPicker(std::shared_ptr<PickerState> state) : mState(std::move(state)) {}
    bool IsComplete() override { return mState->complete; }
    void ActionDestroyed() override { mState->destroyed = true; }
    bool Good() override { return mState->good; }
    QRectF ResultRect() override { return mState->rect; }

private:
    std::shared_ptr<PickerState> mState;
};

class Pickers final : public HEngineWindows
{
public:
    QVResult<std::unique_ptr<HPromptForRectController>> NewPromptForRect(bool wantRect) override
    {
        ++state->started;
        state->wantRect = wantRect;
        return std::unique_ptr<HPromptForRectController>(std::make_unique<TestPicker>(state));
    }
    std::shared_ptr<PickerState> state = std::make_shared<PickerState>();
};

class PromptForRectAction : public VariableActionFixture
{
protected:
    void SetUp() override
    {
        VariableActionFixture::SetUp();
        HEngineWindows::Install(mPickers);
    }
    void TearDown() override
    {
        HEngineWindows::Install(nullptr);
        VariableActionFixture::TearDown();
    }
    void Start(QVariantMap action)
    {
        action.insert(QStringLiteral("MacroActionType"), QStringLiteral("PromptForRect"));
        action.insert(QStringLiteral("ActionUID"), kActionUID);
        auto list = std::make_shared<HActionList>();
        list->AppendAction(Load(action));
        list->AppendAction(
            Load({{"MacroActionType", "SetVariableToText"}, {"Variable", "RectWentOn"}, {"Text", "yes"}}));
        Run(list);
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
    PickerState& State() { return *mPickers->state; }
    std::shared_ptr<Pickers> mPickers = std::make_shared<Pickers>();
};

TEST_F(PromptForRectAction, TheOutcomeIsStoredAsNumbers)
{
    struct Case
    {
        const char* name;
        const char* type;
        bool preserve;
        QRectF picked;
        QString stored;
    } cases[] = {
        {"a drag up and left, normalised", "Rect", false, QRectF(100, 200, -50, 60), "50,200,50,60"},
        {"the same drag kept as dragged", "Rect", true, QRectF(100, 200, -50, 60), "100,200,-50,60"},
        {"a click", "Rect", false, QRectF(30, 40, 0, 0), "30,40,0,0"},
        {"a point", "Point", false, QRectF(10, 20, 0, 0), "10,20"},
        // Kept negative sizes are only a rectangle's.
        {"a point ignores the setting", "Point", true, QRectF(7, 8, -3, -4), "7,8"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Put(QStringLiteral("Picked"), QStringLiteral("before"));
        mPickers->state = std::make_shared<PickerState>();
        Start({{"InputType", c.type}, {"Variable", "Picked"}, {"PreserveNegativeRectangles", c.preserve}});
        ASSERT_TRUE(TickUntil([&] { return State().started == 1; }));
        EXPECT_EQ(State().wantRect, QString::fromLatin1(c.type) == QStringLiteral("Rect"));
        State().good = true;
        State().rect = c.picked;
        State().complete = true;
        ASSERT_TRUE(Finish());
        EXPECT_EQ(Get(QStringLiteral("Picked")), c.stored);
        EXPECT_TRUE(State().destroyed);
    }
}

TEST_F(PromptForRectAction, ResultTextRoundsHalvesAwayFromZero)
{
    EXPECT_EQ(APromptForRect::ResultText(PromptForRectType::Rect, true, QRectF(0.5, -0.5, -2.5, 2.4)),
              QStringLiteral("1,-1,-3,2"));
    EXPECT_EQ(APromptForRect::ResultText(PromptForRectType::Point, false, QRectF(10.0, 20.0, 0, 0)),
              QStringLiteral("10,20"));
}

TEST_F(PromptForRectAction, EscapeCancelsTheMacroAndLeavesTheVariable)
{
    Put(QStringLiteral("Picked"), QStringLiteral("before"));
    Put(QStringLiteral("RectWentOn"), QStringLiteral("no"));
    Start({{"Variable", "Picked"}});
    ASSERT_TRUE(TickUntil([&] { return State().started == 1; }));
    State().complete = true;
    ASSERT_TRUE(Finish());
    EXPECT_EQ(Get(QStringLiteral("Picked")), QStringLiteral("before"));
    EXPECT_EQ(Get(QStringLiteral("RectWentOn")), QStringLiteral("no"));
    EXPECT_TRUE(State().destroyed);
}

TEST_F(PromptForRectAction, AnInvalidNameFailsBeforeAnyPickerStarts)
{
    Put(QStringLiteral("RectPart"), QStringLiteral("1st"));
    const std::optional<QString> failure =
        RunAction({{"MacroActionType", "PromptForRect"}, {"Variable", "%Variable%RectPart%"}});
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->startsWith(QStringLiteral("Failed to set variable “1st” (from “%Variable%RectPart%”)")))
        << failure->toStdString();
    EXPECT_EQ(State().started, 0);
}

TEST_F(PromptForRectAction, AbortingEndsThePicker)
{
    Start({{"Variable", "Picked"}});
    ASSERT_TRUE(TickUntil([&] { return State().started == 1; }));
    HExecuteActionListManager::CancelAllExecution();
    ASSERT_TRUE(Finish());
    EXPECT_TRUE(State().destroyed);
}

TEST_F(PromptForRectAction, KeysLoadAndSaveAsStored)
{
    struct Case
    {
        QVariantMap stored;
        PromptForRectType type;
        bool preserve;
        bool savesPreserve;
    } cases[] = {
        {{}, PromptForRectType::Rect, false, false},
        {{{"InputType", "Circle"}}, PromptForRectType::Rect, false, false},
        {{{"InputType", "Point"}, {"PreserveNegativeRectangles", true}}, PromptForRectType::Point, true, false},
        {{{"InputType", "Rect"}, {"PreserveNegativeRectangles", true}}, PromptForRectType::Rect, true, true},
        {{{"PreserveNegativeRectangles", 1}}, PromptForRectType::Rect, false, false},
    };
    for (const Case& c : cases)
    {
        APromptForRect action;
        QVariantMap stored = c.stored;
        stored.insert(QStringLiteral("MacroActionType"), QStringLiteral("PromptForRect"));
        action.InitializeFromDictionary(stored);
        EXPECT_EQ(action.GetInputType(), c.type);
        EXPECT_EQ(action.GetPreserveNegativeRectangles(), c.preserve);
        EXPECT_EQ(action.GetVariableText(), QStringLiteral("VarName"));
        QVariantMap saved;
        action.Clone()->SaveToDictionary(saved);
        EXPECT_EQ(saved.contains(QStringLiteral("PreserveNegativeRectangles")), c.savesPreserve);
        EXPECT_EQ(PlistString(saved.value(QStringLiteral("InputType"))),
                  QString::fromLatin1(kPromptForRectTypeNames[int(c.type)]));
    }
}
} // namespace
