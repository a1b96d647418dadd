// The tutorial's ring: what it draws for a fraction, and that no ring draws while a panel is
// shown, however the panels nest; the rings come back a tenth of a second after the last panel.
#include <gtest/gtest.h>

#include <QEvent>
#include <QImage>
#include <QPainter>

#include "HIFramework/QVWindow.h"
#include "Platform/Clock.h"
#include "LogTestSupport.h"
#include "TestSupport.h"
#include "EditorKit/TutorialHiliteView.h"
#include "UITestSupport.h"
#include "Utility/Colors/NamedColors.h"

namespace
{
// The ring alone, on a transparent image.
QImage RingImage(TutorialHiliteView& view)
{
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

bool RingColourAt(const QImage& image, QPointF point)
{
    const QColor want = NamedColors::highlightStroke().Resolve();
    const QColor got = image.pixelColor(point.toPoint());
    return got.alpha() > 200 && std::abs(got.red() - want.red()) < 24 && std::abs(got.green() - want.green()) < 24 &&
           std::abs(got.blue() - want.blue()) < 24;
}

// A point on the ellipse inscribed in the 100-point view with padding 10, at `degrees`
// counter-clockwise from the right.
QPointF OnRing(double degrees)
{
    const double a = degrees * M_PI / 180.0;
    return QPointF(50 + std::cos(a) * 40, 50 - std::sin(a) * 40);
}

void AdvanceTestClock(double seconds)
{
    auto clock = std::dynamic_pointer_cast<Platform::TestClock>(Platform::Clock::Current());
    ASSERT_TRUE(clock) << "the UI tests run on the test clock";
    clock->Advance(seconds);
}

class PaintCounter : public QObject
{
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
    int paints = 0;
};
} // namespace

TEST(TutorialHiliteRing, DrawsItsFractionClockwiseFromTheUpperRight)
{
    TutorialHiliteView view;
    view.resize(100, 100);
    ASSERT_EQ(view.padding(), 10);
    struct Case
    {
        double ring;
        // Where the stroke is (angles counter-clockwise from the right) and where it is not.
        std::vector<double> drawn, clear;
    } cases[] = {
        {-1, {}, {45, -45, -135, 135}},
        // From 45° clockwise through -45° to -135°, where the dot sits.
        {0.5, {40, -45, -135}, {135, 100}},
        {1, {45, -45, -135, 135}, {}},
        // More than a whole ring is a whole ring.
        {3, {45, -45, -135, 135}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ring);
        view.setRing(c.ring);
        const QImage image = RingImage(view);
        for (const double at : c.drawn)
            EXPECT_TRUE(RingColourAt(image, OnRing(at))) << at;
        for (const double at : c.clear)
            EXPECT_FALSE(RingColourAt(image, OnRing(at))) << at;
        // The centre is never painted.
        EXPECT_EQ(image.pixelColor(50, 50).alpha(), 0);
    }
    // The dot of a ring still drawing: wider than the 5-point stroke at its end.
    view.setRing(0.5);
    const QImage drawing = RingImage(view);
    const QPointF end = OnRing(-135);
    const QPointF outward = (end - QPointF(50, 50)) / 40.0;
    EXPECT_TRUE(RingColourAt(drawing, end + outward * 4.5));
    view.setRing(1);
    EXPECT_FALSE(RingColourAt(RingImage(view), end + outward * 4.5));
}

TEST(TutorialHiliteRing, NoRingDrawsWhileAnyPanelIsShown)
{
    QVWindow window(QRectF(100, 100, 200, 200));
    auto* view = new TutorialHiliteView(window.contentView());
    view->setGeometry(0, 0, 100, 100);
    view->setRing(1);
    ASSERT_TRUE(TestSupport::ActivateForTest(&window));
    PaintCounter counter;
    view->installEventFilter(&counter);
    const auto drawn = [&] { return RingColourAt(RingImage(*view), OnRing(-45)); };
    ASSERT_TRUE(drawn());
    ASSERT_EQ(TutorialHiliteView::PanelsDisplayed(), 0);

    // The first panel hides every ring at once.
    int before = counter.paints;
    TutorialHiliteView::PanelWillOpen();
    EXPECT_GT(counter.paints, before);
    EXPECT_FALSE(drawn());
    TutorialHiliteView::PanelWillOpen();
    EXPECT_EQ(TutorialHiliteView::PanelsDisplayed(), 2);
    TutorialHiliteView::PanelDidClose();
    EXPECT_FALSE(drawn()) << "one panel is still shown";

    // The last one: the ring is drawn again, 0.1 s after the panel went.
    TutorialHiliteView::PanelDidClose();
    EXPECT_EQ(TutorialHiliteView::PanelsDisplayed(), 0);
    TestSupport::RunPendingEvents();
    before = counter.paints;
    AdvanceTestClock(0.09);
    TestSupport::RunPendingEvents();
    EXPECT_EQ(counter.paints, before);
    AdvanceTestClock(0.02);
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return counter.paints > before; }));
    EXPECT_TRUE(drawn());
    view->removeEventFilter(&counter);
}

TEST(TutorialHiliteRing, AClosingWithoutAnOpenPanelIsReportedAndCountsNothing)
{
    ScopedLogPreferences log({});
    TutorialHiliteView::PanelDidClose();
    EXPECT_EQ(TutorialHiliteView::PanelsDisplayed(), 0);
    EXPECT_FALSE(log.Lines().filter(QStringLiteral("PanelDidClose")).isEmpty()) << log.Lines().join(u'\n').toStdString();
    // The count starts afresh: one panel hides the rings, its closing shows them.
    TutorialHiliteView::PanelWillOpen();
    EXPECT_EQ(TutorialHiliteView::PanelsDisplayed(), 1);
    TutorialHiliteView::PanelDidClose();
    EXPECT_EQ(TutorialHiliteView::PanelsDisplayed(), 0);
}
