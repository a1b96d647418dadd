// The Repeat action: its stored forms, its pass count and its place among the loops.
#include "Actions/ExecutorFixture.h"

#include "Actions/ActionTestSupport.h"
#include "Actions/ControlFlow/ACancel.h"
#include "Actions/ControlFlow/ARepeat.h"
#include "Defines/QVUserNotifications.h"
#include "LogTestSupport.h"

using namespace ExecutorTest;

namespace RepeatTests
{
QVariantMap RepeatKeys(QVariantMap keys)
{
    keys.insert(QStringLiteral("MacroActionType"), QStringLiteral("Repeat"));
    return keys;
}

class RepeatRun : public ExecutorFixture
{
protected:
    void SetUp() override
    {
        ExecutorFixture::SetUp();
        QVUserNotifications::SetPresenterHook(
            [this](QVUserNotificationKind, const QString&, const QString& text) { mShown.append(text); });
    }
    void TearDown() override
    {
        QVUserNotifications::SetPresenterHook({});
        ExecutorFixture::TearDown();
    }

    // A Repeat of `count` around the actions, then `after`.
    void RunRepeat(const QString& count, std::vector<std::unique_ptr<HBaseAction>> body,
                   const ProbePtr& after, bool displayProgress = false)
    {
        auto repeat = std::make_unique<ARepeat>();
        repeat->SetCountExpression(count);
        repeat->SetDisplayProgress(displayProgress);
        for (auto& action : body)
            repeat->GetActionList()->AppendAction(std::move(action));
        auto list = std::make_shared<HActionList>();
        list->AppendAction(std::move(repeat));
        list->AppendAction(std::make_unique<ScriptedAction>(after, Settings{}));
        Run(list);
    }

    bool Finished()
    {
        return TickUntil([] { return !HExecuteActionListManager::IsExecuting(); }, 2000);
    }

    QStringList mShown;
};

std::vector<std::unique_ptr<HBaseAction>> Body(const ProbePtr& probe)
{
    std::vector<std::unique_ptr<HBaseAction>> body;
    body.push_back(std::make_unique<ScriptedAction>(probe, Settings{}));
    return body;
}

TEST(RepeatAction, LoadsItsCountFromEitherKeyAndSavesTheExpression)
{
    const struct
    {
        QVariantMap keys;
        const char* expression;
        bool progress;
    } cases[] = {
        {{}, "1", false},
        {{{"CountExpression", "N * 2"}, {"DisplayProgress", true}}, "N * 2", true},
        // Old files kept a plain number, read as a 32-bit integer.
        {{{"Count", 3}}, "3", false},
        {{{"Count", 3.9}}, "3", false},
        {{{"Count", qint64(1) << 40}}, "2147483647", false},
        {{{"CountExpression", 4}, {"Count", 7}}, "7", false},
        {{{"CountExpression", 4}}, "1", false},
        {{{"DisplayProgress", 1}}, "1", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(QVFormat("%@", c.keys).toStdString());
        const auto action = Load(RepeatKeys(c.keys));
        const auto* repeat = dynamic_cast<const ARepeat*>(action.get());
        ASSERT_NE(repeat, nullptr);
        EXPECT_EQ(repeat->GetCountExpression(), QString::fromLatin1(c.expression));
        EXPECT_EQ(repeat->GetDisplayProgress(), c.progress);
        QVariantMap saved;
        repeat->SaveToDictionary(saved);
        EXPECT_EQ(saved.value("CountExpression"), QVariant(QString::fromLatin1(c.expression)));
        EXPECT_EQ(saved.contains("DisplayProgress"), c.progress);
        EXPECT_TRUE(saved.contains("Actions"));
        EXPECT_TRUE(repeat->IsLoop());
        EXPECT_TRUE(repeat->ActionCanFail());
        EXPECT_FALSE(repeat->DefaultStopOnFailure());
    }
}

TEST(RepeatAction, PassCountRoundsHalvesAwayFromZeroWithinRange)
{
    const struct
    {
        double value;
        int32_t passes;
    } cases[] = {{2.5, 3},
                 {2.49, 2},
                 {-2.5, -3},
                 {0, 0},
                 {0.5, 1},
                 {1e300, 2147483647},
                 {-1e300, -2147483647 - 1},
                 {std::nan(""), 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ARepeat::PassCount(c.value), c.passes) << c.value;
}

TEST_F(RepeatRun, RunsTheRoundedNumberOfPasses)
{
    const struct
    {
        const char* count;
        int passes;
    } cases[] = {{"2.5", 3}, {"3", 3}, {"-1", 0}, {"0", 0}, {"1 + 1", 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.count);
        auto inside = NewProbe(), after = NewProbe();
        RunRepeat(QString::fromLatin1(c.count), Body(inside), after);
        ASSERT_TRUE(Finished());
        EXPECT_EQ(inside->started, c.passes);
        EXPECT_EQ(after->started, 1);
    }
    EXPECT_TRUE(mShown.isEmpty());
}

TEST_F(RepeatRun, ACountThatDoesNotCalculateFailsButTheMacroGoesOn)
{
    auto inside = NewProbe(), after = NewProbe();
    RunRepeat(QStringLiteral("2 +"), Body(inside), after);
    ASSERT_TRUE(Finished());
    EXPECT_EQ(inside->started, 0);
    EXPECT_EQ(after->started, 1);
    ASSERT_EQ(mShown.size(), 1);
    EXPECT_TRUE(mShown[0].contains(QStringLiteral("Repeat failed to evaluate 2 +")))
        << mShown[0].toStdString();
}

TEST_F(RepeatRun, AnEmptyListCompletesAtOnceWhateverItsCount)
{
    auto after = NewProbe();
    RunRepeat(QStringLiteral("1000000000"), {}, after);
    ASSERT_TRUE(TickUntil([&] { return after->started == 1; }, 5));
}

TEST_F(RepeatRun, BreakEndsTheLoopAndContinueEndsOnlyThePass)
{
    auto before = NewProbe(), afterCancel = NewProbe(), after = NewProbe();
    std::vector<std::unique_ptr<HBaseAction>> body = Body(before);
    body.push_back(std::make_unique<ACancel>(kContinueLoop));
    body.push_back(std::make_unique<ScriptedAction>(afterCancel, Settings{}));
    RunRepeat(QStringLiteral("4"), std::move(body), after);
    ASSERT_TRUE(Finished());
    EXPECT_EQ(before->started, 4);
    EXPECT_EQ(afterCancel->started, 0);
    EXPECT_EQ(after->started, 1);

    auto beforeBreak = NewProbe(), afterBreak = NewProbe(), afterLoop = NewProbe();
    body = Body(beforeBreak);
    body.push_back(std::make_unique<ACancel>(kBreakFromLoop));
    body.push_back(std::make_unique<ScriptedAction>(afterBreak, Settings{}));
    RunRepeat(QStringLiteral("4"), std::move(body), afterLoop);
    ASSERT_TRUE(Finished());
    EXPECT_EQ(beforeBreak->started, 1);
    EXPECT_EQ(afterBreak->started, 0);
    EXPECT_EQ(afterLoop->started, 1);
}

TEST_F(RepeatRun, ProgressRisesPassByPassAndTheWindowClosesAtTheEnd)
{
    ScopedLogPreferences logging({{"Debug", "DisplayProgress"}});
    auto inside = NewProbe(), after = NewProbe();
    RunRepeat(QStringLiteral("4"), Body(inside), after, true);
    ASSERT_TRUE(Finished());
    EXPECT_EQ(inside->started, 4);
    QStringList shown;
    for (const QString& line : ScopedLogPreferences::Lines())
        if (line.contains(QStringLiteral("Quavrel Repeat Progress at ")))
            shown.append(line.section(QStringLiteral(" at "), -1));
    ASSERT_GE(shown.size(), 6);
    EXPECT_EQ(shown.first().toDouble(), -1);
    EXPECT_EQ(shown.last().toDouble(), 1000);
    // Never backwards, and below the close value until the end.
    for (qsizetype i = 1; i + 1 < shown.size(); ++i)
    {
        EXPECT_GE(shown[i].toDouble(), shown[i - 1].toDouble()) << i;
        EXPECT_LT(shown[i].toDouble(), 100) << i;
    }
}

TEST_F(RepeatRun, AbortingTheLoopClosesItsWindowAndStopsThePass)
{
    ScopedLogPreferences logging({{"Debug", "DisplayProgress"}});
    auto hang = NewProbe(Behaviour::Hang), after = NewProbe();
    RunRepeat(QStringLiteral("3"), Body(hang), after, true);
    ASSERT_TRUE(TickUntil([&] { return hang->started == 1; }));
    HExecuteActionListManager::CancelAllExecution();
    ASSERT_TRUE(Finished());
    EXPECT_EQ(hang->aborted, 1);
    EXPECT_EQ(hang->started, 1);
    const QString last = ScopedLogPreferences::Lines().last();
    EXPECT_TRUE(last.contains(QStringLiteral("Quavrel Repeat Progress at "))) << last.toStdString();
    EXPECT_EQ(last.section(QStringLiteral(" at "), -1).toDouble(), 1000);
}

} // namespace RepeatTests
