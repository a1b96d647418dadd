#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <vector>

#include "Actions/ActionTestSupport.h"
#include "Actions/Framework/HActionArena.h"
#include "Actions/Framework/HActionList.h"
#include "LogTestSupport.h"

namespace
{
QVariantMap Group(const QVariantList& actions)
{
    return QVariantMap{{"MacroActionType", "Group"}, {"Actions", actions}, {"TimeOutAbortsMacro", true}};
}

// Eleven actions, six of them nested two deep.
std::unique_ptr<HActionList> NestedList()
{
    auto list = std::make_unique<HActionList>();
    list->AppendAction(Load(Comment("one")));
    list->AppendAction(Load(Group({Comment("two"), Group({Pause("1"), Comment("three")}), Pause("2")})));
    list->AppendAction(Load(Pause("3")));
    list->AppendAction(Load(Group({Comment("four")})));
    list->AppendAction(Load(Comment("five")));
    return list;
}

int CountActions(const HActionList& list)
{
    int count = 0;
    list.DoForEveryActionAndSubAction([&](HBaseAction&) { ++count; });
    return count;
}

class ThrowingAction final : public HBaseAction
{
public:
    ThrowingAction() { throw std::runtime_error("refused"); }
    void SaveToDictionary(QVariantMap&) const override {}
    void InitializeFromDictionary(const QVariantMap&) override {}
    std::unique_ptr<HBaseAction> Clone() const override { return nullptr; }
    HActionType GetActionType() const override { return HActionType::Comment; }
    float DoAction() override { return 0; }
};
} // namespace

// Every clone made in the scope, nested ones included, comes from the arena and goes back to it
// when its list goes; actions made elsewhere keep to the heap, wherever they are deleted.
TEST(HActionArena, ClonesLiveInTheArenaUntilTheirListGoes)
{
    const auto model = NestedList();
    const int total = CountActions(*model);
    ASSERT_EQ(total, 11);

    // Guessed too small, so the clone needs several chunks.
    HActionArena arena(HActionArena::ExpectedBytes(1));
    std::unique_ptr<HActionList> clone;
    // Made before the scope, deleted inside it: the heap's, not the arena's.
    auto outsider = Load(Comment("outside"));
    {
        HActionArena::Scope scope(arena);
        clone = model->Clone();
        EXPECT_EQ(arena.LiveActions(), size_t(total));
        outsider.reset();
        EXPECT_EQ(arena.LiveActions(), size_t(total));
    }
    EXPECT_EQ(CountActions(*clone), total);
    EXPECT_GT(arena.ReservedBytes(), HActionArena::ExpectedBytes(1));
    QVariantList original = model->CopyActionsToPropertyList();
    EXPECT_TRUE(PlistEqual(clone->CopyActionsToPropertyList(), original));

    // Made after the scope closed: from the heap.
    auto later = model->GetAction(0)->Clone();
    EXPECT_EQ(arena.LiveActions(), size_t(total));

    // One deleted while the list runs on (outside the scope) is found and counted.
    clone->SetActionAtIndex(4, std::move(later));
    EXPECT_EQ(arena.LiveActions(), size_t(total - 1));
    {
        HActionArena::Scope scope(arena);
        clone.reset();
    }
    EXPECT_EQ(arena.LiveActions(), 0u);
}

// Failures in the arena's life cost memory at worst, never a crash: an action whose constructor
// throws gives its memory back, and an action that outlives its arena keeps the arena's memory.
TEST(HActionArena, ThrowingAndEscapingActionsAreSafe)
{
    ScopedLogPreferences logging({});
    std::unique_ptr<HBaseAction> escaped;
    {
        HActionArena arena(HActionArena::ExpectedBytes(4));
        HActionArena::Scope scope(arena);
        EXPECT_THROW(std::make_unique<ThrowingAction>(), std::runtime_error);
        EXPECT_EQ(arena.LiveActions(), 0u);
        escaped = Load(Comment("escapes"));
        EXPECT_EQ(arena.LiveActions(), 1u);
    }
    const QStringList lines = ScopedLogPreferences::Lines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains("HActionArena: 1 actions outlive their list")) << lines[0].toStdString();
    // Its memory is still there.
    EXPECT_EQ(escaped->GetActionType(), HActionType::Comment);
    EXPECT_EQ(PlistString(escaped->CopyToPropertyList().value("Title")), QStringLiteral("escapes"));
    escaped.reset();

    // Without any arena open, the throwing constructor's memory goes back to the heap.
    EXPECT_THROW(std::make_unique<ThrowingAction>(), std::runtime_error);
}

// Thousands of running lists take their chunks from large-page regions, which go back once the
// lists end; the actions of like lists do not all begin at the same place in their chunks.
TEST(HActionArena, ManyListsShareLargePageRegionsThatGoBackWhenTheyEnd)
{
    HActionList model;
    for (int i = 0; i < 200; ++i)
        model.AppendAction(Load(Comment(QStringLiteral("step %1").arg(i).toUtf8().constData())));
    ASSERT_EQ(HActionArena::PooledRegions(), 0u);

    struct Running
    {
        std::unique_ptr<HActionArena> arena;
        std::unique_ptr<HActionList> clone;
    };
    // The first lists are the heap's, until two megabytes are in use.
    std::vector<Running> lists(800);
    const size_t firstPooled = 200;
    std::set<uintptr_t> placesInPage;
    for (Running& running : lists)
    {
        running.arena = std::make_unique<HActionArena>(HActionArena::ExpectedBytes(200));
        HActionArena::Scope scope(*running.arena);
        running.clone = model.Clone();
        EXPECT_EQ(running.arena->LiveActions(), 200u);
        placesInPage.insert(reinterpret_cast<uintptr_t>(running.clone->GetAction(0)) % 4096);
    }
    EXPECT_GT(HActionArena::PooledRegions(), 0u);
    EXPECT_GT(placesInPage.size(), 8u);
    for (const Running& running : lists)
        EXPECT_TRUE(PlistEqual(running.clone->CopyActionsToPropertyList(), model.CopyActionsToPropertyList()));

    // Lists end in any order, and new ones reuse what the ended ones gave back.
    for (size_t i = firstPooled; i < lists.size(); i += 2)
    {
        HActionArena::Scope scope(*lists[i].arena);
        lists[i].clone.reset();
        lists[i].arena.reset();
    }
    const size_t regions = HActionArena::PooledRegions();
    for (size_t i = firstPooled; i < lists.size(); i += 2)
    {
        lists[i].arena = std::make_unique<HActionArena>(HActionArena::ExpectedBytes(200));
        HActionArena::Scope scope(*lists[i].arena);
        lists[i].clone = model.Clone();
    }
    EXPECT_EQ(HActionArena::PooledRegions(), regions);
    for (Running& running : lists)
    {
        HActionArena::Scope scope(*running.arena);
        running.clone.reset();
        running.arena.reset();
    }
    EXPECT_EQ(HActionArena::PooledRegions(), 0u);
}
