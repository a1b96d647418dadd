// The list's keyboard, driven by Qt key events: arrows move, extend and shrink the selection
// around the anchor, control-arrows ask the owner to move rows, delete keys, Home and End, and
// type-ahead; keys nobody uses reach the owner's ignored-key path.
#include <gtest/gtest.h>

#include <QTest>

#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVSelector.h"
#include "Platform/Pasteboard.h"
#include "TestSupport.h"
#include "UITestSupport.h"
#include "ViewListTestSupport.h"

using ViewListTest::ListWindow;

namespace
{
const QStringList kViewListKeyboardFive = {u"Alpha"_qs, u"Bravo"_qs, u"Charlie"_qs, u"Delta"_qs, u"Echo"_qs};

// Qt's modifiers through the one mapping: Ctrl is command, Alt option, Meta control.
constexpr auto kCommand = Qt::ControlModifier;
constexpr auto kOption = Qt::AltModifier;
constexpr auto kControl = Qt::MetaModifier;
constexpr auto kShift = Qt::ShiftModifier;

struct Key
{
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    char text = 0;
};

struct KeyCase
{
    const char* name;
    bool multiple;
    std::vector<int> selected;
    int anchor;
    std::vector<Key> keys;
    std::vector<int> expectedSelection;
    int expectedAnchor;
    QStringList expectedLog; // what the owner heard, selection notifications left out
    std::vector<int> hiddenRows = {};
};

void Press(QWidget* widget, const Key& key)
{
    if (key.text)
        QTest::keyClick(widget, key.text, key.modifiers);
    else
        QTest::keyClick(widget, key.key, key.modifiers);
}

class ListKeys : public ::testing::TestWithParam<KeyCase>
{
};

TEST_P(ListKeys, MoveTheSelectionOrReachTheOwner)
{
    const KeyCase& c = GetParam();
    ListWindow w(kViewListKeyboardFive, c.multiple);
    std::vector<int> states(5, 0);
    for (int hidden : c.hiddenRows)
        states[size_t(hidden - 1)] = 1;
    w.Relayout(states);
    ASSERT_TRUE(TestSupport::ActivateForTest(&w.window));
    w.window.makeFirstResponder(w.list);
    w.Select(c.selected, c.anchor);
    for (const Key& key : c.keys)
        Press(w.list, key);
    EXPECT_EQ(w.Selected(), c.expectedSelection);
    EXPECT_EQ(w.Anchor(), c.expectedAnchor);
    QStringList heard;
    for (const QString& line : std::as_const(w.log))
        if (!line.endsWith(u" selection"_qs) && line != u"did set selection"_qs)
            heard << line;
    EXPECT_EQ(heard, c.expectedLog);
}

const Key kDown{Qt::Key_Down};
const Key kUp{Qt::Key_Up};

INSTANTIATE_TEST_SUITE_P(
    Cases, ListKeys,
    ::testing::Values(
        KeyCase{"DownLeavesTheSelectedRun", true, {2, 3}, 2, {kDown}, {4}, 4, {}},
        KeyCase{"UpLeavesTheSelectedRun", true, {2, 3}, 2, {kUp}, {1}, 1, {}},
        KeyCase{"RightAndLeftCountAsDownAndUp",
                true,
                {2},
                2,
                {{Qt::Key_Right}, {Qt::Key_Left}, {Qt::Key_Left}},
                {1},
                1,
                {}},
        KeyCase{"DownPastTheEndKeepsTheLastRow", true, {5}, 5, {kDown}, {5}, 5, {}},
        KeyCase{"DownWithNothingSelectedTakesTheFirst", true, {}, 0, {kDown}, {1}, 1, {}},
        KeyCase{"UpWithNothingSelectedTakesTheLast", true, {}, 0, {kUp}, {5}, 5, {}},
        KeyCase{"DownSkipsHiddenRows", true, {2}, 2, {kDown}, {4}, 4, {}, {3}},
        KeyCase{"CommandDownTakesTheLast", true, {2}, 2, {{Qt::Key_Down, kCommand}}, {5}, 5, {}},
        KeyCase{"OptionUpTakesTheFirst", true, {4}, 4, {{Qt::Key_Up, kOption}}, {1}, 1, {}},
        KeyCase{"ShiftDownShrinksFromTheTopThenGrows",
                true,
                {1, 2, 3},
                3,
                {{Qt::Key_Down, kShift}},
                {2, 3},
                3,
                {}},
        KeyCase{"ShiftDownThreeTimes",
                true,
                {1, 2, 3},
                3,
                {{Qt::Key_Down, kShift}, {Qt::Key_Down, kShift}, {Qt::Key_Down, kShift}},
                {3, 4},
                3,
                {}},
        KeyCase{"ShiftUpGrowsAboveTheRun", true, {3, 4}, 4, {{Qt::Key_Up, kShift}}, {2, 3, 4}, 4, {}},
        KeyCase{"ShiftUpShrinksFromTheBottom", true, {3, 4, 5}, 3, {{Qt::Key_Up, kShift}}, {3, 4}, 3, {}},
        KeyCase{"ShiftDownAtTheEndChangesNothing", true, {4, 5}, 4, {{Qt::Key_Down, kShift}}, {4, 5}, 4, {}},
        KeyCase{"ShiftCommandUpSelectsToTheTop",
                true,
                {3, 4, 5},
                3,
                {{Qt::Key_Up, kShift | kCommand}},
                {1, 2, 3, 4, 5},
                3,
                {}},
        KeyCase{"ShiftOptionDownWithNothingSelectedSelectsAll",
                true,
                {},
                0,
                {{Qt::Key_Down, kShift | kOption}},
                {1, 2, 3, 4, 5},
                1,
                {}},
        KeyCase{"ShiftDownInASingleSelectionListIsPlainDown",
                false,
                {2},
                2,
                {{Qt::Key_Down, kShift}},
                {3},
                3,
                {}},
        KeyCase{"ControlDownMovesBeforeTheRowAfterNext",
                true,
                {2},
                2,
                {{Qt::Key_Down, kControl}},
                {2},
                2,
                {u"move before Delta"_qs}},
        KeyCase{"ControlDownAboveTheLastMovesToTheEnd",
                true,
                {4},
                4,
                {{Qt::Key_Down, kControl}},
                {4},
                4,
                {u"move before nil"_qs}},
        KeyCase{"ControlDownOnTheLastIsIgnored",
                true,
                {5},
                5,
                {{Qt::Key_Down, kControl}},
                {5},
                5,
                {u"ignored key"_qs}},
        KeyCase{"ControlUpMovesBeforeTheRowAbove",
                true,
                {3, 4},
                3,
                {{Qt::Key_Up, kControl}},
                {3, 4},
                3,
                {u"move before Bravo"_qs}},
        KeyCase{"ControlCommandUpMovesToTheTop",
                true,
                {3},
                3,
                {{Qt::Key_Up, kControl | kCommand}},
                {3},
                3,
                {u"move before Alpha"_qs}},
        KeyCase{"BackspaceDeletes",
                true,
                {2, 4},
                2,
                {{Qt::Key_Backspace}},
                {2, 4},
                2,
                {u"delete Bravo,Delta"_qs}},
        KeyCase{"ForwardDeleteDeletes", true, {3}, 3, {{Qt::Key_Delete}}, {3}, 3, {u"delete Charlie"_qs}},
        KeyCase{"BackspaceWithNothingSelectedIsIgnored",
                true,
                {},
                0,
                {{Qt::Key_Backspace}},
                {},
                0,
                {u"ignored key"_qs}},
        KeyCase{"HomeKeepsTheSelection", true, {3}, 3, {{Qt::Key_Home}}, {3}, 3, {}},
        KeyCase{"EndKeepsTheSelection", true, {3}, 3, {{Qt::Key_End}}, {3}, 3, {}},
        KeyCase{"PageDownIsNotTheListsKey", true, {3}, 3, {{Qt::Key_PageDown}}, {3}, 3, {u"ignored key"_qs}},
        KeyCase{"TypingSelectsTheNearestFollowingRow", true, {}, 0, {{Qt::Key_B, {}, 'b'}}, {2}, 2, {}},
        KeyCase{"TypingAWordSelectsItsRow",
                true,
                {1},
                1,
                {{Qt::Key_D, {}, 'd'}, {Qt::Key_E, {}, 'e'}},
                {4},
                4,
                {}},
        KeyCase{"TypingWithCommandIsIgnored",
                true,
                {1},
                1,
                {{Qt::Key_B, kCommand, 'b'}},
                {1},
                1,
                {u"ignored key"_qs}},
        KeyCase{"TypingSkipsHiddenRows", true, {1}, 1, {{Qt::Key_B, {}, 'b'}}, {3}, 3, {}, {2}}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST(ListKeys, DeleteKeysCanRequireCommand)
{
    ListWindow w(kViewListKeyboardFive);
    w.owner->deleteNeedsCommand = true;
    ASSERT_TRUE(TestSupport::ActivateForTest(&w.window));
    w.Select({2}, 2);
    QTest::keyClick(w.list, Qt::Key_Backspace);
    EXPECT_EQ(w.log, QStringList{u"ignored key"_qs});
    w.log.clear();
    QTest::keyClick(w.list, Qt::Key_Backspace, kCommand);
    EXPECT_EQ(w.log, QStringList{u"delete Bravo"_qs});
}

TEST(ListKeys, ControlArrowsWithoutMovingOwnerGoToTypeAheadThenTheOwner)
{
    ListWindow w(kViewListKeyboardFive);
    w.owner->movesRows = false;
    ASSERT_TRUE(TestSupport::ActivateForTest(&w.window));
    w.Select({2}, 2);
    QTest::keyClick(w.list, Qt::Key_Down, kControl);
    EXPECT_EQ(w.log, QStringList{u"ignored key"_qs});
    EXPECT_EQ(w.Selected(), std::vector<int>{2});
}

TEST(ListKeys, HomeAndEndScrollALongList)
{
    QStringList titles;
    for (int i = 0; i < 100; ++i)
        titles << QStringLiteral("Row %1").arg(i, 3, 10, QLatin1Char('0'));
    ListWindow w(titles, true, 200);
    ASSERT_TRUE(TestSupport::ActivateForTest(&w.window));
    w.Select({10}, 10);
    QTest::keyClick(w.list, Qt::Key_End);
    EXPECT_GE(w.scrollView->documentVisibleRect().bottom(), w.Row(100)->frame().bottom());
    EXPECT_EQ(w.Selected(), std::vector<int>{10});
    QTest::keyClick(w.list, Qt::Key_Home);
    EXPECT_EQ(w.scrollView->documentVisibleRect().top(), 0);
    // Arrow moves bring the new row into view.
    w.Select({99}, 99);
    QTest::keyClick(w.list, Qt::Key_Down);
    EXPECT_TRUE(w.scrollView->documentVisibleRect().intersects(w.Row(100)->frame()));
    EXPECT_TRUE(w.Row(100)->isVisible());
}

// ---- Edit commands ----

TEST(ListEditCommands, SelectAllLeavesOutALastRowThatDeclinesUntilTheSecondTime)
{
    ListWindow w(kViewListKeyboardFive);
    w.controllers[4]->declinesSelectAll = true;
    w.Select({}, 0);
    ASSERT_TRUE(QVSelector::PerformAction(w.list, "selectAll:", nullptr));
    EXPECT_EQ(w.Selected(), (std::vector<int>{1, 2, 3, 4}));
    ASSERT_TRUE(QVSelector::PerformAction(w.list, "selectAll:", nullptr));
    EXPECT_EQ(w.Selected(), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_FALSE(w.list->canSelectAll());
    ASSERT_TRUE(QVSelector::PerformAction(w.list, "deselectAll:", nullptr));
    EXPECT_EQ(w.Selected(), std::vector<int>{});
}

TEST(ListEditCommands, MenuItemsAreEnabledByTheOwnersAnswers)
{
    ListWindow w(kViewListKeyboardFive);
    struct Row
    {
        const char* action;
        bool withSelection;
        bool withoutSelection;
    };
    const Row rows[] = {
        {"delete:", true, false},     {"cut:", true, false},           {"copy:", true, false},
        {"paste:", false, false},     {"selectAll:", true, true},      {"deselectAll:", true, false},
        {"duplicate:", false, false}, {"performClose:", false, false}, {"frobnicate:", false, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.action);
        QVMenuItem item(u"Item"_qs, row.action);
        w.Select({2}, 2);
        EXPECT_EQ(w.list->validateMenuItem(&item), row.withSelection);
        w.Select({}, 0);
        EXPECT_EQ(w.list->validateMenuItem(&item), row.withoutSelection);
    }
    // The owner's answer decides.
    w.Select({2}, 2);
    w.owner->canCopy = false;
    QVMenuItem copy(u"Copy"_qs, "copy:");
    EXPECT_FALSE(w.list->validateMenuItem(&copy));
    w.owner->canCopy = std::nullopt;
    EXPECT_FALSE(w.list->validateMenuItem(&copy));
}

TEST(ListEditCommands, CopyWritesTheOwnersItemAndCutDeletesToo)
{
    ListWindow w(kViewListKeyboardFive);
    Platform::XPasteboard::Install(nullptr);
    w.Select({4, 2}, 2);
    ASSERT_TRUE(QVSelector::PerformAction(w.list, "copy:", nullptr));
    auto text = Platform::XPasteboard::Current().Read(u"text/plain"_qs);
    ASSERT_TRUE(text) << text.error().toStdString();
    EXPECT_EQ(*text, "Bravo\nDelta");
    EXPECT_EQ(w.log, QStringList());
    w.Select({5}, 5);
    ASSERT_TRUE(QVSelector::PerformAction(w.list, "delete:", nullptr));
    EXPECT_EQ(w.log, QStringList{u"delete Echo"_qs});
    w.log.clear();
    ASSERT_TRUE(QVSelector::PerformAction(w.list, "cut:", nullptr));
    EXPECT_EQ(w.log, QStringList{u"delete Echo"_qs});
    EXPECT_EQ(*Platform::XPasteboard::Current().Read(u"text/plain"_qs), "Echo");
}
} // namespace
