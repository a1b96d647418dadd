// The switcher's commands: what each paste places on the clipboard, whether the edit key goes to
// the application behind and whether the panel closes; copy on the top and a lower row; delete;
// favourite; add.
#include <gtest/gtest.h>

#include "ClipboardRowTestSupport.h"
#include "ClipboardSwitcher/ClipboardSwitcherWindowController.h"
#include "Defines/QVPreferences.h"
#include "MFramework/CSClipboardDataSet.h"
#include "MFramework/CSClipboardDomain.h"
#include "MFramework/UCGRemoteControl.h"
#include "Platform/KeyboardLayout.h"
#include "Platform/RecordingInputEventSink.h"
#include "UITestSupport.h"
#include "Utility/Keyboard/Modifiers.h"

namespace
{
QString TextOf(const std::shared_ptr<XClipboardDataSet>& set)
{
    return set ? set->PlainText().value_or(QString()) : QString();
}

class SwitcherCommand : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QV_REQUIRE_PRIVATE_BUS();
        UCGRemoteControl::ResetForTesting();
        UCGRemoteControl::SetDelayHook([](int32_t, const QUuid&) { return 0.0; });
        Platform::InputEventSink::Install(mSink);
        auto layout = Platform::FixedKeyboardLayout::Compile(QStringLiteral("us"));
        ASSERT_TRUE(layout) << layout.error().toStdString();
        Platform::KeyboardLayout::Install(*layout);
        QVPreferences::Remove({QString::fromLatin1(QVPreferences::kEngineDomain),
                               QStringLiteral("ClipboardSwitcherKeepOpen")});
    }
    void TearDown() override
    {
        ClipboardSwitcherWindowController::SetEventFlagsForTesting(std::nullopt);
        if (ClipboardSwitcherWindowController* open = ClipboardSwitcherWindowController::Current())
            open->closeWindow();
        TestSupport::RunMainLoopUntil([] { return ClipboardSwitcherWindowController::Current() == nullptr; });
        UCGRemoteControl::ResetForTesting();
        Platform::InputEventSink::Install(nullptr);
        Platform::KeyboardLayout::Install(nullptr);
    }

    static ClipboardSwitcherWindowController* Open(bool history)
    {
        EXPECT_TRUE(ClipboardSwitcherWindowController::ClipboardSwitcher(history, QUuid(), false).ok());
        return ClipboardSwitcherWindowController::Current();
    }
    static QList<ViewListItem*> Rows(ClipboardSwitcherWindowController* panel, std::initializer_list<int> at)
    {
        const QList<ViewListItem*> shown = panel->clipboardViewList()->visibleSubviews();
        QList<ViewListItem*> rows;
        for (int i : at)
            rows << shown.value(i);
        return rows;
    }
    // Waits for the press of a key (its virtual key code: 9 V, 8 C) with Command, which is Ctrl.
    bool WaitForCtrlKey(int keyCode)
    {
        const QString press = QStringLiteral("down %1 [100000]").arg(keyCode);
        // And for the release of Command, the keystroke's last event, so that none is left queued.
        return TestSupport::RunMainLoopUntil([&] {
            const QStringList posted = mSink->Descriptions();
            return posted.contains(press) && posted.contains(QStringLiteral("up 55 [0]"));
        });
    }
    static bool Closed()
    {
        return TestSupport::RunMainLoopUntil([] { return ClipboardSwitcherWindowController::Current() == nullptr; });
    }

    std::shared_ptr<Platform::RecordingInputEventSink> mSink = std::make_shared<Platform::RecordingInputEventSink>();
};

TEST_F(SwitcherCommand, ReturnOnARowSetsTheClipboardSendsThePasteKeyAndCloses)
{
    ClipboardRowTest::ScopedHistory history({u"one"_qs, u"two"_qs, u"three"_qs});
    ClipboardSwitcherWindowController* panel = Open(true);
    ASSERT_NE(panel, nullptr);
    panel->clipboardViewList()->setSelectedViews(Rows(panel, {2}));
    ClipboardSwitcherWindowController::SetEventFlagsForTesting(0);
    EXPECT_TRUE(panel->viewListDidKeyDown(QVKeyEvent(QVEventType::KeyDown, u"\r"_qs, u"\r"_qs, 36, 0, false)));
    EXPECT_EQ(TextOf(XClipboardHistory::Get(0)), u"one"_qs);
    EXPECT_TRUE(Closed());
    EXPECT_TRUE(WaitForCtrlKey(9)) << mSink->Descriptions().join('\n').toStdString();
}

TEST_F(SwitcherCommand, AltReturnSetsTheClipboardAndLeavesThePanelOpenWithTheRowOnTop)
{
    ClipboardRowTest::ScopedHistory history({u"one"_qs, u"two"_qs, u"three"_qs});
    ClipboardSwitcherWindowController* panel = Open(true);
    ASSERT_NE(panel, nullptr);
    panel->clipboardViewList()->setSelectedViews(Rows(panel, {1}));
    ClipboardSwitcherWindowController::SetEventFlagsForTesting(kCocoaOption);
    EXPECT_TRUE(panel->viewListDidKeyDown(QVKeyEvent(QVEventType::KeyDown, u"\r"_qs, u"\r"_qs, 36, kCocoaOption, false)));
    EXPECT_EQ(TextOf(XClipboardHistory::Get(0)), u"two"_qs);
    EXPECT_EQ(ClipboardSwitcherWindowController::Current(), panel);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] {
        const auto top = std::dynamic_pointer_cast<ClipboardSwitcherViewListItemController>(
            panel->clipboardViewList()->visibleSubviews().value(0)->controller());
        return top && TextOf(top->xclipboardDataSet()) == u"two"_qs;
    }));
    EXPECT_TRUE(mSink->Descriptions().isEmpty()) << mSink->Descriptions().join('\n').toStdString();
}

TEST_F(SwitcherCommand, ThreeRowsPastedAreJoinedByTheSeparator)
{
    ClipboardRowTest::ScopedHistory history({u"one"_qs, u"two"_qs, u"three"_qs});
    ClipboardSwitcherWindowController* panel = Open(true);
    ASSERT_NE(panel, nullptr);
    panel->pasteClipboardForViews(Rows(panel, {0, 1, 2}), false, false, false, true);
    EXPECT_EQ(TextOf(XClipboardHistory::Get(0)), u"three\ntwo\none"_qs);
}

TEST_F(SwitcherCommand, PlainAndByNumberPastes)
{
    ClipboardRowTest::ScopedHistory history({u"one"_qs, u"two"_qs, u"three"_qs});
    ClipboardSwitcherWindowController* panel = Open(true);
    ASSERT_NE(panel, nullptr);
    // Ctrl+Alt+2: the third shown row, set without pasting; the panel stays.
    QVButton* setThird = nullptr;
    for (QVButton* button : panel->hiddenButtonsView()->findChildren<QVButton*>())
        if (button->keyEquivalent() == u"2"_qs &&
            button->keyEquivalentModifierMask() == (QVButton::kCommandKeyMask | int(kCocoaOption)))
            setThird = button;
    ASSERT_NE(setThird, nullptr);
    panel->doPasteKeyAction(setThird);
    EXPECT_EQ(TextOf(XClipboardHistory::Get(0)), u"one"_qs);
    EXPECT_EQ(ClipboardSwitcherWindowController::Current(), panel);
    // A digit past the shown rows does nothing.
    setThird->setTitle(u"9"_qs);
    panel->doPasteKeyAction(setThird);
    EXPECT_EQ(TextOf(XClipboardHistory::Get(0)), u"one"_qs);
}

TEST_F(SwitcherCommand, CopyKeyOnTheTopRowGoesToTheAppAndOnALowerRowSetsTheClipboard)
{
    ClipboardRowTest::ScopedHistory history({u"one"_qs, u"two"_qs});
    ClipboardSwitcherWindowController* panel = Open(true);
    ASSERT_NE(panel, nullptr);
    panel->closeOnActionButton()->setState(0);
    ClipboardSwitcherWindowController::SetEventFlagsForTesting(0);
    panel->clipboardViewList()->setSelectedViews(Rows(panel, {1}));
    panel->doCopyKeyAction(nullptr);
    EXPECT_EQ(TextOf(XClipboardHistory::Get(0)), u"one"_qs);
    EXPECT_TRUE(mSink->Descriptions().isEmpty());

    panel->clipboardViewList()->setSelectedViews(Rows(panel, {0}));
    panel->doCopyKeyAction(nullptr);
    EXPECT_TRUE(WaitForCtrlKey(8)) << mSink->Descriptions().join('\n').toStdString();
}

TEST_F(SwitcherCommand, FavouriteGivesEveryRowTheOppositeOfTheFirstRowsState)
{
    ClipboardRowTest::ScopedHistory history({u"one"_qs, u"two"_qs, u"three"_qs});
    ClipboardSwitcherWindowController* panel = Open(true);
    ASSERT_NE(panel, nullptr);
    XClipboardHistory::SetFavorite(XClipboardHistory::Get(1), true);
    panel->handleFavoriteForViews(Rows(panel, {0, 1}));
    EXPECT_TRUE(XClipboardHistory::IsFavorite(0));
    EXPECT_TRUE(XClipboardHistory::IsFavorite(1));
}

TEST_F(SwitcherCommand, AddWithoutACurrentClipboardMakesAnEmptyNumberedOneAndSelectsIt)
{
    ClipboardRowTest::ScopedHistory history({});
    CSClipboardDomain::Start();
    while (CSClipboardDomain::ClipListSize() > 0)
        CSClipboardDomain::DeleteClipDataSetAt(0);
    ClipboardSwitcherWindowController* panel = Open(false);
    ASSERT_NE(panel, nullptr);
    panel->doAddAction(nullptr);
    ASSERT_EQ(CSClipboardDomain::ClipListSize(), 1);
    EXPECT_EQ(CSClipboardDomain::GetClipDataSet(0)->GetDisplayName(), u"Clipboard 1"_qs);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return panel->clipboardViewList()->selectedViews().size() == 1; }));
    TearDown();
    CSClipboardDomain::Stop();
}
} // namespace
