// The panel's own menu: a right click outside the rows opens it, its filter items show and turn
// their filter, and items the panel cannot carry out are off.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>

#include "ClipboardRowTestSupport.h"
#include "ClipboardSwitcher/ClipboardSwitcherWindowController.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVWindow.h"
#include "UITestSupport.h"

namespace
{
class SwitcherPanelMenu : public ::testing::Test
{
protected:
    void SetUp() override { QV_REQUIRE_PRIVATE_BUS(); }
    void TearDown() override
    {
        if (ClipboardSwitcherWindowController* open = ClipboardSwitcherWindowController::Current())
            open->closeWindow();
        TestSupport::RunMainLoopUntil([] { return ClipboardSwitcherWindowController::Current() == nullptr; });
    }
};

TEST_F(SwitcherPanelMenu, FilterItemsShowAndTurnTheirFilter)
{
    ClipboardRowTest::ScopedHistory history({u"one"_qs, u"two"_qs});
    ASSERT_TRUE(ClipboardSwitcherWindowController::ClipboardSwitcher(true, QUuid(), false).ok());
    ClipboardSwitcherWindowController* panel = ClipboardSwitcherWindowController::Current();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(TestSupport::ActivateForTest(panel->window()));

    // A right click on the panel's bottom bar, where no row is.
    QWidget* bar = panel->closeOnActionButton();
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(2, 2), bar->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(panel->window(), &click);
    QVMenu* menu = panel->panelMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return menu->isVisible(); }));
    menu->close();
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return !menu->isVisible(); }));

    TestSupport::MenuDriver driver(menu);
    ASSERT_TRUE(driver.Open());
    EXPECT_EQ(driver.ItemTitled(u"Favorites Only"_qs)->state, QVMenuItem::OffState);
    EXPECT_TRUE(driver.ItemTitled(u"Favorites Only"_qs)->enabled);
    EXPECT_EQ(driver.ItemTitled(u"Images Only"_qs)->state, QVMenuItem::OffState);
    EXPECT_TRUE(driver.ItemTitled(u"Find"_qs)->enabled);
    ASSERT_TRUE(driver.Choose(u"Images Only"_qs));
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return panel->onlyImages(); }));

    ASSERT_TRUE(driver.Open());
    EXPECT_EQ(driver.ItemTitled(u"Images Only"_qs)->state, QVMenuItem::OnState);
    EXPECT_EQ(driver.ItemTitled(u"Favorites Only"_qs)->state, QVMenuItem::OffState);
    ASSERT_TRUE(driver.Choose(u"Favorites Only"_qs));
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return panel->onlyFavorites(); }));
    ASSERT_TRUE(driver.Open());
    EXPECT_EQ(driver.ItemTitled(u"Favorites Only"_qs)->state, QVMenuItem::OnState);
    driver.Close();

    QVMenuItem stranger(u"Stranger"_qs, "noSuchAction:");
    EXPECT_FALSE(panel->validateMenuItem(&stranger));
}
} // namespace
