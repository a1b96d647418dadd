// The switcher panel itself: opening and toggling between the history and the named clipboards,
// the close-after-action box and its preference, the list's keys, the paste key following the
// focus, and which buttons a selection enables.
#include <gtest/gtest.h>

#include <QApplication>

#include "ClipboardRowTestSupport.h"
#include "ClipboardSwitcher/ClipboardSwitcherWindowController.h"
#include "Defines/QVPreferences.h"
#include "HIFramework/QVEvent.h"
#include "HIFramework/QVWindowExtensions.h"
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
