// The action menu of clipboard switcher rows: which items the gear and the contextual menu offer
// for which rows, the favourite item's state, the clipboard-filter macros with their separators
// and marks, the separator submenu, running or editing a filter macro, and the rows a closed
// menu still acts on for a second.
#include <gtest/gtest.h>

#include <QUuid>

#include "ClipboardRowTestSupport.h"
#include "Defines/QVPreferences.h"
#include "HIFramework/QVMenuItem.h"
#include "Macros/MMacro.h"
#include "Macros/MacroMarks.h"
#include "MFramework/CSClipboardDataSet.h"
#include "MFramework/CSClipboardDomain.h"
#include "Platform/Clock.h"
#include "LogTestSupport.h"
#include "TestSupport.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "UITestSupport.h"
#include "Utility/Keyboard/Modifiers.h"
#include "Utility/Text/QVBasicStringExtension.h"

using ClipboardRowTest::MakeSwitcher;
using ClipboardRowTest::ScopedHistory;

namespace ClipboardRowMenuTests
{
std::shared_ptr<XClipboardDataSet> MenuTestText(const QString& text)
{
    return XClipboardDataSet::MakeShared(QVStyledText::FromPlain(text));
}

QString L(const char* key)
{
    return qvr::localized(QString::fromLatin1(key));
}

// The titles of a menu's items ("-" for a separator).
QStringList Titles(QVMenu* menu)
{
    QStringList titles;
    for (QAction* action : menu->actions())
    {
        if (action->property("qvr_isCSVLICtitleItem").toBool())
            continue;
        titles << (action->isSeparator() ? u"—"_qs : action->text());
    }
    return titles;
}

QVMenuItem* ItemTitled(QVMenu* menu, const QString& title)
{
    for (QVMenuItem* item : menu->items())
        if (item->title() == title)
            return item;
    return nullptr;
}

// A macro with a clipboard-filter trigger that records its runs and edits instead of doing them.
class RecordingMacro : public MMacro
{
public:
    explicit RecordingMacro(const QString& name)
        : MMacro(QVariantMap{{u"Name"_qs, name},
                             {u"UID"_qs, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()},
                             {u"Triggers"_qs, QVariantList{QVariantMap{{u"MacroTriggerType"_qs, u"ClipboardFilter"_qs}}}},
                             {u"Actions"_qs, QVariantList()}})
    {
    }
    void DoActionList(ExecuteActionListDisplay, const QString& triggerValue, const TBaseTrigger*,
                      const QUuid& = QUuid()) override
    {
        runs << triggerValue;
    }
    void Edit(int64_t) override { ++edits; }

    QStringList runs;
    int edits = 0;
};

class RowMenuTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QV_REQUIRE_PRIVATE_BUS();
        CSClipboardDomain::Start();
        TTriggerManagerDomain::CreateTriggerManagers();
    }
    void TearDown() override
    {
        macros.clear();
        TTriggerManagerDomain::Terminate();
        CSClipboardDomain::Stop();
        QVPreferences::Remove(QVPreferences::kMultipleClipboardSeparatorID);
    }

    RecordingMacro* AddFilter(const QString& name)
    {
        macros.push_back(std::make_unique<RecordingMacro>(name));
        macros.back()->RegisterTriggers();
        return macros.back().get();
    }
    std::shared_ptr<CSClipboardDataSet> Named(const QString& name, const QString& uid)
    {
        auto clip = CSClipboardDataSet::MakeShared(name, MenuTestText(u"text of "_qs + name), uid);
        CSClipboardDomain::InsertClipDataSet(clip, QString());
        return clip;
    }
    // The contextual menu of `row` as it opens.
    static QVMenu* Contextual(ClipboardSwitcherViewListItemController& row)
    {
        row.menuNeedsUpdate(row.contextualMenu());
        return row.contextualMenu();
    }

    std::vector<std::unique_ptr<RecordingMacro>> macros;
};

TEST_F(RowMenuTest, AGearOfANamedRowOffersCutCopyAndRenameButTwoNamedRowsOfferNone)
{
    auto switcher = MakeSwitcher();
    const auto first = switcher->AddNamed(Named(u"One"_qs, u"UID-1"_qs));
    const auto second = switcher->AddNamed(Named(u"Two"_qs, u"UID-2"_qs));
    switcher->Relayout();
    ASSERT_TRUE(TestSupport::ActivateForTest(&switcher->window));
    ASSERT_TRUE(first->actionPopupButton());

    first->actionGearMenuPopupButtonWillPopUp();
    const QStringList gear = Titles(first->actionPopupButton()->menu());
    const QStringList expect{L("ClipboardSwitcherMenuCutTo"),
                             L("ClipboardSwitcherMenuCopyTo"),
                             L("ClipboardSwitcherMenuPaste"),
                             L("ClipboardSwitcherMenuPastePlain"),
                             L("ClipboardSwitcherMenuPasteImage"),
                             L("ClipboardSwitcherMenuSetClipboardTo"),
                             L("ClipboardSwitcherMenuSetClipboardToPlain"),
                             L("ClipboardSwitcherMenuSetClipboardToImage"),
                             u"—"_qs,
                             L("ClipboardSwitcherMenuSeparator"),
                             L("ClipboardSwitcherMenuRename"),
                             u"—"_qs,
                             L("ClipboardSwitcherMenuDelete"),
                             u"—"_qs};
    EXPECT_EQ(gear, expect);
    // The title item stays first, whatever the menu held.
    EXPECT_TRUE(first->actionPopupButton()->menu()->actions().first()->property("qvr_isCSVLICtitleItem").toBool());

    switcher->list->setSelectedViews({first->view(), second->view()});
    const QStringList both = Titles(Contextual(*second));
    for (const char* key : {"ClipboardSwitcherMenuCutTo", "ClipboardSwitcherMenuCopyTo", "ClipboardSwitcherMenuRename"})
        EXPECT_FALSE(both.contains(L(key))) << key;
    EXPECT_TRUE(both.contains(L("ClipboardSwitcherMenuPastePlain")));
    EXPECT_EQ(second->menuControllerCount(), 2u);
}

TEST_F(RowMenuTest, HistoryRowsShowTheFavouriteStateAndAFileRowRemovesThePlainTextItems)
{
    auto switcher = MakeSwitcher();
    const ScopedHistory history({u"c"_qs, u"b"_qs, u"a"_qs});
    XClipboardHistory::SetFavorite(XClipboardHistory::Get(0), true);
    XClipboardHistory::SetFavorite(XClipboardHistory::Get(2), true);
    switcher->AddWholeHistory();
    switcher->Relayout();
    const QString favorite = qvr::stringByRemovingSuffix(L("MWFavoritesActions"), u"s"_qs);

    struct Case
    {
        std::vector<int> rows;
        int state;
    };
    const Case cases[] = {
        {{0, 1, 2}, QVMenuItem::MixedState},
        {{0, 2}, QVMenuItem::OnState},
        {{1}, QVMenuItem::OffState},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rows.size());
        QList<ViewListItem*> views;
        for (int index : c.rows)
            views << switcher->rows[size_t(index)]->view();
        switcher->list->setSelectedViews(views);
        QVMenu* menu = Contextual(*switcher->rows[size_t(c.rows.front())]);
        QVMenuItem* item = ItemTitled(menu, favorite);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->state(), c.state);
        EXPECT_EQ(item->keyEquivalent(), u"l"_qs);
        const QStringList titles = Titles(menu);
        EXPECT_TRUE(titles.contains(L("ClipboardSwitcherMenuSend")));
        for (const char* key : {"ClipboardSwitcherMenuCutTo", "ClipboardSwitcherMenuCopyTo", "ClipboardSwitcherMenuRename"})
            EXPECT_FALSE(titles.contains(L(key))) << key;
    }

    // A row of a file's data (kind 3) among text rows: no plain-text items.
    auto data = std::make_shared<XClipboardDataSet>();
    data->InsertClipData(u"application/x-archive-part"_qs, QByteArray("zip"));
    data->CompleteInitialization();
    switcher->rows[1]->setXclipboardDataSet(data);
    switcher->list->setSelectedViews({switcher->rows[0]->view(), switcher->rows[1]->view()});
    const QStringList mixed = Titles(Contextual(*switcher->rows[0]));
    EXPECT_FALSE(mixed.contains(L("ClipboardSwitcherMenuPastePlain")));
    EXPECT_FALSE(mixed.contains(L("ClipboardSwitcherMenuSetClipboardToPlain")));
    EXPECT_TRUE(mixed.contains(L("ClipboardSwitcherMenuPaste")));
}

TEST_F(RowMenuTest, FilterMacrosSortByNameWithSortPrefixSeparatorsAndMarks)
{
    AddFilter(u"b"_qs);
    RecordingMacro* a = AddFilter(u"a"_qs);
    AddFilter(u"01)-"_qs);
    AddFilter(u"a5)-"_qs);
    AddFilter(u"-"_qs);
    MacroMarks::SetMarked(a->GetUID(), true);
    auto switcher = MakeSwitcher();
    const auto row = switcher->AddNamed(Named(u"One"_qs, u"UID-1"_qs));
    QVMenu* menu = Contextual(*row);
    QStringList titles = Titles(menu);
    const qsizetype start = titles.indexOf(u"—"_qs) + 1;
    const qsizetype end = titles.indexOf(L("ClipboardSwitcherMenuSeparator"));
    ASSERT_GT(end, start);
    // "-" sorts first and is an item; "01)-" and "a5)-" become separators where they sort.
    EXPECT_EQ(titles.mid(start, end - start), (QStringList{u"-"_qs, u"—"_qs, u"a"_qs, u"—"_qs, u"b"_qs, u"—"_qs}));
    EXPECT_EQ(ItemTitled(menu, u"a"_qs)->state(), QVMenuItem::OnState);
    EXPECT_EQ(ItemTitled(menu, u"b"_qs)->state(), QVMenuItem::OffState);
    MacroMarks::SetMarked(a->GetUID(), false);
}

TEST_F(RowMenuTest, TheSeparatorSubmenuOffersTheCurrentValueAndStoresTheChoice)
{
    auto switcher = MakeSwitcher();
    const auto row = switcher->AddNamed(Named(u"One"_qs, u"UID-1"_qs));
    QVPreferences::Set(QVPreferences::kMultipleClipboardSeparatorID, u", "_qs);
    QVMenu* menu = Contextual(*row);
    QVMenuItem* separators = ItemTitled(menu, L("ClipboardSwitcherMenuSeparator"));
    ASSERT_TRUE(separators && separators->submenu());
    const QList<QVMenuItem*> items = separators->submenu()->items();
    ASSERT_EQ(items.size(), 6);
    QStringList titles;
    for (QVMenuItem* item : items)
        titles << item->title();
    EXPECT_EQ(titles, (QStringList{L("ClipboardSwitcherSeparatorEmpty"), L("ClipboardSwitcherSeparator32"), u"^I"_qs,
                                   L("ClipboardSwitcherSeparator10"),
                                   L("ClipboardSwitcherSeparator10") + u"  "_qs + L("ClipboardSwitcherSeparator10"),
                                   u", "_qs + L("ClipboardSwitcherSeparator32")}));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(items[i]->state(), i == 5 ? QVMenuItem::OnState : QVMenuItem::OffState) << i;

    row->doMenuSeparator(items[2]);
    EXPECT_EQ(QVPreferences::MultipleClipboardSeparator(), u"\t"_qs);
    EXPECT_EQ(ClipboardSwitcherViewListItemController::SeparatorTitle(u"\u0001x"_qs), u"^A x"_qs);
}

TEST_F(RowMenuTest, AFilterItemRunsWithTheRowsClipboardOrWithOptionAloneOpensTheMacro)
{
    TestSupport::ScopedTestClock clock;
    RecordingMacro* filter = AddFilter(u"Upper case"_qs);
    auto switcher = MakeSwitcher();
    const auto clip = Named(u"One"_qs, u"UID-1"_qs);
    const auto row = switcher->AddNamed(clip);
    QVMenuItem* item = ItemTitled(Contextual(*row), u"Upper case"_qs);
    ASSERT_TRUE(item);
    const uint32_t serial = uint32_t(item->tag());

    row->TriggerItem(serial, 0);
    EXPECT_TRUE(filter->runs.isEmpty());
    clock->Advance(0.001);
    EXPECT_EQ(filter->runs, QStringList{clip->GetClipboardTriggerValue()});
    EXPECT_TRUE(clip->GetClipboardTriggerValue().startsWith(u"QVNamedClipboard:"_qs));

    row->TriggerItem(serial, kCocoaOption);
    clock->Advance(0.001);
    EXPECT_EQ(filter->edits, 1);
    EXPECT_EQ(filter->runs.size(), 1);
    // Option with another modifier runs it.
    row->TriggerItem(serial, kCocoaOption | kCocoaCommand);
    clock->Advance(0.001);
    EXPECT_EQ(filter->runs.size(), 2);

    // A trigger gone by the time it runs is reported and ignored.
    row->TriggerItem(serial, 0);
    macros.clear();
    clock->Advance(0.001);
    EXPECT_TRUE(TestSupport::LogLines().join(u'\n').contains(u"pTrigger"_qs));
}

TEST_F(RowMenuTest, AChosenCommandStillFindsItsRowsAfterTheMenuClosedAndTheyGoASecondLater)
{
    TestSupport::ScopedTestClock clock;
    auto switcher = MakeSwitcher();
    const auto first = switcher->AddNamed(Named(u"One"_qs, u"UID-1"_qs));
    const auto second = switcher->AddNamed(Named(u"Two"_qs, u"UID-2"_qs));
    switcher->Relayout();
    ASSERT_TRUE(TestSupport::ActivateForTest(&switcher->window));
    switcher->list->setSelectedViews({first->view(), second->view()});

    TestSupport::MenuDriver driver(second->contextualMenu());
    ASSERT_TRUE(driver.Open());
    ASSERT_TRUE(driver.Choose(L("ClipboardSwitcherMenuDelete")));
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return !switcher->log.isEmpty(); }));
    EXPECT_EQ(switcher->log, QStringList{u"delete 1,2"_qs});
    // Closed: its items are gone, its rows kept a while for the chosen command.
    EXPECT_TRUE(Titles(second->contextualMenu()).isEmpty());
    EXPECT_EQ(second->menuControllerCount(), 2u);
    second->doMenuPaste(nullptr);
    EXPECT_EQ(switcher->log.last(), u"paste plain=0 image=0 close=0 justset=0 1,2"_qs);
    clock->Advance(0.99);
    EXPECT_EQ(second->menuControllerCount(), 2u);
    clock->Advance(0.02);
    EXPECT_EQ(second->menuControllerCount(), 0u);
    // Without rows the commands do nothing.
    second->doMenuSetClipboardTo(nullptr);
    EXPECT_EQ(switcher->log.size(), 2);
}

} // namespace ClipboardRowMenuTests
