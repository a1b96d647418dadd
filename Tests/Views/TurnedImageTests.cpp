// The strip's turned images made by hand against QPainter's own projective drawing of the same
// image into the same rectangle: the same pixels within a small difference from sampling, for
// the side turns, the plain scaled centre and rectangles cut by the bounds; and the whole strip.
#include <cmath>
#include <cstdlib>

#include <gtest/gtest.h>

#include <QColor>
#include <QPainter>
#include <QTransform>

#include "Views/QVCoverFlowView.h"
#include "Views/TurnedImage.h"

namespace
{
QImage Pattern(const QColor& colour = QColor(200, 60, 40))
{
    QImage image(128, 128, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(QRectF(6, 6, 116, 116), 26, 26);
    painter.setBrush(QColor(30, 120, 220));
    painter.drawRect(QRectF(20, 20, 40, 88));
    painter.setBrush(QColor(250, 250, 250));
    painter.drawEllipse(QRectF(70, 30, 40, 40));
    return image;
}

QImage ByPainter(const QImage& source, const QRectF& rect, double angle, const QSize& canvas)
{
    QImage out(canvas, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QTransform transform;
    transform.translate(rect.center().x(), rect.center().y());
    if (angle != 0)
        transform.rotate(angle, Qt::YAxis);
    painter.setTransform(transform);
    painter.drawImage(QRectF(-rect.width() / 2, -rect.height() / 2, rect.width(), rect.height()), source);
    return out;
}

QImage ByHand(const QImage& source, const QRectF& rect, double angle, const QSize& canvas)
{
    QImage out(canvas, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    const TurnedImage turned = TurnImage(source, rect, angle, QRect(QPoint(0, 0), canvas));
    if (!turned.image.isNull())
    {
        EXPECT_TRUE(QRect(QPoint(0, 0), canvas).contains(QRect(turned.at, turned.image.size())));
        QPainter painter(&out);
        painter.drawImage(turned.at, turned.image);
    }
    return out;
}
} // namespace

TEST(TurnedImage, MatchesThePaintersProjectiveDrawing)
{
    const QImage source = Pattern();
    const QSize canvas(400, 320);
    struct Case
    {
        const char* name;
        QRectF rect;
        double angle;
    };
    const Case cases[] = {
        {"right side", QRectF(150.3, 50.6, 179.2, 179.2), 60},
        {"left side", QRectF(70.8, 50.6, 179.2, 179.2), -60},
        {"centre, scaled twice", QRectF(72, 12, 256, 256), 0},
        {"slight turn", QRectF(100, 40, 150, 200), 20},
        {"cut by the left and top edges", QRectF(-60.5, -30.25, 179.2, 179.2), 60},
        {"cut by the right edge", QRectF(300, 60, 179.2, 179.2), -60},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const QImage expected = ByPainter(source, c.rect, c.angle, canvas);
        const QImage made = ByHand(source, c.rect, c.angle, canvas);
        // Edges differ by sampling and coverage; inside, a few levels at most. Count the pixels
        // that differ clearly, and the drawn area on both sides.
        int drawnExpected = 0, drawnMade = 0, clear = 0;
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x)
            {
                const QRgb a = expected.pixel(x, y);
                const QRgb b = made.pixel(x, y);
                drawnExpected += qAlpha(a) > 128;
                drawnMade += qAlpha(b) > 128;
                const int difference =
                    std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
                clear += difference > 48;
            }
        ASSERT_GT(drawnExpected, 1000);
        EXPECT_NEAR(drawnMade, drawnExpected, drawnExpected / 50);
        EXPECT_LT(clear, drawnExpected / 50) << clear << " of " << drawnExpected;
    }
}

// The widest vector instructions the processor has, those of every x86-64 processor and the
// plain one-mix-at-a-time reference make the same pixels: for images cut by the bounds, with
// columns left over past groups of eight, and unturned ones (scaled up, down, at fractions).
TEST(TurnedImage, EveryWayMakesThePlainPixels)
{
    QImage source(77, 53, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
        {
            const int alpha = (x * 37 + y * 11) % 256;
            source.setPixel(x, y, qRgba((x * 7) % (alpha + 1), (y * 13) % (alpha + 1), (x * y) % (alpha + 1), alpha));
        }
    const QRect bounds(0, 0, 400, 320);
    const struct
    {
        QRectF rect;
        double angle;
    } cases[] = {
        {QRectF(150.3, 50.6, 179.2, 179.2), 60},  {QRectF(70.8, 50.6, 179.2, 179.2), -60},
        {QRectF(72, 12, 256, 256), 0},            {QRectF(10.5, 3.25, 13, 301), 35},
        {QRectF(-60.5, -30.25, 179.2, 179.2), 60}, {QRectF(300, 60, 179.2, 179.2), -60},
        {QRectF(200, 60, 179.2, 179.2), -80},     {QRectF(-20.5, 100.25, 300, 40), 0},
        {QRectF(5.5, 5.75, 30, 20), 0},           {QRectF(390.5, 300.5, 77, 53), 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.rect.x());
        const TurnedImage widest = TurnImage(source, c.rect, c.angle, bounds, TurnInstructions::Widest);
        const TurnedImage baseline = TurnImage(source, c.rect, c.angle, bounds, TurnInstructions::Baseline);
        const TurnedImage plain = TurnImage(source, c.rect, c.angle, bounds, TurnInstructions::Plain);
        ASSERT_FALSE(plain.image.isNull());
        EXPECT_EQ(widest.at, plain.at);
        EXPECT_EQ(baseline.at, plain.at);
        EXPECT_EQ(widest.image, plain.image);
        EXPECT_EQ(baseline.image, plain.image);
    }
}

TEST(TurnedImage, NothingOutsideTheBoundsOrForNoImage)
{
    const QImage source = Pattern();
    EXPECT_TRUE(TurnImage(source, QRectF(500, 0, 100, 100), 60, QRect(0, 0, 400, 300)).image.isNull());
    EXPECT_TRUE(TurnImage(QImage(), QRectF(0, 0, 100, 100), 60, QRect(0, 0, 400, 300)).image.isNull());
    EXPECT_TRUE(TurnImage(source, QRectF(0, 0, 100, 100), 90, QRect(0, 0, 400, 300)).image.isNull());
    // Another format is taken as it is.
    const TurnedImage turned =
        TurnImage(source.convertToFormat(QImage::Format_RGB32), QRectF(10, 10, 100, 100), 0, QRect(0, 0, 400, 300));
    ASSERT_FALSE(turned.image.isNull());
    EXPECT_EQ(turned.image.pixel(QPoint(60, 60) - turned.at), source.convertToFormat(QImage::Format_RGB32).pixel(64, 64));
}

// The whole strip, drawn with its images turned here and blitted in bands, against the same strip
// drawn through a painter that turns them itself (a painter moved by a quarter pixel).
TEST(TurnedImage, TheStripMatchesThePaintersDrawingOfIt)
{
    QVCoverFlowView strip(QRectF(0, 0, 900, 326));
    strip.setItemSize(QSizeF(256, 256));
    auto content = [](const QColor& colour)
    {
        std::vector<QVCoverFlowView::Item> items;
        for (int i = 0; i < 40; ++i)
            items.push_back(QVCoverFlowView::Item{[colour] { return Pattern(colour); }, QStringLiteral("Item %1").arg(i)});
        return items;
    };
    strip.setContent(content(QColor(200, 60, 40)));
    // A step on, one to the end and a jump back: the turned images kept from earlier drawings
    // move with their items and serve again. Then other content in the same places: none of the
    // old turned images may show.
    struct Step
    {
        int selection;
        QColor content; // invalid: keep what is there
    };
    for (const Step& step : {Step{20, {}}, Step{21, {}}, Step{39, {}}, Step{20, {}}, Step{21, QColor(40, 200, 90)}})
    {
        SCOPED_TRACE(step.selection);
        if (step.content.isValid())
            strip.setContent(content(step.content));
        strip.setSelectionIndex(step.selection);
        QImage blitted(strip.size(), QImage::Format_ARGB32_Premultiplied);
        blitted.fill(Qt::black);
        {
            QPainter painter(&blitted);
            strip.render(&painter);
        }
        QImage painted(strip.size(), QImage::Format_ARGB32_Premultiplied);
        painted.fill(Qt::black);
        {
            QPainter painter(&painted);
            painter.translate(0.25, 0);
            strip.render(&painter);
        }
        ASSERT_NE(blitted, painted);
        int clear = 0;
        for (int y = 0; y < blitted.height(); ++y)
            for (int x = 0; x < blitted.width(); ++x)
            {
                const QRgb a = blitted.pixel(x, y);
                const QRgb b = painted.pixel(x, y);
                clear += std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                   std::abs(qBlue(a) - qBlue(b))}) > 48;
            }
        EXPECT_LT(clear, blitted.width() * blitted.height() / 100) << clear;
    }
}
