// The switcher's preview: the button opens it on the selection and closes it again, it follows
// the selection, and a preview open when the panel closes goes with it and comes back with the
// next panel.
#include <gtest/gtest.h>

#include <QTextEdit>

#include "ClipboardRowTestSupport.h"
#include "ClipboardSwitcher/ClipboardSwitcherWindowController.h"
#include "HIFramework/QuickLookController.h"
#include "UITestSupport.h"
#include "Utility/Text/QVBasicStringExtension.h"

namespace
{
class SwitcherQuickLook : public ::testing::Test
{
protected:
    void SetUp() override { QV_REQUIRE_PRIVATE_BUS(); }
    void TearDown() override
    {
        CloseSwitcher();
        if (QuickLookController* open = QuickLookController::controller())
            open->closeWindow();
        TestSupport::RunMainLoopUntil([] { return QuickLookController::controller() == nullptr; });
    }
    static ClipboardSwitcherWindowController* Open()
    {
        EXPECT_TRUE(ClipboardSwitcherWindowController::ClipboardSwitcher(true, QUuid(), false).ok());
        return ClipboardSwitcherWindowController::Current();
    }
    static bool CloseSwitcher()
    {
        if (ClipboardSwitcherWindowController* open = ClipboardSwitcherWindowController::Current())
            open->closeWindow();
        return TestSupport::RunMainLoopUntil([] { return ClipboardSwitcherWindowController::Current() == nullptr; });
    }
    static QString Previewed()
    {
        QuickLookController* quickLook = QuickLookController::controller();
        if (!quickLook)
            return u"<none>"_qs;
        if (!quickLook->notDisplaying()->isHidden())
            return quickLook->notDisplaying()->stringValue();
        return quickLook->textView()->textEdit()->toPlainText();
    }
};

TEST_F(SwitcherQuickLook, TheButtonTogglesAPreviewThatFollowsTheSelection)
{
    ClipboardRowTest::ScopedHistory history({u"one"_qs, u"two"_qs, u"three"_qs});
    ClipboardSwitcherWindowController* panel = Open();
    ASSERT_NE(panel, nullptr);
    ViewList* list = panel->clipboardViewList();
    panel->doQuickLookAction(nullptr);
    EXPECT_EQ(Previewed(), u"three"_qs);

    list->setSingleSelectedView(list->visibleSubviews().value(2));
    EXPECT_EQ(Previewed(), u"one"_qs);
    list->setSelectedViews({list->visibleSubviews().value(0), list->visibleSubviews().value(1)});
    EXPECT_EQ(Previewed(), qvr::localized(u"QuickLookMultipleSelections"_qs));
    list->setSelectedViews({});
    EXPECT_EQ(Previewed(), qvr::localized(u"QuickLookNothingSelected"_qs));

    panel->doQuickLookAction(nullptr);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([] { return QuickLookController::controller() == nullptr; }));
    // Closed, the preview stays closed when the selection changes.
    list->setSingleSelectedView(list->visibleSubviews().value(0));
    EXPECT_EQ(QuickLookController::controller(), nullptr);
}

TEST_F(SwitcherQuickLook, APreviewOpenWhenThePanelClosesComesBackWithTheNextPanel)
{
    ClipboardRowTest::ScopedHistory history({u"one"_qs, u"two"_qs});
    ClipboardSwitcherWindowController* panel = Open();
    ASSERT_NE(panel, nullptr);
    panel->doQuickLookAction(nullptr);
    ASSERT_NE(QuickLookController::controller(), nullptr);
    ASSERT_TRUE(CloseSwitcher());
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([] { return QuickLookController::controller() == nullptr; }));

    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(Previewed(), u"two"_qs);
    // Closed with the preview closed, the next panel comes without it.
    QuickLookController::controller()->closeWindow();
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([] { return QuickLookController::controller() == nullptr; }));
    ASSERT_TRUE(CloseSwitcher());
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(QuickLookController::controller(), nullptr);
}
} // namespace
