// The found-image overlay: a click-through window that takes no focus over each match, gone after
// two seconds of the clock.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include "HIFramework/FindImageMasterController.h"
#include "TestSupport.h"

namespace
{
std::vector<QWidget*> OverlayWindows()
{
    std::vector<QWidget*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->testAttribute(Qt::WA_ShowWithoutActivating))
            windows.push_back(widget);
    return windows;
}
} // namespace

TEST(FindImageOverlay, OneWindowPerMatchForTwoSecondsNeverTakingFocus)
{
    TestSupport::ScopedTestClock clock;
    FindImageMasterController::AddMatches({}, true, true);
    EXPECT_EQ(FindImageMasterController::ShownCount(), 0u);
    EXPECT_EQ(FindImageMasterController::WindowID(), 0u);

    FindImageMasterController::AddMatches({QRectF(100, 120, 40, 30), QRectF(300.4, 50, 40, 30)}, false, false);
    const std::vector<QWidget*> windows = OverlayWindows();
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(FindImageMasterController::ShownCount(), 2u);
    EXPECT_NE(FindImageMasterController::WindowID(), 0u);
    QList<QRect> frames;
    for (QWidget* window : windows)
        frames.append(window->geometry());
    EXPECT_TRUE(frames.contains(QRect(100, 120, 40, 30)));
    EXPECT_TRUE(frames.contains(QRect(300, 50, 41, 30))); // covering the fractional left edge
    for (QWidget* window : windows)
    {
        const Qt::WindowFlags flags = window->windowFlags();
        EXPECT_TRUE(flags.testFlag(Qt::WindowTransparentForInput));
        EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
        EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
        EXPECT_FALSE(window->isActiveWindow());
    }

    clock.Advance(FindImageMasterController::kShowSeconds - 0.1);
    EXPECT_EQ(FindImageMasterController::ShownCount(), 2u);
    clock.Advance(0.2);
    EXPECT_EQ(FindImageMasterController::ShownCount(), 0u);
    EXPECT_TRUE(OverlayWindows().empty());
    EXPECT_EQ(FindImageMasterController::WindowID(), 0u);
}
