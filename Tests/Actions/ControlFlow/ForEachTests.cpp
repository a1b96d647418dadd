// For Each against the real executor: the variable before each pass, taking items one at a time
// or gathering them first when progress is shown, "not yet" answers, loop control and the
// stored form.
#include "Actions/ExecutorFixture.h"

#include <deque>

#include "Actions/ControlFlow/ACancel.h"
#include "Actions/ControlFlow/AFor.h"
#include "Collections/CRangeCollection.h"
#include "Collections/CVariablesCollection.h"
#include "Defines/QVVariables.h"
#include "Defines/VariableInstanceInformation.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

using namespace ExecutorTest;

namespace ForEachTests
{
// A collection that answers from a script ("?" for "not yet") and writes what it is asked into
// a shared journal, with the executor tick it was asked on.
struct Journal
{
    std::vector<QString> events;
    std::vector<int> itemTicks;
    int aborts = 0;
};

class RecordingCollection : public CBaseCollection
{
public:
    RecordingCollection(QStringList script, std::shared_ptr<Journal> journal, const int* ticks)
        : mScript(std::move(script)), mJournal(std::move(journal)), mTicks(ticks)
    {
    }
    RecordingCollection(const RecordingCollection& other)
        : CBaseCollection(other), mScript(other.mScript), mJournal(other.mJournal), mTicks(other.mTicks)
    {
    }

    std::unique_ptr<CBaseCollection> Clone() const override
    {
        return std::make_unique<RecordingCollection>(*this);
    }
    CollectionType GetCollectionType() const override { return CollectionType::Range; }
    void CollectionTestStart() override { mPending.assign(mScript.begin(), mScript.end()); }
    CollectionAnswer CollectionGetNext() override
    {
        if (mPending.empty())
            return CollectionAnswer::Nothing();
        const QString next = mPending.front();
        mPending.pop_front();
        if (next == QLatin1StringView("?"))
            return CollectionAnswer::NotYet();
        mJournal->events.push_back(QStringLiteral("get ") + next);
        mJournal->itemTicks.push_back(*mTicks);
        return CollectionAnswer::Item(next);
    }
    void CollectionTestAbort() override { ++mJournal->aborts; }
    QString GetDescription() const override { return QStringLiteral("recording"); }

private:
    QStringList mScript;
    std::deque<QString> mPending;
    std::shared_ptr<Journal> mJournal;
    const int* mTicks;
};

std::unique_ptr<CBaseCollection> RangeOf(const char* start, const char* end)
{
    auto range = std::make_unique<CRangeCollection>();
    range->mStartExpression = QString::fromLatin1(start);
    range->mEndExpression = QString::fromLatin1(end);
    return range;
}

QString Variable(const char* name)
{
    return QVVariables::GetWithPassword(VariableInstanceInformation::FromCurrent(), QString::fromLatin1(name),
                                        QVVariables::AllowNil::Yes)
        .value_or(QStringLiteral("(none)"));
}

class ForEach : public ExecutorFixture
{
protected:
    void SetUp() override
    {
        ExecutorFixture::SetUp();
        QVVariables::Start();
        // The variable store lives in the test folder, which every test of this program shares:
        // start from no global variables, whatever earlier loops left behind.
        for (const QString& name :
             QVVariables::List(QVVariables::kNullInstance, QVVariables::IncludeLocalVariables::No))
            QVVariables::Remove(QVVariables::kNullInstance, name, QVVariables::kFromEngineUnitTest);
    }
    void TearDown() override
    {
        ExecutorFixture::TearDown();
        QVVariables::Finish();
    }

    // A For Each over `collections` whose body is `body` and then a probe that writes
    // "pass <Item>" into the journal.
    std::unique_ptr<AFor> Loop(std::vector<std::unique_ptr<CBaseCollection>> collections,
                               std::vector<std::unique_ptr<HBaseAction>> body = {})
    {
        auto loop = std::make_unique<AFor>();
        loop->SetVariable(QStringLiteral("Item"));
        for (auto& collection : collections)
            loop->GetCollections().AppendCollection(std::move(collection));
        auto pass = NewProbe();
        pass->onDo = [this, journal = mJournal]
        {
            journal->events.push_back(QStringLiteral("pass ") + Variable("Item"));
            mPassTicks.push_back(mTicks);
        };
        for (auto& action : body)
            loop->GetActionList()->AppendAction(std::move(action));
        loop->GetActionList()->AppendAction(std::make_unique<ScriptedAction>(pass, Settings{}));
        return loop;
    }

    std::unique_ptr<CBaseCollection> Recording(QStringList script)
    {
        return std::make_unique<RecordingCollection>(std::move(script), mJournal, &mTicks);
    }

    void RunLoop(std::unique_ptr<HBaseAction> loop, std::unique_ptr<HBaseAction> after = nullptr)
    {
        auto list = std::make_shared<HActionList>();
        list->AppendAction(std::move(loop));
        if (after)
            list->AppendAction(std::move(after));
        Run(list);
    }

    bool Finished()
    {
        return TickUntil([] { return !HExecuteActionListManager::IsExecuting(); }, 2000);
    }

    QStringList Passes() const
    {
        QStringList passes;
        for (const QString& event : mJournal->events)
            if (event.startsWith(QLatin1StringView("pass ")))
                passes << event.mid(5);
        return passes;
    }

    std::shared_ptr<Journal> mJournal = std::make_shared<Journal>();
    std::vector<int> mPassTicks;
};

template <typename... C> std::vector<std::unique_ptr<CBaseCollection>> Collections(C&&... collections)
{
    std::vector<std::unique_ptr<CBaseCollection>> list;
    (list.push_back(std::forward<C>(collections)), ...);
    return list;
}

TEST_F(ForEach, TakesEachItemJustBeforeItsPass)
{
    RunLoop(Loop(Collections(Recording({"a", "?", "b"}), RangeOf("3", "4"), Recording({}))));
    ASSERT_TRUE(Finished());
    EXPECT_EQ(Passes(), (QStringList{"a", "b", "3", "4"}));
    // The recorded items alternate with their passes: nothing is read ahead.
    EXPECT_EQ(mJournal->events,
              (std::vector<QString>{"get a", "pass a", "get b", "pass b", "pass 3", "pass 4"}));
}

TEST_F(ForEach, AnEmptyListCompletesWithoutTouchingTheVariable)
{
    auto before = NewProbe();
    before->onDo = []
    {
        QVVariables::Set(VariableInstanceInformation::FromCurrent(), QStringLiteral("Item"),
                         QStringLiteral("untouched"), QVVariables::kFromEngineAction);
    };
    QString seen;
    auto after = NewProbe();
    after->onDo = [&] { seen = Variable("Item"); };
    auto list = std::make_shared<HActionList>();
    list->AppendAction(std::make_unique<ScriptedAction>(before, Settings{}));
    list->AppendAction(Loop({}));
    list->AppendAction(std::make_unique<ScriptedAction>(after, Settings{}));
    Run(list);
    ASSERT_TRUE(Finished());
    EXPECT_TRUE(Passes().isEmpty());
    EXPECT_EQ(seen, QStringLiteral("untouched"));
}

TEST_F(ForEach, VariablesAreTheNamesTheMacroSees)
{
    QVVariables::Set(VariableInstanceInformation(), QStringLiteral("Zeta Global"), QStringLiteral("z"),
                     QVVariables::kFromEngineAction);
    QVVariables::Set(VariableInstanceInformation(), QStringLiteral("alpha global"), QStringLiteral("a"),
                     QVVariables::kFromEngineAction);
    auto setLocal = NewProbe();
    setLocal->onDo = []
    {
        QVVariables::Set(VariableInstanceInformation::FromCurrent(), QStringLiteral("Local Middle"),
                         QStringLiteral("m"), QVVariables::kFromEngineAction);
    };
    auto list = std::make_shared<HActionList>();
    list->AppendAction(std::make_unique<ScriptedAction>(setLocal, Settings{}));
    list->AppendAction(Loop(Collections(std::make_unique<CVariablesCollection>())));
    Run(list);
    ASSERT_TRUE(Finished());
    // Names only, once each, in the order a file browser sorts; the loop variable is set only
    // after the names are taken.
    EXPECT_EQ(Passes(), (QStringList{"alpha global", "Local Middle", "Zeta Global"}));
}

TEST_F(ForEach, WithProgressGathersAtMost21ItemsPerPollFirst)
{
    QStringList fifty;
    for (int i = 1; i <= 50; ++i)
        fifty << QString::number(i);
    auto loop = Loop(Collections(Recording(fifty)));
    loop->SetDisplayProgress(true);
    RunLoop(std::move(loop));
    ASSERT_TRUE(Finished());
    EXPECT_EQ(Passes(), fifty);

    // Items grouped by the poll that took them.
    std::vector<int> perPoll;
    for (size_t i = 0; i < mJournal->itemTicks.size(); ++i)
        if (i == 0 || mJournal->itemTicks[i] != mJournal->itemTicks[i - 1])
            perPoll.push_back(1);
        else
            ++perPoll.back();
    EXPECT_EQ(perPoll, (std::vector<int>{21, 21, 8}));
    ASSERT_FALSE(mPassTicks.empty());
    EXPECT_GE(mPassTicks.front(), mJournal->itemTicks.back());
    EXPECT_EQ(mJournal->events[49], QStringLiteral("get 50"));
}

TEST_F(ForEach, BreakAbortsTheCollectionAndContinueTakesTheNextItem)
{
    auto after = NewProbe();
    RunLoop(Loop(Collections(Recording({"1", "2", "3"})), {}),
            std::make_unique<ScriptedAction>(after, Settings{}));
    ASSERT_TRUE(Finished());
    EXPECT_EQ(mJournal->aborts, 0);

    mJournal = std::make_shared<Journal>();
    std::vector<std::unique_ptr<HBaseAction>> breaking;
    breaking.push_back(std::make_unique<ACancel>(kBreakFromLoop));
    RunLoop(Loop(Collections(Recording({"1", "2", "3"})), std::move(breaking)),
            std::make_unique<ScriptedAction>(after, Settings{}));
    ASSERT_TRUE(Finished());
    EXPECT_TRUE(Passes().isEmpty());
    EXPECT_EQ(mJournal->aborts, 1);
    EXPECT_EQ(after->started, 2);

    mJournal = std::make_shared<Journal>();
    std::vector<std::unique_ptr<HBaseAction>> continuing;
    continuing.push_back(std::make_unique<ACancel>(kContinueLoop));
    RunLoop(Loop(Collections(Recording({"1", "2", "3"})), std::move(continuing)));
    ASSERT_TRUE(Finished());
    EXPECT_TRUE(Passes().isEmpty());
    EXPECT_EQ(mJournal->events, (std::vector<QString>{"get 1", "get 2", "get 3"}));
}

TEST_F(ForEach, StoredForm)
{
    const QVariantMap range{{QStringLiteral("CollectionType"), QStringLiteral("Range")},
                            {QStringLiteral("StartExpression"), QStringLiteral("1")},
                            {QStringLiteral("EndExpression"), QStringLiteral("3")},
                            {QStringLiteral("Upwards"), true}};
    const QVariantMap stored{
        {QStringLiteral("MacroActionType"), QStringLiteral("For")},
        {QStringLiteral("Variable"), QStringLiteral("Local Item")},
        {QStringLiteral("Collections"), QVariantMap{{QStringLiteral("CollectionList"), QVariantList{range}}}},
        {QStringLiteral("Actions"), QVariantList{}}};
    std::unique_ptr<HBaseAction> action = HBaseAction::CreateFromPropertyList(stored);
    auto* loop = dynamic_cast<AFor*>(action.get());
    ASSERT_TRUE(loop);
    EXPECT_EQ(loop->GetVariable(), QStringLiteral("Local Item"));
    EXPECT_FALSE(loop->GetDisplayProgress());
    ASSERT_EQ(loop->GetCollections().GetCount(), 1);
    QVariantMap saved;
    loop->SaveToDictionary(saved);
    EXPECT_FALSE(saved.contains(QStringLiteral("DisplayProgress")));
    EXPECT_TRUE(
        PlistEqual(saved.value(QStringLiteral("Collections")), stored.value(QStringLiteral("Collections"))));
    EXPECT_EQ(saved.value(QStringLiteral("Variable")), QStringLiteral("Local Item"));

    QVariantMap withoutVariable = stored;
    withoutVariable.remove(QStringLiteral("Variable"));
    withoutVariable.insert(QStringLiteral("DisplayProgress"), true);
    action = HBaseAction::CreateFromPropertyList(withoutVariable);
    loop = dynamic_cast<AFor*>(action.get());
    ASSERT_TRUE(loop);
    EXPECT_EQ(loop->GetVariable(), QStringLiteral("VarName"));
    EXPECT_TRUE(loop->GetDisplayProgress());

    QVariantMap withoutCollections = stored;
    withoutCollections.remove(QStringLiteral("Collections"));
    try
    {
        AFor().InitializeFromDictionary(withoutCollections);
        ADD_FAILURE() << "loaded without collections";
    }
    catch (const XException& exception)
    {
        EXPECT_EQ(exception.Message(),
                  QStringLiteral("dictionary->Get( CFSTR(\"Collections\"), collections )"));
    }
}

} // namespace ForEachTests
