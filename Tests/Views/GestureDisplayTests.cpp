// The gesture display: its status box, the segment in progress, completed segments redrawn
// straight in their direction, the zapped colours, and the arrow heads.
#include <gtest/gtest.h>

#include <cmath>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include "TestSupport.h"
#include "Utility/Colors/NamedColors.h"
#include "Views/GestureDisplayWindow.h"

namespace
{
std::vector<QPointF> Points(const QPainterPath& path)
{
    std::vector<QPointF> points;
    for (int i = 0; i < path.elementCount(); ++i)
        points.emplace_back(path.elementAt(i).x, path.elementAt(i).y);
    return points;
}

void ExpectNear(const QPointF& actual, const QPointF& expected, double within = 0.01)
{
    EXPECT_NEAR(actual.x(), expected.x(), within) << "expected y " << expected.y();
    EXPECT_NEAR(actual.y(), expected.y(), within) << "expected x " << expected.x();
}
} // namespace

TEST(GestureDisplay, CompletedSegmentsAreRedrawnInTheirDirection)
{
    const QPointF origin(1000, 0);
    const struct
    {
        const char* name;
        QPointF start, to;
        QString direction;
        QPointF from, until;
    } cases[] = {
        // Right and slightly up: horizontal through the midpoint, of the stroke's length.
        {"right, slightly up", {1100, 200}, {1200, 190}, QStringLiteral("→"),
         {1150 - std::hypot(100.0, 10.0) / 2, 195}, {1150 + std::hypot(100.0, 10.0) / 2, 195}},
        {"down", {1300, 100}, {1310, 300}, QStringLiteral("↓"),
         {1305, 200 - std::hypot(10.0, 200.0) / 2}, {1305, 200 + std::hypot(10.0, 200.0) / 2}},
        {"up-right with its selector", {1000, 100}, {1100, 0}, QStringLiteral("↗︎"),
         {1000, 100}, {1100, 0}},
        {"unknown direction: rightwards", {1000, 0}, {1000, 50}, QStringLiteral("x"), {975, 25}, {1025, 25}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const GestureDisplayViewEntry entry{c.start, c.direction, c.to};
        const QLineF line = entry.AlignedLine(origin);
        ExpectNear(line.p1(), c.from - origin, 0.5);
        ExpectNear(line.p2(), c.until - origin, 0.5);
        EXPECT_NEAR(line.length(), QLineF(c.start, c.to).length(), 0.01);
    }
    EXPECT_EQ(GestureDisplayViewEntry::DirectionAngle(QStringLiteral("↖︎")), 135);
    EXPECT_EQ(GestureDisplayViewEntry::DirectionAngle(QStringLiteral("←")), 180);
    EXPECT_EQ(GestureDisplayViewEntry::DirectionAngle(QStringLiteral("↙︎")), -135);
    EXPECT_EQ(GestureDisplayViewEntry::DirectionAngle(QStringLiteral("↘︎")), -45);
}

TEST(GestureDisplay, ArrowHeadsPointAlongTheLine)
{
    const struct
    {
        const char* name;
        QPointF s, t;
        QPointF tip, base; // the end head's base centre
        double baseWidth;
    } cases[] = {
        {"rightwards", {0, 50}, {100, 50}, {100, 50}, {81, 50}, 5},
        {"leftwards", {100, 50}, {0, 50}, {0, 50}, {19, 50}, 5},
        // The slope rule keeps the head of a downward line pointing down.
        {"downwards", {50, 0}, {50, 100}, {50, 100}, {50, 81}, 5},
        {"upwards", {50, 100}, {50, 0}, {50, 0}, {50, 19}, 5},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<QPointF> points = Points(GestureDisplayViewEntry::ArrowHeads(c.s, c.t, 0, 0, 1));
        // Two triangles: tip, corner, corner, tip; the end head first.
        ASSERT_EQ(points.size(), 8u);
        ExpectNear(points[0], c.tip);
        ExpectNear(points[3], c.tip);
        ExpectNear((points[1] + points[2]) / 2, c.base, 0.1);
        EXPECT_NEAR(QLineF(points[1], points[2]).length(), c.baseWidth, 0.01);
        ExpectNear(points[4], c.s);
    }
    // Other head shapes, at the end of a rightward line.
    const struct
    {
        int style;
        size_t count;
        QPointF middle; // the third point
    } shapes[] = {{1, 5, {100, 50}}, {3, 5, {62, 50}}, {4, 5, {90.5, 50}}};
    for (const auto& shape : shapes)
    {
        SCOPED_TRACE(shape.style);
        const std::vector<QPointF> points =
            Points(GestureDisplayViewEntry::ArrowHeads({0, 50}, {100, 50}, 2, shape.style, 1));
        ASSERT_GT(points.size(), shape.count);
        ExpectNear(points[2], shape.middle, 0.1);
        ExpectNear(points[shape.count - 1], {100, 50});
    }
    // The dot: a circle of diameter 5 around the line's end (no head at the start).
    const QRectF dot = GestureDisplayViewEntry::ArrowHeads({0, 50}, {100, 50}, -1, 2, 1).boundingRect();
    ExpectNear(dot.center(), {100, 50});
    EXPECT_NEAR(dot.width(), 5, 0.01);
}

TEST(GestureDisplay, SequencesAndZapping)
{
    GestureDisplayOverlayView view;
    view.setWaiting();
    EXPECT_EQ(view.state(), QStringLiteral("Waiting"));
    EXPECT_FALSE(view.current());
    view.setGotStart(QPointF(10, 10));
    EXPECT_EQ(view.state(), QStringLiteral("Got Start"));
    view.setGotStart(QPointF(10, 10), QStringLiteral("→"), QPointF(60, 12));
    EXPECT_EQ(view.state(), QStringLiteral("Got Direction →"));
    ASSERT_TRUE(view.current());
    view.noteStart(QPointF(10, 10), QStringLiteral("→"), QPointF(110, 12), QStringLiteral("→"));
    view.noteStart(QPointF(110, 12), QStringLiteral("↓"), QPointF(110, 90), QStringLiteral("→↓"));
    EXPECT_EQ(view.state(), QStringLiteral("Got Entry ↓"));
    EXPECT_EQ(view.sequence(), QStringLiteral("→↓"));
    ASSERT_TRUE(view.sequenceEntries());
    EXPECT_EQ(view.sequenceEntries()->size(), 2u);
    EXPECT_EQ(view.CompletedColor(), NamedColors::gestureLineCompleted().Resolve());

    // Zapped: the old arrows stay, in the zapped colour, until the next segment starts anew.
    view.zap(QStringLiteral("too slow"));
    EXPECT_TRUE(view.zapped());
    EXPECT_EQ(view.sequenceEntries()->size(), 2u);
    EXPECT_EQ(view.CompletedColor(), NamedColors::gestureLineCompletedZapped().Resolve());
    view.noteStart(QPointF(5, 5), QStringLiteral("←"), QPointF(1, 5), QStringLiteral("←"));
    EXPECT_FALSE(view.zapped());
    ASSERT_EQ(view.sequenceEntries()->size(), 1u);
    EXPECT_EQ(view.sequenceEntries()->front().direction, QStringLiteral("←"));
}

TEST(GestureDisplay, DrawsStatusBoxAndArrowsRelativeToTheScreen)
{
    GestureDisplayOverlayView view;
    view.resize(900, 600);
    view.setOrigin(QPointF(1000, 100));
    view.setWaiting();
    const auto draw = [&] {
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        view.render(&image);
        return image;
    };
    QImage image = draw();
    // The status box is filled; with no segment yet there are no lines.
    EXPECT_GT(image.pixelColor(205, 90).alpha(), 0);
    EXPECT_EQ(image.pixelColor(300, 300).alpha(), 0);

    view.setGotStart(QPointF(1100, 400), QStringLiteral("→"), QPointF(1500, 400));
    image = draw();
    const QColor current = NamedColors::gestureLineCurrent().Resolve();
    const QColor drawn = image.pixelColor(300, 300);
    EXPECT_GT(drawn.alpha(), 0);
    EXPECT_NEAR(drawn.red(), current.red(), 40);
    EXPECT_NEAR(drawn.green(), current.green(), 40);
    EXPECT_NEAR(drawn.blue(), current.blue(), 40);
}

TEST(GestureDisplay, OverlayCoversTheScreenUnderThePointerWithoutTakingInput)
{
    std::unique_ptr<GestureDisplayController> made = GestureDisplayWindowController::newGestureDisplayController();
    ASSERT_TRUE(made);
    auto* controller = static_cast<GestureDisplayWindowController*>(made.get());
    QScreen* screen = QGuiApplication::primaryScreen();
    controller->setFrameForPoint(QPointF(screen->geometry().center()));
    EXPECT_EQ(controller->window()->geometry(), screen->geometry());
    EXPECT_EQ(controller->view()->origin(), QPointF(screen->geometry().topLeft()));
    // The window covers only the status box and the arrows.
    GestureDisplayOverlayView* view = controller->view();
    view->setWaiting();
    QWidget* window = controller->window();
    EXPECT_TRUE(window->mask().contains(QPoint(450, 70)));
    EXPECT_FALSE(window->mask().contains(QPoint(300, 300)));
    const QPointF corner(screen->geometry().topLeft());
    view->setGotStart(corner + QPointF(100, 300), QStringLiteral("→"), corner + QPointF(500, 300));
    EXPECT_TRUE(window->mask().contains(QPoint(300, 300)));
    EXPECT_FALSE(window->mask().contains(QPoint(300, 400)));
    const Qt::WindowFlags flags = controller->window()->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    controller->close();
    EXPECT_EQ(controller->window(), nullptr);
}
