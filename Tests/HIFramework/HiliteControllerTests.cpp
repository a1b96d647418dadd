// The highlight window: click-through and topmost around the highlighted place, growing in,
// staying its time and fading out on the clock, or closed at once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include "HIFramework/HiliteController.h"
#include "TestSupport.h"

TEST(HiliteController, GrowsStaysFadesAndCloses)
{
    const struct
    {
        const char* name;
        bool animate;
        double displayTime;
    } cases[] = {{"animated", true, 5}, {"not animated", false, 5}, {"no display time", true, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestSupport::ScopedTestClock clock;
        std::unique_ptr<HHiliteController> hilite =
            HiliteController::Start(HHiliteStyle::Target, QRectF(100, 80, 50, 40), c.displayTime, c.animate);
        ASSERT_TRUE(hilite);
        QWidget* window = static_cast<HiliteController*>(hilite.get())->Window();
        ASSERT_NE(window, nullptr);
        const int padding = HiliteController::kPadding;
        EXPECT_EQ(window->geometry(), QRect(100 - padding, 80 - padding, 50 + 2 * padding, 40 + 2 * padding));
        const Qt::WindowFlags flags = window->windowFlags();
        EXPECT_TRUE(flags.testFlag(Qt::WindowTransparentForInput));
        EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
        EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_FALSE(window->isActiveWindow());

        const double total = (c.animate ? HiliteController::kGrowSeconds : 0) + c.displayTime +
                             HiliteController::kFadeSeconds;
        clock.Advance(total - 0.05);
        EXPECT_TRUE(hilite->Displaying());
        clock.Advance(0.1);
        EXPECT_FALSE(hilite->Displaying());
        EXPECT_EQ(static_cast<HiliteController*>(hilite.get())->Window(), nullptr);
    }
}

TEST(HiliteController, CloseEndsItAtOnce)
{
    TestSupport::ScopedTestClock clock;
    std::unique_ptr<HHiliteController> hilite =
        HiliteController::Start(HHiliteStyle::Rectangle, QRectF(10, 10, 20, 20), 600, true);
    ASSERT_TRUE(hilite);
    clock.Advance(1);
    EXPECT_TRUE(hilite->Displaying());
    hilite->Close();
    EXPECT_FALSE(hilite->Displaying());
    EXPECT_EQ(static_cast<HiliteController*>(hilite.get())->Window(), nullptr);
    // Nothing is left to run on the clock.
    clock.Advance(700);
}
