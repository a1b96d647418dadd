// Images scaled by hand against QPainter's own drawImage of the same image into the same
// rectangle in CompositionMode_Source: the same pixels, bit for bit, for targets shrinking and
// growing, odd and one pixel wide, runs longer than a fetch, offsets, the painter's clip, a
// system clip of several rectangles and a widget drawn at an offset; and QPainter left to draw
// what the copy cannot match.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include "Views/ScaledImage.h"

namespace
{
// Every pixel its own value, so that a pixel taken from a neighbour shows.
QImage Numbered(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y)
    {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = qRgba(x & 0xff, y & 0xff, ((x >> 8) & 0xf) | ((y >> 8) & 0xf) << 4, 255);
    }
    return image;
}

// What lies beneath: also its own value a pixel, so that a pixel left or overwritten shows.
QImage Canvas(const QSize& size, QImage::Format format = QImage::Format_ARGB32_Premultiplied)
{
    QImage canvas(size, format);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            canvas.setPixel(x, y, qRgba(255 - (x & 0xff), 255 - (y & 0xff), 128, 255));
    return canvas;
}

// The canvas drawn on through `prepare` (transforms, clips, hints), then the image by QPainter or
// by hand; `copied` tells whether the hand copy took it.
using Prepare = std::function<void(QPainter&)>;
QImage Drawn(QImage canvas, const QRectF& target, const QImage& image, const Prepare& prepare, bool byHand,
             ScaleInstructions instructions = ScaleInstructions::Widest, bool* copied = nullptr,
             const QRegion& systemClip = QRegion())
{
    // Its own pixels, so that the engine set up below is the one that paints them.
    canvas.bits();
    if (!systemClip.isEmpty())
        canvas.paintEngine()->setSystemClip(systemClip);
    QPainter painter(&canvas);
    if (prepare)
        prepare(painter);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (byHand)
    {
        const bool took = DrawImageScaled(painter, target, image, instructions);
        if (copied)
            *copied = took;
        EXPECT_EQ(painter.compositionMode(), QPainter::CompositionMode_SourceOver);
    }
    else
    {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(target, image);
    }
    painter.end();
    if (!systemClip.isEmpty())
        canvas.paintEngine()->setSystemClip(QRegion());
    return canvas;
}

// The first pixel that differs, for the message.
std::string FirstDifference(const QImage& a, const QImage& b)
{
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return "(" + std::to_string(x) + ", " + std::to_string(y) + "): " + std::to_string(a.pixel(x, y)) +
                       " against " + std::to_string(b.pixel(x, y));
    return "none";
}

void ExpectSame(const QImage& canvas, const QRectF& target, const QImage& image, const Prepare& prepare = {},
                const QRegion& systemClip = QRegion())
{
    const QImage expected = Drawn(canvas, target, image, prepare, false, ScaleInstructions::Widest, nullptr, systemClip);
    for (const ScaleInstructions instructions : {ScaleInstructions::Widest, ScaleInstructions::Plain})
    {
        bool copied = false;
        const QImage made = Drawn(canvas, target, image, prepare, true, instructions, &copied, systemClip);
        EXPECT_TRUE(copied) << "left to the painter";
        ASSERT_EQ(made, expected) << "first difference at " << FirstDifference(made, expected)
                                  << (instructions == ScaleInstructions::Plain ? " (plain)" : " (widest)");
    }
}
} // namespace

// The palette's own picture and others shown at sizes between an icon and beyond the picture,
// each dimension shrinking or growing on its own, from an offset and from the origin.
TEST(ScaledImage, PicksThePaintersPixelsAtEverySize)
{
    struct Source
    {
        int width, height;
    };
    for (const Source source : {Source{786, 834}, Source{97, 61}, Source{1, 40}, Source{33, 1}})
    {
        const QImage image = Numbered(source.width, source.height);
        const QImage canvas = Canvas(QSize(900, 950));
        std::vector<QSize> sizes = {{1, 1},     {1, 7},     {9, 1},     {2, 3},      {52, 62},   {53, 61},
                                    {97, 61},   {96, 62},   {98, 60},   {193, 129},  {385, 417}, {511, 733},
                                    {785, 833}, {786, 833}, {785, 834}, {787, 835},  {899, 949}, {3, 900},
                                    {900, 5},   {194, 122}, {291, 183}, {97, 122},   {194, 61}};
        // The steps of a palette growing from its icon to its list.
        for (int step = 1; step < 16; ++step)
            sizes.push_back(QSize(52 + (786 - 52) * step / 16, 62 + (834 - 62) * step / 16));
        for (const QSize& size : sizes)
            for (const QPointF at : {QPointF(0, 0), QPointF(7, 3)})
            {
                const QRectF target(at, QSizeF(size));
                if (target.size() == QSizeF(image.size()))
                    continue;
                SCOPED_TRACE(std::to_string(source.width) + "x" + std::to_string(source.height) + " into " +
                             std::to_string(size.width()) + "x" + std::to_string(size.height()) + " at " +
                             std::to_string(int(at.x())));
                ExpectSame(canvas, target, image);
            }
    }
}

// Runs longer than one of the painter's fetches, partly off the canvas, and targets reaching
// past every edge.
TEST(ScaledImage, PicksThePaintersPixelsForLongRunsAndTargetsPastTheEdges)
{
    const QImage image = Numbered(786, 834);
    ExpectSame(Canvas(QSize(4500, 4)), QRectF(0, 0, 4400, 3), image);
    ExpectSame(Canvas(QSize(4500, 420)), QRectF(0, 0, 4400, 417), image);
    ExpectSame(Canvas(QSize(4500, 420)), QRectF(-100, 2, 4599, 417), image);
    ExpectSame(Canvas(QSize(4500, 4)), QRectF(-300, -1, 4900, 6), image);
    const QImage canvas = Canvas(QSize(400, 300));
    ExpectSame(canvas, QRectF(-50, -20, 500, 350), image);
    ExpectSame(canvas, QRectF(350, 250, 393, 417), image);
    ExpectSame(canvas, QRectF(-393, -417, 394, 418), image);
}

// The painter's translation, its clip rectangle, a system clip of several rectangles (a widget's
// region to repaint) and a child widget drawn at an offset into a larger window's image.
TEST(ScaledImage, FollowsOffsetsAndKeepsWithinTheClips)
{
    const QImage image = Numbered(786, 834);
    const QImage canvas = Canvas(QSize(640, 480));
    for (const QSizeF size : {QSizeF(393, 417), QSizeF(611, 451), QSizeF(53, 61)})
    {
        SCOPED_TRACE(size.width());
        ExpectSame(canvas, QRectF(QPointF(0, 0), size), image, [](QPainter& p) { p.translate(13, 29); });
        ExpectSame(canvas, QRectF(QPointF(2, 1), size), image, [](QPainter& p) {
            p.translate(-5, 4);
            p.setClipRect(QRect(30, 20, 101, 77));
        });
        ExpectSame(canvas, QRectF(QPointF(0, 0), size), image,
                   [](QPainter& p) { p.setClipRect(QRect(17, 3, 400, 300)); });
        QRegion region = QRegion(10, 10, 100, 50) | QRegion(150, 5, 33, 300) | QRegion(0, 200, 640, 7) |
                         QRegion(301, 301, 1, 1);
        ExpectSame(canvas, QRectF(QPointF(4, 6), size), image, {}, region);
        ExpectSame(canvas, QRectF(QPointF(4, 6), size), image,
                   [](QPainter& p) {
                       p.translate(3, 2);
                       p.setClipRect(QRect(0, 0, 170, 260));
                   },
                   region);
    }

    // Far into a wide target, a column the clip's run starts from picks its own way.
    const QImage wide = Canvas(QSize(2100, 100));
    ExpectSame(wide, QRectF(0, 0, 2049, 97), image, [](QPainter& p) { p.setClipRect(QRect(1203, 0, 800, 90)); });
    ExpectSame(wide, QRectF(0, 0, 2049, 97), image, {},
               QRegion(1500, 3, 500, 50) | QRegion(700, 60, 300, 30) | QRegion(1301, 60, 700, 30));

    // A child widget painted into its window's image at the child's place, the region to repaint
    // a part of it: the painter's device is the window's image, reached through an offset.
    class Picture : public QWidget
    {
    public:
        Picture(const QImage& image, bool byHand) : mImage(image), mByHand(byHand) { resize(300, 200); }
        bool copied = false;

    protected:
        void paintEvent(QPaintEvent*) override
        {
            QPainter painter(this);
            const QRectF target(0, 0, 297, 199);
            if (mByHand)
                copied = DrawImageScaled(painter, target, mImage);
            else
            {
                painter.setCompositionMode(QPainter::CompositionMode_Source);
                painter.drawImage(target, mImage);
            }
        }

    private:
        QImage mImage;
        bool mByHand;
    };
    const QRegion part = QRegion(5, 5, 200, 120) | QRegion(40, 150, 250, 40);
    QImage results[2];
    for (const bool byHand : {false, true})
    {
        Picture picture(image, byHand);
        picture.setAttribute(Qt::WA_NoSystemBackground);
        QImage window = Canvas(QSize(500, 400));
        picture.render(&window, QPoint(37, 21), part, QWidget::RenderFlags());
        if (byHand)
        {
            EXPECT_TRUE(picture.copied) << "left to the painter";
        }
        results[byHand] = window;
    }
    EXPECT_EQ(results[1], results[0]) << "first difference at " << FirstDifference(results[1], results[0]);
}

// Transforms, hints, opacity, clips and devices the copy cannot match are drawn by QPainter, with
// its composition mode, and the answer says so.
TEST(ScaledImage, LeavesToThePainterWhatItCannotMatch)
{
    const QImage image = Numbered(97, 61);
    const QImage canvas = Canvas(QSize(300, 200));
    const QRectF target(3, 4, 150, 90);
    QPainterPath ellipse;
    ellipse.addEllipse(QRectF(10, 10, 120, 70));
    const struct
    {
        const char* name;
        Prepare prepare;
        QRectF target;
    } cases[] = {
        {"rotated", [](QPainter& p) { p.rotate(10); }, target},
        {"scaled", [](QPainter& p) { p.scale(1.5, 1.5); }, target},
        {"half-pixel translation", [](QPainter& p) { p.translate(0.5, 0); }, target},
        {"target off whole pixels", {}, QRectF(3.25, 4, 150, 90)},
        {"target of fractional size", {}, QRectF(3, 4, 150.5, 90)},
        {"antialiased", [](QPainter& p) { p.setRenderHint(QPainter::Antialiasing); }, target},
        {"smooth", [](QPainter& p) { p.setRenderHint(QPainter::SmoothPixmapTransform); }, target},
        {"half opaque", [](QPainter& p) { p.setOpacity(0.5); }, target},
        {"elliptic clip", [ellipse](QPainter& p) { p.setClipPath(ellipse); }, target},
        {"clip of two rectangles",
         [](QPainter& p) { p.setClipRegion(QRegion(0, 0, 50, 50) | QRegion(60, 60, 40, 40)); }, target},
        {"unscaled", {}, QRectF(3, 4, 97, 61)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        bool copied = true;
        const QImage made = Drawn(canvas, c.target, image, c.prepare, true, ScaleInstructions::Widest, &copied);
        EXPECT_FALSE(copied);
        EXPECT_EQ(made, Drawn(canvas, c.target, image, c.prepare, false));
    }

    // Devices and images of other formats, a device at twice the pixels, and one pixel.
    struct Other
    {
        const char* name;
        QImage canvas;
        QImage image;
    };
    QImage doubled = Canvas(QSize(600, 400));
    doubled.setDevicePixelRatio(2);
    Other others[] = {
        {"opaque device", Canvas(QSize(300, 200), QImage::Format_RGB32), image},
        {"straight-alpha device", Canvas(QSize(300, 200), QImage::Format_ARGB32), image},
        {"opaque image", canvas, image.convertToFormat(QImage::Format_RGB32)},
        {"straight-alpha image", canvas, image.convertToFormat(QImage::Format_ARGB32)},
        {"device at twice the pixels", doubled, image},
        {"image of one pixel", canvas, Numbered(1, 1)},
    };
    for (const Other& other : others)
    {
        SCOPED_TRACE(other.name);
        bool copied = true;
        const QImage made = Drawn(other.canvas, target, other.image, {}, true, ScaleInstructions::Widest, &copied);
        EXPECT_FALSE(copied);
        EXPECT_EQ(made, Drawn(other.canvas, target, other.image, {}, false));
    }
}
