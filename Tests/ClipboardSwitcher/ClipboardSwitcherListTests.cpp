// The switcher's list: rows in history order that keep their identity across reloads, the search
// and the filters, the row selected after a delete, and the named clipboards in name order.
#include <gtest/gtest.h>

#include "ClipboardRowTestSupport.h"
#include "ClipboardSwitcher/ClipboardSwitcherWindowController.h"
#include "MFramework/CSClipboardDataSet.h"
#include "MFramework/CSClipboardDomain.h"
#include "UITestSupport.h"

namespace
{
QString RowText(const ClipboardSwitcherViewListItemController& row)
{
    return row.xclipboardDataSet() ? row.xclipboardDataSet()->PlainText().value_or(QString()) : QString();
}

class SwitcherList : public ::testing::Test
{
protected:
    void SetUp() override { QV_REQUIRE_PRIVATE_BUS(); }
    void TearDown() override
    {
        if (ClipboardSwitcherWindowController* open = ClipboardSwitcherWindowController::Current())
            open->closeWindow();
        TestSupport::RunMainLoopUntil([] { return ClipboardSwitcherWindowController::Current() == nullptr; });
    }

    static ClipboardSwitcherWindowController* Open(bool history)
    {
        EXPECT_TRUE(ClipboardSwitcherWindowController::ClipboardSwitcher(history, QUuid(), false).ok());
        return ClipboardSwitcherWindowController::Current();
    }
    // The titles of the shown rows, top first.
    static QStringList Shown(ClipboardSwitcherWindowController* panel)
    {
        QStringList titles;
        for (ViewListItem* view : panel->clipboardViewList()->visibleSubviews())
            if (auto row = std::dynamic_pointer_cast<ClipboardSwitcherViewListItemController>(view->controller()))
                titles << RowText(*row);
        return titles;
    }
    static QStringList SelectedTitles(ClipboardSwitcherWindowController* panel)
    {
        QStringList titles;
        for (ViewListItem* view : panel->clipboardViewList()->selectedViews())
            if (auto row = std::dynamic_pointer_cast<ClipboardSwitcherViewListItemController>(view->controller()))
                titles << RowText(*row);
        return titles;
    }
};

TEST_F(SwitcherList, TheHistoryIsListedNewestFirstAndTheFirstRowIsSelected)
{
    ClipboardRowTest::ScopedHistory history({u"one"_qs, u"two"_qs, u"three"_qs});
    ClipboardSwitcherWindowController* panel = Open(true);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(Shown(panel), (QStringList{u"three"_qs, u"two"_qs, u"one"_qs}));
    EXPECT_EQ(SelectedTitles(panel), QStringList{u"three"_qs});
}

TEST_F(SwitcherList, ALongHistoryOpensScrolledToTheCurrentClipboard)
{
    QStringList texts;
    for (int i = 0; i < 12; ++i)
        texts << u"clipboard %1"_qs.arg(i);
    ClipboardRowTest::ScopedHistory history(texts);
    ClipboardSwitcherWindowController* panel = Open(true);
    ASSERT_NE(panel, nullptr);
    ASSERT_GT(panel->clipboardViewList()->frame().height(), panel->listScrollView()->documentVisibleRect().height());
    EXPECT_EQ(panel->listScrollView()->documentVisibleRect().top(), 0);
    EXPECT_EQ(SelectedTitles(panel), QStringList{u"clipboard 11"_qs});
}

TEST_F(SwitcherList, ACopyWhileOpenAddsARowAndKeepsTheOthers)
{
    ClipboardRowTest::ScopedHistory history({u"one"_qs, u"two"_qs});
    ClipboardSwitcherWindowController* panel = Open(true);
    ASSERT_NE(panel, nullptr);
    ViewListItem* oldTop = panel->clipboardViewList()->visibleSubviews().value(0);
    history.Copy(u"three"_qs);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return Shown(panel).size() == 3; }));
    EXPECT_EQ(Shown(panel), (QStringList{u"three"_qs, u"two"_qs, u"one"_qs}));
    EXPECT_EQ(panel->clipboardViewList()->visibleSubviews().value(1), oldTop);
}

TEST_F(SwitcherList, TheSearchAndTheFiltersHideRows)
{
    ClipboardRowTest::ScopedHistory history({u"apple pie"_qs, u"banana"_qs, u"apple tart"_qs});
    ClipboardSwitcherWindowController* panel = Open(true);
    ASSERT_NE(panel, nullptr);
    panel->searchField()->setStringValue(u"apple"_qs);
    panel->doSearchChangedAction(panel->searchField());
    EXPECT_EQ(Shown(panel), (QStringList{u"apple tart"_qs, u"apple pie"_qs}));

    // Images-only empties the search; with no image in the history nothing shows.
    panel->doImagesOnly(nullptr);
    EXPECT_TRUE(panel->onlyImages());
    EXPECT_TRUE(panel->searchField()->stringValue().isEmpty());
    EXPECT_EQ(Shown(panel), QStringList());
    // A search turns it off again at the next reload.
    panel->searchField()->setStringValue(u"banana"_qs);
    panel->doSearchChangedAction(panel->searchField());
    EXPECT_FALSE(panel->onlyImages());
    EXPECT_EQ(Shown(panel), QStringList{u"banana"_qs});
}

TEST_F(SwitcherList, WithFavouritesOnlyANewCopyShowsAndOldNonFavouritesStayHidden)
{
    ClipboardRowTest::ScopedHistory history({u"plain"_qs, u"loved"_qs});
    XClipboardHistory::SetFavorite(XClipboardHistory::Get(0), true);
    ClipboardSwitcherWindowController* panel = Open(true);
    ASSERT_NE(panel, nullptr);
    panel->doFavoritesOnly(nullptr);
    EXPECT_EQ(Shown(panel), QStringList{u"loved"_qs});
    history.Copy(u"fresh"_qs);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return Shown(panel).contains(u"fresh"_qs); }));
    EXPECT_EQ(Shown(panel), (QStringList{u"fresh"_qs, u"loved"_qs}));
}

TEST_F(SwitcherList, AfterTheCurrentClipboardIsDeletedTheRowThatTookItsIndexIsSelected)
{
    ClipboardRowTest::ScopedHistory history({u"one"_qs, u"two"_qs, u"three"_qs});
    ClipboardSwitcherWindowController* panel = Open(true);
    ASSERT_NE(panel, nullptr);
    panel->clipboardViewList()->setSelectedViews({});
    panel->setSelectClipboardIndex(0);
    XClipboardHistory::Delete(0);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return Shown(panel).size() == 2; }));
    EXPECT_EQ(SelectedTitles(panel), QStringList{u"two"_qs});
}

// The list alone holds the row controllers: the row a delete removes must not take the others'
// with it at the reload after.
TEST_F(SwitcherList, ADeleteThroughThePanelSelectsTheNextRowAndLaterReloadsKeepEveryRow)
{
    ClipboardRowTest::ScopedHistory history({u"one"_qs, u"two"_qs, u"three"_qs});
    ClipboardSwitcherWindowController* panel = Open(true);
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(SelectedTitles(panel), QStringList{u"three"_qs});
    panel->doDeleteAction(nullptr);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return Shown(panel).size() == 2; }));
    EXPECT_EQ(SelectedTitles(panel), QStringList{u"two"_qs});

    history.Copy(u"four"_qs);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return Shown(panel).contains(u"four"_qs); }));
    EXPECT_EQ(Shown(panel), (QStringList{u"four"_qs, u"two"_qs, u"one"_qs}));
    EXPECT_EQ(SelectedTitles(panel), QStringList{u"two"_qs});
    panel->doDeleteAction(nullptr);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return Shown(panel).size() == 2; }));
    EXPECT_EQ(Shown(panel), (QStringList{u"four"_qs, u"one"_qs}));
    EXPECT_EQ(SelectedTitles(panel), QStringList{u"one"_qs});
}

TEST_F(SwitcherList, NamedClipboardsAreListedByNameThenUIDIgnoringCaseAndSwitchingReplacesEveryRow)
{
    ClipboardRowTest::ScopedHistory history({u"kept"_qs});
    CSClipboardDomain::Start();
    // A fresh store starts with one unnamed clipboard of its own.
    while (CSClipboardDomain::ClipListSize() > 0)
        CSClipboardDomain::DeleteClipDataSetAt(0);
    for (const auto& [name, uid] : {std::pair{u"beta"_qs, u"u3"_qs}, {u"alpha"_qs, u"U2"_qs}, {u"Alpha"_qs, u"u1"_qs}})
        CSClipboardDomain::InsertClipDataSet(
            CSClipboardDataSet::MakeShared(name, XClipboardDataSet::MakeShared(QVStyledText::FromPlain(name)), uid),
            QString());
    ClipboardSwitcherWindowController* panel = Open(true);
    ASSERT_NE(panel, nullptr);
    ViewListItem* historyRow = panel->clipboardViewList()->visibleSubviews().value(0);
    ASSERT_TRUE(ClipboardSwitcherWindowController::ClipboardSwitcher(false, QUuid(), false).ok());
    QStringList order;
    for (ViewListItem* view : panel->clipboardViewList()->visibleSubviews())
    {
        EXPECT_NE(view, historyRow);
        auto row = std::dynamic_pointer_cast<ClipboardSwitcherViewListItemController>(view->controller());
        order << row->clipboardDataSetName().value_or(QString()) + u"/"_qs + row->clipboardDataSetUID().value_or(QString());
    }
    EXPECT_EQ(order, (QStringList{u"Alpha/u1"_qs, u"alpha/U2"_qs, u"beta/u3"_qs}));
    TearDown();
    CSClipboardDomain::Stop();
}
} // namespace
