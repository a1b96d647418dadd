// The highlight: its figure traced around the place like a pen, the window click-through and
// topmost around it, tracing, staying its time and fading out on the clock, or closed at once.
#include <gtest/gtest.h>

#include <cmath>

#include <QApplication>
#include <QScreen>
#include <QWidget>

#include "HIFramework/FloatingOverlayWindow.h"
#include "HIFramework/HiliteController.h"
#include "HIFramework/HiliteView.h"
#include "TestSupport.h"
#include "Utility/Scheduling/PerformCoalesced.h"

namespace HiliteControllerTests
{
class HiliteTest : public ::testing::Test
{
protected:
    void SetUp() override { PerformCoalesced::ResetForTesting(); }
    void TearDown() override { PerformCoalesced::ResetForTesting(); }

    // Moves the clock in steps, letting the coalesced fade reach the main thread after each.
    void Run(TestSupport::ScopedTestClock& clock, double seconds)
    {
        const int steps = int(std::lround(seconds / 0.01));
        for (int i = 0; i < steps; ++i)
        {
            clock.Advance(0.01);
            for (int round = 0; round < 3; ++round)
            {
                PerformCoalesced::WaitForQueue();
                QCoreApplication::sendPostedEvents();
            }
        }
    }
};

std::vector<QPointF> Points(const QPainterPath& path)
{
    std::vector<QPointF> points;
    for (int i = 0; i < path.elementCount(); ++i)
        points.emplace_back(path.elementAt(i).x, path.elementAt(i).y);
    return points;
}

int Subpaths(const QPainterPath& path)
{
    int count = 0;
    for (int i = 0; i < path.elementCount(); ++i)
        count += path.elementAt(i).isMoveTo();
    return count;
}

TEST_F(HiliteTest, TracesShowsFadesAndCloses)
{
    const struct
    {
        const char* name;
        bool animate;
        double displayTime;
        double ringAtStart;
    } cases[] = {{"animated", true, 2, 0}, {"animation off", false, 2, 1}, {"display time 0", true, 0, 0},
                 {"animation off, display time 0", false, 0, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestSupport::ScopedTestClock clock;
        std::unique_ptr<HHiliteController> started =
            HiliteController::StartHilite(HHiliteStyle::Target, QRectF(100, 80, 50, 40), c.displayTime, c.animate);
        ASSERT_TRUE(started);
        auto* hilite = static_cast<HiliteController*>(started.get());
        FloatingOverlayWindow* window = hilite->Window();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(hilite->View()->style(), 2);
        EXPECT_EQ(window->geometry(), QRect(90, 70, 70, 60));
        EXPECT_DOUBLE_EQ(hilite->View()->ring(), c.ringAtStart);
        const double trace = c.animate ? HiliteController::kTraceSeconds : 0;
        EXPECT_DOUBLE_EQ(hilite->completionTime(), trace + c.displayTime + HiliteController::kFadeSeconds);

        Run(clock, trace + 0.02);
        EXPECT_DOUBLE_EQ(hilite->View()->ring(), 1);
        if (c.displayTime == 0)
        {
            // The fade follows the tracing at once.
            EXPECT_LT(window->windowOpacity(), 1);
            EXPECT_TRUE(hilite->TimerRunning());
        }
        else
        {
            EXPECT_DOUBLE_EQ(window->windowOpacity(), 1);
            // While the whole figure shows, nothing runs at 100 frames a second.
            EXPECT_FALSE(hilite->TimerRunning());
            Run(clock, c.displayTime - 0.05);
            EXPECT_DOUBLE_EQ(window->windowOpacity(), 1);
        }
        // Then it fades over 0.2 seconds and closes.
        Run(clock, 0.15);
        EXPECT_TRUE(hilite->Displaying());
        EXPECT_LT(window->windowOpacity(), 1);
        Run(clock, 0.2);
        EXPECT_FALSE(hilite->Displaying());
        EXPECT_EQ(hilite->Window(), nullptr);
    }
}

TEST_F(HiliteTest, CloseWhileTracingEndsItAtOnce)
{
    TestSupport::ScopedTestClock clock;
    std::unique_ptr<HHiliteController> started =
        HiliteController::StartHilite(HHiliteStyle::Rectangle, QRectF(10, 10, 20, 20), 600, true);
    ASSERT_TRUE(started);
    auto* hilite = static_cast<HiliteController*>(started.get());
    Run(clock, 0.3);
    EXPECT_TRUE(hilite->Displaying());
    hilite->Close();
    EXPECT_FALSE(hilite->Displaying());
    EXPECT_EQ(hilite->Window(), nullptr);
    EXPECT_FALSE(hilite->TimerRunning());
    // Nothing is left to run on the clock.
    Run(clock, 1);
}

TEST_F(HiliteTest, OverlayNeverTakesInputOrFocus)
{
    TestSupport::ScopedTestClock clock;
    std::unique_ptr<HHiliteController> started =
        HiliteController::StartHilite(HHiliteStyle::Oval, QRectF(10, 10, 20, 20), 1, true);
    ASSERT_TRUE(started);
    QWidget* window = static_cast<HiliteController*>(started.get())->Window();
    const Qt::WindowFlags flags = window->windowFlags();
    for (Qt::WindowType flag : {Qt::WindowTransparentForInput, Qt::WindowDoesNotAcceptFocus,
                                Qt::WindowStaysOnTopHint, Qt::FramelessWindowHint})
        EXPECT_TRUE(flags.testFlag(flag)) << flag;
    EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_FALSE(window->isActiveWindow());
}

TEST_F(HiliteTest, OverlayCoversOnlyTheFigure)
{
    TestSupport::ScopedTestClock clock;
    std::unique_ptr<HHiliteController> started =
        HiliteController::StartHilite(HHiliteStyle::Rectangle, QRectF(100, 80, 100, 50), 1, true);
    ASSERT_TRUE(started);
    auto* hilite = static_cast<HiliteController*>(started.get());
    QWidget* window = hilite->Window();
    // Before tracing, a corner pixel only.
    EXPECT_EQ(window->mask(), QRegion(0, 0, 1, 1));
    Run(clock, 0.3);
    // A quarter traced and more: the right side is in, the middle and the left side are not.
    EXPECT_TRUE(window->mask().contains(QPoint(110, 35)));
    EXPECT_FALSE(window->mask().contains(QPoint(60, 35)));
    EXPECT_FALSE(window->mask().contains(QPoint(10, 35)));
    Run(clock, 0.5);
    EXPECT_TRUE(window->mask().contains(QPoint(10, 35)));
    EXPECT_FALSE(window->mask().contains(QPoint(60, 35)));
}

TEST_F(HiliteTest, GiantFrameIsClampedToFourScreens)
{
    TestSupport::ScopedTestClock clock;
    std::unique_ptr<HHiliteController> started =
        HiliteController::StartHilite(HHiliteStyle::Oval, QRectF(0, 0, 1e9, 1e9), 1, false);
    ASSERT_TRUE(started);
    QWidget* window = static_cast<HiliteController*>(started.get())->Window();
    int largest = 0;
    for (QScreen* screen : QGuiApplication::screens())
        largest = std::max({largest, screen->geometry().width(), screen->geometry().height()});
    EXPECT_LE(window->width(), 4 * std::max(largest, 1920) + 20);
    EXPECT_LE(window->height(), 4 * std::max(largest, 1920) + 20);
}

TEST(HiliteView, ActionStylesMapToFigures)
{
    EXPECT_EQ(HiliteController::StyleNumber(HHiliteStyle::Rectangle), 0);
    EXPECT_EQ(HiliteController::StyleNumber(HHiliteStyle::Oval), 1);
    EXPECT_EQ(HiliteController::StyleNumber(HHiliteStyle::Target), 2);
}

TEST(HiliteView, RectangleIsTracedClockwiseFromTheTopRight)
{
    // A 100 x 50 place with the padding of 10 around it.
    const QRectF bounds(0, 0, 120, 70);
    const struct
    {
        double ring;
        std::vector<QPointF> points;
        bool pen;
    } cases[] = {
        {-1, {}, false},
        {0, {{110, 10}}, false},
        // The whole right side and a fifth of the bottom, the pen at the bottom.
        {0.3, {{110, 10}, {110, 60}, {90, 60}}, true},
        {0.6, {{110, 10}, {110, 60}, {10, 60}, {10, 40}}, true},
        {1, {{110, 10}, {110, 60}, {10, 60}, {10, 10}, {110, 10}}, false},
        {1.5, {{110, 10}, {110, 60}, {10, 60}, {10, 10}, {110, 10}}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.ring);
        const HiliteView::Figure figure = HiliteView::FigureFor(bounds, 10, c.ring, 0);
        EXPECT_EQ(Points(figure.path), c.points);
        EXPECT_EQ(figure.pen.has_value(), c.pen);
        if (figure.pen)
        {
            EXPECT_EQ(*figure.pen, c.points.back());
        }
    }
}

TEST(HiliteView, RingsAreTracedOneAfterAnother)
{
    const QRectF bounds(0, 0, 120, 70);
    const QPointF centre(60, 35);
    const auto onEllipse = [&](double scale, double degrees) {
        const double radians = degrees * M_PI / 180;
        return QPointF(centre.x() + scale * 100 * std::cos(radians), centre.y() - scale * 50 * std::sin(radians));
    };
    const struct
    {
        const char* name;
        int style;
        double ring;
        int subpaths;
        QRectF extent;
        std::optional<QPointF> pen;
    } cases[] = {
        {"one ring, a quarter", 1, 0.25, 1, QRectF(), onEllipse(0.5, -45)},
        {"one ring, whole", 1, 1, 1, QRectF(10, 10, 100, 50), std::nullopt},
        // The outer ring complete, the middle half drawn, the inner not begun.
        {"three rings at 0.5", 2, 0.5, 2, QRectF(10, 10, 100, 50), onEllipse(0.375, 45 - 360 * 3 * (0.5 - 0.3333))},
        {"three rings, whole", 2, 1, 3, QRectF(10, 10, 100, 50), std::nullopt},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const HiliteView::Figure figure = HiliteView::FigureFor(bounds, 10, c.ring, c.style);
        EXPECT_EQ(Subpaths(figure.path), c.subpaths);
        if (!c.extent.isNull())
        {
            const QRectF extent = figure.path.boundingRect();
            EXPECT_NEAR(extent.left(), c.extent.left(), 0.01);
            EXPECT_NEAR(extent.top(), c.extent.top(), 0.01);
            EXPECT_NEAR(extent.width(), c.extent.width(), 0.01);
            EXPECT_NEAR(extent.height(), c.extent.height(), 0.01);
        }
        ASSERT_EQ(figure.pen.has_value(), c.pen.has_value());
        if (c.pen)
        {
            EXPECT_NEAR(figure.pen->x(), c.pen->x(), 0.01);
            EXPECT_NEAR(figure.pen->y(), c.pen->y(), 0.01);
        }
    }
}

} // namespace HiliteControllerTests
