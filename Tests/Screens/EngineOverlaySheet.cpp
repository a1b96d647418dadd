// The engine's overlays drawn on a white ground: highlight figures part traced and whole, gesture
// arrows in progress, completed and zapped, and found-image boxes with their labels, with probes
// on the stroke colour, the pen dot and the arrow heads.
#include <gtest/gtest.h>

#include <QGridLayout>
#include <QImage>
#include <QPainter>

#include "HIFramework/HiliteView.h"
#include "ScreenRegistry.h"
#include "Utility/Colors/NamedColors.h"
#include "Views/GestureDisplayWindow.h"

namespace
{
constexpr int kCellWidth = 120, kCellHeight = 70;

struct Figure
{
    int style;
    double ring;
};
const Figure kFigures[] = {{0, 0.3}, {0, 1}, {1, 0.25}, {1, 1}, {2, 0.5}, {2, 1}};

std::unique_ptr<QWidget> HiliteSheet()
{
    auto sheet = std::make_unique<QWidget>();
    sheet->setAutoFillBackground(true);
    QPalette palette = sheet->palette();
    palette.setColor(QPalette::Window, Qt::white);
    sheet->setPalette(palette);
    auto* grid = new QGridLayout(sheet.get());
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    int column = 0;
    for (const Figure& figure : kFigures)
    {
        auto* view = new HiliteView(sheet.get());
        view->setFixedSize(kCellWidth, kCellHeight);
        view->setStyle(figure.style);
        view->setRing(figure.ring);
        grid->addWidget(view, 0, column++);
    }
    sheet->resize(kCellWidth * int(std::size(kFigures)), kCellHeight);
    return sheet;
}

// Gesture arrows drawn straight onto a white sheet.
class ArrowSheet final : public QWidget
{
public:
    ArrowSheet() { resize(420, 160); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPointF origin(0, 0);
        const GestureDisplayViewEntry current{{20, 40}, QStringLiteral("→"), {120, 30}};
        current.drawWithOrigin(painter, origin, NamedColors::gestureLineCurrent().Resolve());
        const GestureDisplayViewEntry straight{{20, 100}, QStringLiteral("→"), {120, 90}};
        straight.drawAlignedWithOrigin(painter, origin, NamedColors::gestureLineCompleted().Resolve());
        const GestureDisplayViewEntry down{{200, 20}, QStringLiteral("↓"), {200, 140}};
        down.drawAlignedWithOrigin(painter, origin, NamedColors::gestureLineCompleted().Resolve());
        const GestureDisplayViewEntry zapped{{260, 140}, QStringLiteral("↗︎"), {380, 20}};
        zapped.drawAlignedWithOrigin(painter, origin, NamedColors::gestureLineCompletedZapped().Resolve());
    }
};

QColor At(const QImage& image, QPointF point)
{
    return image.pixelColor(point.toPoint());
}

bool NearOnSheet(const QColor& a, const QColor& b, int within = 24)
{
    return std::abs(a.red() - b.red()) <= within && std::abs(a.green() - b.green()) <= within &&
           std::abs(a.blue() - b.blue()) <= within;
}
} // namespace

QV_REGISTER_SCREEN(HiliteFigures, "HiliteFigures")
{
    return HiliteSheet();
}

QV_REGISTER_SCREEN(GestureArrows, "GestureArrows")
{
    return std::make_unique<ArrowSheet>();
}

TEST(EngineOverlaySheet, HighlightFiguresAreStrokedWithThePenDotWhileTracing)
{
    std::unique_ptr<QWidget> sheet = HiliteSheet();
    const QImage image = sheet->grab().toImage();
    const QColor stroke = NamedColors::highlightStroke().Resolve();
    const QColor white(Qt::white);
    // Rectangle at 30 %: the right side down, a fifth of the bottom, the pen dot at its end.
    EXPECT_TRUE(NearOnSheet(At(image, {110, 35}), stroke));
    EXPECT_TRUE(NearOnSheet(At(image, {100, 60}), stroke));
    EXPECT_TRUE(NearOnSheet(At(image, {50, 60}), white));
    EXPECT_TRUE(NearOnSheet(At(image, {10, 35}), white));
    // The dot is wider than the line: 5 points off the line it is still the stroke colour.
    EXPECT_TRUE(NearOnSheet(At(image, {90, 65}), stroke));
    EXPECT_TRUE(NearOnSheet(At(image, {100, 65}), white));
    // Whole rectangle: every side, no dot.
    const int whole = kCellWidth;
    for (QPointF p : {QPointF(110, 35), QPointF(60, 60), QPointF(10, 35), QPointF(60, 10)})
        EXPECT_TRUE(NearOnSheet(At(image, p + QPointF(whole, 0)), stroke)) << p.x() << "," << p.y();
    // Three rings at 0.5: outer ring complete (its left end), the inner not begun.
    const double x2 = 4 * kCellWidth;
    EXPECT_TRUE(NearOnSheet(At(image, {x2 + 10, 35}), stroke));
    EXPECT_TRUE(NearOnSheet(At(image, {x2 + 60 + 25, 35}), white));
    // The whole three rings have the inner one there.
    EXPECT_TRUE(NearOnSheet(At(image, {x2 + kCellWidth + 60 + 25, 35}), stroke));
}

TEST(EngineOverlaySheet, ArrowsPointTheirWayInTheirColours)
{
    ArrowSheet sheet;
    const QImage image = sheet.grab().toImage();
    const QColor completed = NamedColors::gestureLineCompleted().Resolve();
    const QColor zapped = NamedColors::gestureLineCompletedZapped().Resolve();
    const auto drawn = [&](QPointF p) { return !NearOnSheet(At(image, p), Qt::white, 8); };
    // The slightly rising stroke redrawn level at its midpoint's height (95), its head at the end,
    // wider than the shaft and filled in the completed colour.
    EXPECT_TRUE(drawn({70, 95}) || drawn({70, 94}));
    EXPECT_FALSE(drawn({70, 97}));
    EXPECT_TRUE(drawn({104, 96}));
    EXPECT_TRUE(NearOnSheet(At(image, {114, 95}), completed, 40));
    // The downward arrow's head is at its bottom: wider than the shaft near the end only.
    EXPECT_TRUE(drawn({198, 124}));
    EXPECT_FALSE(drawn({198, 40}));
    // The zapped arrow in the zapped colour, not the completed one.
    EXPECT_TRUE(drawn({320, 80}) || drawn({320, 79}) || drawn({319, 80}));
    EXPECT_TRUE(NearOnSheet(At(image, {376, 23}), zapped, 40));
}
