// Keys of the panel's buttons, pressed as the user presses them: Ctrl+F goes to the search, Ctrl+Y
// opens and closes the preview, the copy key on a lower row makes it the clipboard, a digit with
// Ctrl and Alt sets its row's clipboard from the list, and a key whose button is disabled does
// nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "ClipboardRowTestSupport.h"
#include "ClipboardSwitcher/ClipboardSwitcherWindowController.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QuickLookController.h"
#include "UITestSupport.h"

namespace
{
class SwitcherKeys : public ::testing::Test
{
protected:
    void SetUp() override { QV_REQUIRE_PRIVATE_BUS(); }
    void TearDown() override
    {
        if (ClipboardSwitcherWindowController* open = ClipboardSwitcherWindowController::Current())
            open->closeWindow();
        TestSupport::RunMainLoopUntil([] { return ClipboardSwitcherWindowController::Current() == nullptr; });
        if (QuickLookController* preview = QuickLookController::controller())
            preview->closeWindow();
    }
    static ClipboardSwitcherWindowController* Open()
    {
        EXPECT_TRUE(ClipboardSwitcherWindowController::ClipboardSwitcher(true, QUuid(), false).ok());
        ClipboardSwitcherWindowController* panel = ClipboardSwitcherWindowController::Current();
        if (panel)
        {
            EXPECT_TRUE(TestSupport::ActivateForTest(panel->window()));
        }
        return panel;
    }
    static void Press(ClipboardSwitcherWindowController* panel, Qt::Key key,
                      Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus && focus->window() == panel->window() ? focus : panel->clipboardViewList(), key,
                        modifiers);
    }
};

TEST_F(SwitcherKeys, FindAndPreviewKeys)
{
    ClipboardRowTest::ScopedHistory history({u"one"_qs, u"two"_qs});
    ClipboardSwitcherWindowController* panel = Open();
    ASSERT_NE(panel, nullptr);
    Press(panel, Qt::Key_Y);
    ASSERT_NE(QuickLookController::controller(), nullptr);
    Press(panel, Qt::Key_Y);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([] { return QuickLookController::controller() == nullptr; }));

    Press(panel, Qt::Key_F);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil(
        [&] { return QApplication::focusWidget() && panel->searchField()->isAncestorOf(QApplication::focusWidget()); }));
}

TEST_F(SwitcherKeys, TheCopyKeyOnALowerRowMakesItTheClipboardAndAKeyOfADisabledButtonDoesNothing)
{
    ClipboardRowTest::ScopedHistory history({u"one"_qs, u"two"_qs});
    ClipboardSwitcherWindowController* panel = Open();
    ASSERT_NE(panel, nullptr);
    ViewList* list = panel->clipboardViewList();
    // Nothing selected: the paste button is off, and so is its key.
    list->setSelectedViews({});
    ASSERT_FALSE(panel->pasteButton()->isEnabled());
    Press(panel, Qt::Key_V);
    EXPECT_EQ(ClipboardSwitcherWindowController::Current(), panel);

    list->setSingleSelectedView(list->visibleSubviews().value(1));
    Press(panel, Qt::Key_C);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([] { return ClipboardSwitcherWindowController::Current() == nullptr; }));
    ASSERT_NE(XClipboardHistory::Get(0), nullptr);
    EXPECT_EQ(XClipboardHistory::Get(0)->PlainText(), std::optional<QString>(u"one"_qs));
}
TEST_F(SwitcherKeys, ADigitWithCtrlAndAltReachesItsRowFromTheList)
{
    ClipboardRowTest::ScopedHistory history({u"one"_qs, u"two"_qs, u"three"_qs});
    ClipboardSwitcherWindowController* panel = Open();
    ASSERT_NE(panel, nullptr);
    panel->window()->makeFirstResponder(panel->clipboardViewList());
    Press(panel, Qt::Key_1, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil(
        [] { return XClipboardHistory::Get(0) && XClipboardHistory::Get(0)->PlainText() == u"two"_qs; }));
    EXPECT_EQ(ClipboardSwitcherWindowController::Current(), panel);
}
} // namespace
