// The switcher panel itself: opening and toggling between the history and the named clipboards,
// the close-after-action box and its preference, the list's keys, the paste key following the
// focus, which buttons a selection enables, and how the rows and buttons fit the window.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetricsF>

#include "ClipboardRowTestSupport.h"
#include "ClipboardSwitcher/ClipboardSwitcherWindowController.h"
#include "Defines/QVPreferences.h"
#include "HIFramework/QVEvent.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVScrollView.h"
#include "HIFramework/QVWindowExtensions.h"
#include "HIFramework/XiblessLabelView.h"
#include "UITestSupport.h"
#include "Utility/Keyboard/Modifiers.h"

namespace
{
const QVPreferences::PreferenceID kKeepOpen{QString::fromLatin1(QVPreferences::kEngineDomain),
                                            QStringLiteral("ClipboardSwitcherKeepOpen")};
const QVPreferences::PreferenceID kInfoShown{QString::fromLatin1(QVPreferences::kEngineDomain),
                                             QStringLiteral("ClipboardSwitcherInfoDisplayed")};

class SwitcherPanel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QVPreferences::Remove(kKeepOpen);
        QVPreferences::Remove(kInfoShown);
    }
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
    static QVKeyEvent Key(const QString& character, uint64_t flags = 0)
    {
        return QVKeyEvent(QVEventType::KeyDown, character, character, 0x7FFF, flags, false);
    }
};

TEST_F(SwitcherPanel, AskingForTheShownSourceClosesAndForTheOtherSwitchesInPlace)
{
    ClipboardSwitcherWindowController* panel = Open(true);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->displayingHistory());
    EXPECT_EQ(panel->historyButton()->state(), 1);
    const QPoint place = panel->window()->pos();
    const QUuid group = QUuid::createUuid();

    ASSERT_TRUE(ClipboardSwitcherWindowController::ClipboardSwitcher(false, group, true).ok());
    EXPECT_EQ(ClipboardSwitcherWindowController::Current(), panel);
    EXPECT_FALSE(panel->displayingHistory());
    EXPECT_EQ(panel->historyButton()->state(), 0);
    EXPECT_EQ(panel->executionGroup(), group);
    EXPECT_EQ(panel->window()->pos(), place);
    EXPECT_FALSE(panel->addButton()->isHidden());
    EXPECT_TRUE(panel->favoriteButton()->isHidden());

    // The history switch always goes to the source not shown.
    panel->doHistoryAction(nullptr);
    EXPECT_TRUE(panel->displayingHistory());
    EXPECT_EQ(panel->executionGroup(), group);

    ASSERT_TRUE(ClipboardSwitcherWindowController::ClipboardSwitcher(true, QUuid(), false).ok());
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([] { return ClipboardSwitcherWindowController::Current() == nullptr; }));
}

TEST_F(SwitcherPanel, TheCloseAfterActionBoxStartsOnAndItsInverseIsStoredOnClose)
{
    ClipboardSwitcherWindowController* panel = Open(true);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->closeOnActionButton()->state(), 1);
    EXPECT_TRUE(panel->infoDisplayed());
    // The application's icon stands where a document icon would.
    EXPECT_FALSE(panel->window()->windowIcon().isNull());
    panel->closeOnActionButton()->setState(0);
    panel->closeWindow();
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([] { return ClipboardSwitcherWindowController::Current() == nullptr; }));
    EXPECT_TRUE(QVPreferences::GetBoolean(kKeepOpen, false));

    panel = Open(false);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->closeOnActionButton()->state(), 0);
    // The info box is stored as it changes, before the panel closes.
    panel->infoDisplayedButton()->setState(0);
    panel->doInfoDisplayedAction(panel->infoDisplayedButton());
    EXPECT_FALSE(QVPreferences::GetBoolean(kInfoShown, true));
}

TEST_F(SwitcherPanel, KeysOfTheList)
{
    struct Case
    {
        const char* name;
        QString character;
        uint64_t flags;
        bool handled;
        bool closes;
    };
    const Case cases[] = {
        {"w alone", u"w"_qs, 0, false, false},
        {"Return with nothing selected", u"\r"_qs, 0, false, false},
        {"an arrow or a letter", u"a"_qs, 0, false, false},
        {"Ctrl+W", u"w"_qs, uint64_t(QVButton::kCommandKeyMask), true, true},
        {"Escape", QString(QChar(27)), 0, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ClipboardSwitcherWindowController* panel = Open(true);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->viewListDidKeyDown(Key(c.character, c.flags)), c.handled);
        if (c.closes)
            ASSERT_TRUE(
                TestSupport::RunMainLoopUntil([] { return ClipboardSwitcherWindowController::Current() == nullptr; }));
        else
            EXPECT_EQ(ClipboardSwitcherWindowController::Current(), panel);
        TearDown();
    }
}

TEST_F(SwitcherPanel, ThePasteKeyIsLeftToTheSearchTextWhileItHasTheKeyboard)
{
    ClipboardSwitcherWindowController* panel = Open(true);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->pasteButton()->keyEquivalent(), u"v"_qs);
    panel->doFindAction(nullptr);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return panel->pasteButton()->keyEquivalent().isEmpty(); }));
    panel->window()->makeFirstResponder(panel->clipboardViewList());
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return panel->pasteButton()->keyEquivalent() == u"v"_qs; }));
}

TEST_F(SwitcherPanel, EightyHiddenPasteByNumberButtonsOneForEachDigitAndModifierSet)
{
    ClipboardSwitcherWindowController* panel = Open(true);
    ASSERT_NE(panel, nullptr);
    QSet<QPair<QString, int>> keys;
    for (QVButton* button : panel->hiddenButtonsView()->findChildren<QVButton*>())
        if (button != panel->commandKeyButton())
        {
            EXPECT_TRUE(button->keyEquivalentModifierMask() & QVButton::kCommandKeyMask);
            keys.insert({button->keyEquivalent(), button->keyEquivalentModifierMask()});
        }
    EXPECT_EQ(keys.size(), 80);
    EXPECT_TRUE(keys.contains({u"2"_qs, QVButton::kCommandKeyMask}));
    EXPECT_TRUE(keys.contains({u"9"_qs, QVButton::kCommandKeyMask | int(kCocoaShift | kCocoaControl)}));
    EXPECT_GE(panel->hiddenButtonsView()->frame().x(), 10000);
}

TEST_F(SwitcherPanel, TheSelectionEnablesTheCommands)
{
    ClipboardRowTest::ScopedHistory history({u"one"_qs, u"two"_qs, u"three"_qs});
    struct Case
    {
        bool history;
        int selected;
        bool cut, paste, send;
    };
    const Case cases[] = {
        {true, 0, true, false, false}, {true, 1, true, true, true},   {true, 2, false, true, true},
        {false, 0, true, false, false}, {false, 2, false, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "history " << c.history << " selected " << c.selected);
        ClipboardSwitcherWindowController* panel = Open(c.history);
        ASSERT_NE(panel, nullptr);
        std::vector<std::shared_ptr<ClipboardSwitcherViewListItemController>> rows;
        for (int index = 0; index < 3; ++index)
            rows.push_back(ClipboardSwitcherViewListItemController::initWithViewListController(
                panel->rowOwner(), XClipboardHistory::Get(index), index));
        ViewList* list = panel->clipboardViewList();
        list->swish(false);
        QList<ViewListItem*> chosen;
        for (int i = 0; i < c.selected; ++i)
            chosen << rows[size_t(i)]->view();
        list->setSelectedViews(chosen);
        panel->setEnables();
        EXPECT_EQ(panel->cutButton()->isEnabled(), c.cut);
        EXPECT_TRUE(panel->theCopyButton()->isEnabled());
        EXPECT_EQ(panel->pasteButton()->isEnabled(), c.paste);
        EXPECT_EQ(panel->deleteButton()->isEnabled(), c.paste);
        EXPECT_EQ(panel->sendButton()->isEnabled(), c.send);
        EXPECT_EQ(panel->viewListDidKeyDown(Key(u"w"_qs)), false);
        for (const auto& row : rows)
            row->clearClipboardDataSet();
        TearDown();
    }
}
} // namespace

namespace
{
// Where a label's text lies across its frame, by its alignment.
std::pair<double, double> TextSpan(const XiblessLabelView* label, QVTextAlignment alignment)
{
    const QRectF frame = label->frame();
    const double width = label->desiredSize().width();
    switch (alignment)
    {
    case QVTextAlignment::Right:
        return {frame.right() - width, frame.right()};
    case QVTextAlignment::Center:
        return {frame.center().x() - width / 2, frame.center().x() + width / 2};
    default:
        return {frame.left(), frame.left() + width};
    }
}
} // namespace

// Laid out from the window's width: every row within the part of the list that shows (its gear
// clear of the scroller), the index, date and size of each row apart from one another, and the
// bar's buttons each as wide as its title needs, apart and inside the window, in both modes.
TEST_F(SwitcherPanel, RowsAndButtonsFitTheWindowAndTheirTextsStayApart)
{
    ClipboardRowTest::ScopedHistory history(
        {u"Remember the milk"_qs, u"SELECT * FROM orders WHERE total > 100 ORDER BY placed;"_qs, u"x"_qs});
    for (const bool showsHistory : {true, false})
    {
        SCOPED_TRACE(showsHistory ? "history" : "named");
        ClipboardSwitcherWindowController* panel = Open(showsHistory);
        ASSERT_NE(panel, nullptr);
        std::vector<std::shared_ptr<ClipboardSwitcherViewListItemController>> made;
        if (!showsHistory)
            for (int index = 0; index < 3; ++index)
                made.push_back(ClipboardSwitcherViewListItemController::initWithViewListController(
                    panel->rowOwner(), XClipboardHistory::Get(index), index));
        ASSERT_TRUE(TestSupport::ActivateForTest(panel->window()));
        ViewList* list = panel->clipboardViewList();
        list->swish(false);
        const double shown = panel->listScrollView()->documentVisibleRect().width();
        ASSERT_GT(shown, 0);
        EXPECT_LE(shown, panel->window()->frame().width() - panel->listScrollView()->verticalScrollerWidth());

        int rows = 0;
        for (ViewListItem* view : list->visibleSubviews())
        {
            const auto row = std::dynamic_pointer_cast<ClipboardSwitcherViewListItemController>(view->controller());
            if (!row || !row->indexInfoView() || row->indexInfoView()->isHidden())
                continue;
            ++rows;
            SCOPED_TRACE(row->indexText().toStdString());
            EXPECT_DOUBLE_EQ(view->frame().width(), shown);
            ASSERT_TRUE(row->actionPopupButton());
            EXPECT_LE(row->actionPopupButton()->frame().right(), shown);
            const auto index = TextSpan(row->indexInfoView(), QVTextAlignment::Left);
            const auto date = TextSpan(row->dateInfoView(), QVTextAlignment::Center);
            const auto size = TextSpan(row->sizeInfoView(), QVTextAlignment::Right);
            EXPECT_LT(index.second, date.first);
            EXPECT_LT(date.second, size.first);
            EXPECT_LE(size.second, shown);
        }
        EXPECT_EQ(rows, 3);

        std::vector<QRectF> buttons;
        for (QVButton* button : panel->buttonView()->findChildren<QVButton*>())
        {
            if (button->isHidden())
                continue;
            SCOPED_TRACE(button->title().toStdString());
            const QRectF frame = button->frame();
            EXPECT_GE(frame.left(), 0);
            EXPECT_LE(frame.right(), panel->buttonView()->bounds().width());
            EXPECT_GE(frame.width(), QFontMetricsF(button->button()->font()).horizontalAdvance(button->title()));
            for (const QRectF& other : buttons)
                EXPECT_FALSE(frame.intersects(other));
            buttons.push_back(frame);
        }
        EXPECT_EQ(buttons.size(), 8u);
        for (const auto& row : made)
            row->clearClipboardDataSet();
        TearDown();
    }
}
