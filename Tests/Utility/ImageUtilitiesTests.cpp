#include <gtest/gtest.h>

#include <cmath>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QtGui/QPainter>
#include <QtGui/QImageReader>

#include <tiffio.h>

#include "Defines/QVAppearance.h"
#include "LogTestSupport.h"
#include "TestSupport.h"
#include "Utility/Images/QVImageExtensions.h"

namespace
{

// An image of `pixels` filled with `colour`, of `points` (default: one pixel a point).
QVImage Filled(QSize pixels, const QColor& colour, std::optional<QSizeF> points = std::nullopt)
{
    QImage image(pixels, QImage::Format_ARGB32);
    image.fill(colour);
    return *QVImage::FromQImage(image, points);
}

// `inner` of `colour` inside a transparent or `outer` image; rectangles in top-down pixels.
QVImage Framed(QSize pixels, const QColor& outer, const QRect& inner, const QColor& colour)
{
    QImage image(pixels, QImage::Format_ARGB32);
    image.fill(outer);
    for (int y = inner.top(); y <= inner.bottom(); ++y)
        for (int x = inner.left(); x <= inner.right(); ++x)
            image.setPixelColor(x, y, colour);
    return *QVImage::FromQImage(image);
}

// The premultiplied pixel of the widest representation, as a drawing context holds it.
uint32_t Premultiplied(const QVImage& image, int x, int y)
{
    return qPremultiply(image.PixelAt(x, y));
}

// Every directory's size, compression and resolution, read back by libtiff itself.
struct Directory
{
    uint32_t width = 0, height = 0;
    uint16_t compression = 0;
    float xResolution = 0, yResolution = 0;
    uint16_t unit = 0;
};

std::vector<Directory> ReadWithLibtiff(const QByteArray& data)
{
    const QString path = QDir::temp().filePath(QStringLiteral("read.tif"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        return {};
    file.close();
    std::vector<Directory> directories;
    TIFF* tiff = TIFFOpen(path.toLocal8Bit().constData(), "r");
    if (!tiff)
        return {};
    do
    {
        Directory d;
        TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &d.width);
        TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &d.height);
        TIFFGetField(tiff, TIFFTAG_COMPRESSION, &d.compression);
        TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &d.xResolution);
        TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &d.yResolution);
        TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &d.unit);
        directories.push_back(d);
    } while (TIFFReadDirectory(tiff));
    TIFFClose(tiff);
    return directories;
}

QImage ReadWithQt(const QByteArray& data, QByteArray* format = nullptr)
{
    QByteArray bytes = data;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (format)
        *format = reader.format();
    return reader.read();
}

// The grey level of an opaque grey pixel (-1 for anything else); Qt rounds white 0.3 either way.
int Grey(uint32_t word)
{
    return qAlpha(word) == 255 && qRed(word) == qGreen(word) && qGreen(word) == qBlue(word) ? qRed(word) : -1;
}

QVImage Representations(std::initializer_list<std::pair<QSize, QSizeF>> sizes)
{
    std::vector<QVImage::Representation> representations;
    for (const auto& [pixels, points] : sizes)
    {
        QImage image(pixels, QImage::Format_ARGB32);
        image.fill(QColor(pixels.width() % 256, 0, 0));
        representations.push_back({image, points});
    }
    return *QVImage::FromRepresentations(std::move(representations), sizes.begin()->second);
}

} // namespace

TEST(ImageUtilities, RepresentationChoice)
{
    const QVImage icon = Representations({{{16, 16}, {16, 16}}, {{32, 32}, {16, 16}}, {{64, 64}, {16, 16}}});
    EXPECT_EQ(qvr::pixelSize(icon), QSizeF(64, 64));
    struct Case
    {
        QSizeF asked;
        QSize chosen;
    };
    for (const Case& c : {Case{{20, 20}, {32, 32}}, Case{{100, 100}, {64, 64}}, Case{{16, 16}, {16, 16}},
                          Case{{16, 17}, {32, 32}}, Case{{1, 1}, {16, 16}}})
    {
        SCOPED_TRACE(c.asked.width());
        const QVImage chosen = qvr::imageForSize(icon, c.asked);
        EXPECT_EQ(chosen.PixelSize(), c.chosen);
        EXPECT_EQ(chosen.PointSize(), QSizeF(c.chosen)); // one pixel a point
        EXPECT_EQ(chosen.PixelAt(0, 0), qRgb(c.chosen.width(), 0, 0));
    }

    // Of two equal widths the first wins, for the widest and for the chosen one.
    const QVImage tie = Representations({{{8, 8}, {8, 8}}, {{64, 40}, {10, 10}}, {{64, 50}, {20, 20}}});
    EXPECT_EQ(qvr::pixelSize(tie), QSizeF(64, 40));
    EXPECT_EQ(qvr::sizeForPixelSize(tie), QSizeF(10, 10));
    EXPECT_EQ(qvr::imageForSize(tie, {30, 30}).PixelSize(), QSize(64, 40));
    EXPECT_EQ(qvr::workingSize(tie), QSizeF(64, 40)); // pixels wider than the 8 points
}

TEST(ImageUtilities, ResolutionFromPointsAndPixels)
{
    struct Case
    {
        QSize pixels;
        QSizeF points;
        QSizeF dpi;
    };
    const Case cases[] = {
        {{200, 100}, {100, 50}, {144, 144}}, {{10, 10}, {0.5, 10}, {72, 72}}, {{10, 10}, {10, 0.5}, {72, 72}},
        {{30, 20}, {7.2, 4.8}, {300, 300}},  {{16, 16}, {32, 32}, {36, 36}},  {{3, 3}, {2, 2}, {108, 108}},
        {{5, 5}, {4, 4}, {90, 90}}, // 90 exactly
        {{1, 1}, {1.6, 1.6}, {45, 45}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.points.width());
        EXPECT_EQ(qvr::qvr_DPI(Filled(c.pixels, Qt::red, c.points)), c.dpi);
    }

    // The setters give the image the source's resolution at its own pixels.
    QVImage shrunk = Filled({50, 25}, Qt::red);
    const QVImage source = Filled({200, 100}, Qt::red, QSizeF(100, 50));
    qvr::qvr_setImageDPIFromSource(shrunk, source);
    EXPECT_EQ(shrunk.PointSize(), QSizeF(25, 12.5));
    EXPECT_EQ(qvr::qvr_DPI(shrunk), QSizeF(144, 144));
    qvr::qvr_setImageDPIFromSourceSize(shrunk, {10, 10}, {20, 40}, {4, 4});
    EXPECT_EQ(shrunk.PointSize(), QSizeF(2, 1));
}

TEST(ImageUtilities, ExactPixelRendering)
{
    struct Case
    {
        QSizeF asked;
        QSize pixels;
    };
    for (const Case& c : {Case{{0.4, 2.5}, {1, 3}}, Case{{0, 0}, {1, 1}}, Case{{2.49, 7.5}, {2, 8}}, Case{{13, 9}, {13, 9}}})
    {
        SCOPED_TRACE(c.asked.width());
        const auto image = qvr::imageWithPixelSize(c.asked, [](QPainter&) {});
        ASSERT_TRUE(image);
        EXPECT_EQ(image->PixelSize(), c.pixels);
        EXPECT_EQ(image->PointSize(), QSizeF(c.pixels));
        EXPECT_EQ(image->PixelAt(0, 0), 0u); // cleared
    }

    // The block draws with y upwards; a 200 x 100 point image drawn into 20 x 10 pixels keeps
    // its picture, averaged.
    const auto drawn = qvr::imageWithPixelSize({4, 2}, [](QPainter& painter) { painter.fillRect(QRectF(0, 0, 4, 1), Qt::blue); });
    EXPECT_EQ(drawn->PixelAt(0, 1), qRgb(0, 0, 255));
    EXPECT_EQ(drawn->PixelAt(0, 0), 0u);
    const QVImage halves = Framed({200, 100}, Qt::white, QRect(0, 0, 100, 100), Qt::black);
    const auto small = qvr::imageWithPixelSize(halves, {20, 10});
    ASSERT_TRUE(small);
    EXPECT_EQ(small->PixelAt(2, 5), qRgb(0, 0, 0));
    EXPECT_EQ(small->PixelAt(17, 5), qRgb(255, 255, 255));
    ScopedLogPreferences log({});
    EXPECT_FALSE(qvr::imageWithCGImage(QImage()));
    EXPECT_EQ(log.Lines().filter(QStringLiteral("Assertion Failed: cgImage")).size(), 1);

    // Shrinking averages premultiplied pixels: a transparent pixel's hidden colour stays out.
    QImage pair(2, 1, QImage::Format_ARGB32);
    pair.setPixel(0, 0, qRgba(255, 0, 0, 255));
    pair.setPixel(1, 0, qRgba(0, 0, 255, 0));
    const uint32_t averaged = qvr::imageWithPixelSize(*QVImage::FromQImage(pair), {1, 1})->PixelAt(0, 0);
    EXPECT_NEAR(qAlpha(averaged), 128, 1);
    EXPECT_GE(qRed(averaged), 253);
    EXPECT_EQ(qBlue(averaged), 0);
}

// Rotation turns counter-clockwise, flips mirror, joining puts the receiver on top or on the left.
TEST(ImageUtilities, TransformsKeepOrientation)
{
    // 20 x 10 with a red left quarter; the rest green.
    const QVImage marked = Framed({20, 10}, Qt::green, QRect(0, 0, 5, 10), Qt::red);
    const auto turned = qvr::imageRotatedByDegrees(marked, 90);
    ASSERT_TRUE(turned);
    EXPECT_EQ(turned->PixelSize(), QSize(10, 20));
    EXPECT_EQ(turned->PixelAt(5, 18), qRgb(255, 0, 0)); // the left end went to the bottom
    EXPECT_EQ(turned->PixelAt(5, 2), qRgb(0, 255, 0));
    const auto diagonal = qvr::imageRotatedByDegrees(Filled({10, 10}, Qt::red), 45);
    EXPECT_EQ(diagonal->PixelSize(), QSize(14, 14));

    const auto mirrored = qvr::imageFlippedHorizontally(marked);
    EXPECT_EQ(mirrored->PixelSize(), QSize(20, 10));
    EXPECT_EQ(mirrored->PixelAt(18, 5), qRgb(255, 0, 0));
    EXPECT_EQ(mirrored->PixelAt(2, 5), qRgb(0, 255, 0));
    const QVImage topMarked = Framed({4, 6}, Qt::green, QRect(0, 0, 4, 1), Qt::red);
    const auto upsideDown = qvr::imageFlippedVertically(topMarked);
    EXPECT_EQ(upsideDown->PixelAt(1, 5), qRgb(255, 0, 0));
    EXPECT_EQ(upsideDown->PixelAt(1, 0), qRgb(0, 255, 0));

    const QVImage red = Filled({3, 2}, Qt::red), blue = Filled({5, 4}, Qt::blue);
    const auto stacked = qvr::qvr_appendImage(red, blue, true);
    EXPECT_EQ(stacked->PixelSize(), QSize(5, 6));
    EXPECT_EQ(stacked->PixelAt(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(stacked->PixelAt(4, 0), 0u); // beside the narrower receiver
    EXPECT_EQ(stacked->PixelAt(0, 5), qRgb(0, 0, 255));
    const auto sideBySide = qvr::qvr_appendImage(red, blue, false);
    EXPECT_EQ(sideBySide->PixelSize(), QSize(8, 4));
    EXPECT_EQ(sideBySide->PixelAt(0, 3), qRgb(255, 0, 0)); // bottoms aligned
    EXPECT_EQ(sideBySide->PixelAt(0, 0), 0u);
    EXPECT_EQ(sideBySide->PixelAt(7, 0), qRgb(0, 0, 255));
}

TEST(ImageUtilities, Trims)
{
    // Wholly transparent: one pixel.
    const auto nothing = qvr::trimImage(Filled({30, 20}, Qt::transparent));
    ASSERT_TRUE(nothing);
    EXPECT_EQ(nothing->PixelSize(), QSize(1, 1));
    // No transparent border: the same size.
    EXPECT_EQ(qvr::trimImage(Filled({30, 20}, Qt::red))->PixelSize(), QSize(30, 20));
    // Content at (7, 3) of 5 x 4 in 200 x 100 pixels of 100 x 50 points keeps 144 dpi.
    QImage content(200, 100, QImage::Format_ARGB32);
    content.fill(Qt::transparent);
    content.setPixelColor(7, 3, Qt::red);
    content.setPixelColor(11, 6, QColor(0, 0, 255, 1));
    const auto trimmed = qvr::trimImage(*QVImage::FromQImage(content, QSizeF(100, 50)));
    ASSERT_TRUE(trimmed);
    EXPECT_EQ(trimmed->PixelSize(), QSize(5, 4));
    EXPECT_EQ(trimmed->PointSize(), QSizeF(2.5, 2));
    EXPECT_EQ(trimmed->PixelAt(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(qvr::trimImage(Filled({3, 3}, Qt::red, QSizeF(0, 3)))->PixelSize(), QSize(3, 3)); // returned as it is

    // Border of the top-left colour, margin 5: content 80 x 30 in 100 x 50 gives 90 x 40. The row
    // above the content is white at half alpha, premultiplied the border's grey: border too.
    QImage bordered(100, 50, QImage::Format_ARGB32);
    bordered.fill(QColor(128, 128, 128));
    for (int y = 10; y < 40; ++y)
        for (int x = 10; x < 90; ++x)
            bordered.setPixelColor(x, y, Qt::red);
    for (int x = 10; x < 90; ++x)
        bordered.setPixelColor(x, 9, QColor(255, 255, 255, 128));
    const auto reframed = qvr::qvr_trimBorderTo(*QVImage::FromQImage(bordered), 5, QColor(Qt::blue));
    ASSERT_TRUE(reframed);
    EXPECT_EQ(reframed->PointSize(), QSizeF(90, 40));
    EXPECT_EQ(reframed->PixelSize(), QSize(90, 40));
    EXPECT_EQ(reframed->PixelAt(5, 5), qRgb(255, 0, 0));
    EXPECT_EQ(reframed->PixelAt(84, 34), qRgb(255, 0, 0));
    // The image is drawn over the margin's colour, its own border included.
    EXPECT_EQ(reframed->PixelAt(2, 2), qRgb(128, 128, 128));
    EXPECT_EQ(reframed->PixelAt(85, 35), qRgb(128, 128, 128));
    const auto onBlue = qvr::qvr_trimBorderTo(Framed({30, 20}, Qt::transparent, QRect(5, 5, 10, 4), Qt::red), 3,
                                              QColor(Qt::blue));
    EXPECT_EQ(onBlue->PixelSize(), QSize(16, 10));
    EXPECT_EQ(onBlue->PixelAt(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(onBlue->PixelAt(3, 3), qRgb(255, 0, 0));
    EXPECT_EQ(onBlue->PixelAt(12, 6), qRgb(255, 0, 0));
    EXPECT_EQ(onBlue->PixelAt(13, 7), qRgb(0, 0, 255));

    // An opaque rendered picture is trimmed from its own pixels to the same image as drawn.
    QImage page(60, 40, QImage::Format_ARGB32_Premultiplied);
    page.fill(QColor(128, 128, 128));
    for (int y = 3; y < 30; ++y)
        for (int x = 20; x < 52; ++x)
            page.setPixelColor(x, y, QColor(x * 4, y * 8, 90));
    for (const double margin : {2.0, 5.0})
    {
        SCOPED_TRACE(margin);
        const auto drawn = qvr::qvr_trimBorderTo(*QVImage::FromQImage(page), margin, QColor(Qt::blue));
        const auto cut = qvr::qvr_trimBorderTo(page, margin, QColor(Qt::blue));
        ASSERT_TRUE(drawn && cut);
        ASSERT_EQ(cut->PixelSize(), drawn->PixelSize());
        EXPECT_EQ(cut->PointSize(), drawn->PointSize());
        for (int y = 0; y < cut->PixelSize().height(); ++y)
            for (int x = 0; x < cut->PixelSize().width(); ++x)
                ASSERT_EQ(cut->PixelAt(x, y), drawn->PixelAt(x, y)) << x << "," << y;
    }
    EXPECT_EQ(qvr::qvr_trimBorderTo(page, 5, QColor(Qt::blue))->PixelAt(0, 0), qRgb(0, 0, 255)) << "above the top";

    ScopedLogPreferences log({});
    const auto allBorder = qvr::qvr_trimBorderTo(Filled({10, 10}, Qt::red), 2, QColor(Qt::blue));
    ASSERT_TRUE(allBorder);
    EXPECT_EQ(allBorder->PointSize(), QSizeF(14, 4));
    EXPECT_EQ(log.Lines().filter(QStringLiteral("Assertion Failed: false")).size(), 1);
    QImage blank(10, 10, QImage::Format_RGB32);
    blank.fill(Qt::red);
    EXPECT_EQ(qvr::qvr_trimBorderTo(blank, 2, QColor(Qt::blue))->PointSize(), QSizeF(14, 4));

    // trimEdge cuts e points from every side only when 2e is less than both sides.
    const QVImage tall = Framed({20, 40}, Qt::green, QRect(5, 5, 10, 30), Qt::red);
    EXPECT_TRUE(qvr::trimEdge(tall, 10).IsSameObject(tall));
    const QVImage cut = qvr::trimEdge(tall, 5);
    EXPECT_EQ(cut.PixelSize(), QSize(10, 30));
    EXPECT_EQ(cut.PixelAt(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(cut.PixelAt(9, 29), qRgb(255, 0, 0));
}

// A rendered page's border is measured in runs of words with the rows ahead fetched early: the
// trimmed picture is the page's ink found pixel by pixel, with the margin round it, wherever the
// ink's edges fall against the runs; a page drawn inside a canvas that holds the margin gives the
// same picture, sharing the canvas's pixels.
TEST(ImageUtilities, TrimsARenderedPageToItsInkExactly)
{
    const QColor ground(250, 250, 250);
    const QColor margin(Qt::white);
    struct Case
    {
        QSize page;
        std::vector<QPoint> ink;
    };
    std::vector<Case> cases;
    // One dot at every column of a page 70 wide (runs of 16 and a part run), and in a row at the top,
    // at the bottom and in the middle of a tall page.
    for (int x = 0; x < 70; ++x)
        cases.push_back({QSize(70, 300), {QPoint(x, 150), QPoint(35, 20), QPoint(35, 280)}});
    for (int x = 0; x < 70; ++x)
        cases.push_back({QSize(70, 300), {QPoint(34, 7), QPoint(x, 299 - x % 3), QPoint(36, 60)}});
    // The narrowest sides only far down the page, past the rows looked at first.
    cases.push_back({QSize(500, 2000), {QPoint(200, 10), QPoint(260, 1990), QPoint(17, 1337), QPoint(357, 1338)}});
    cases.push_back({QSize(33, 5), {QPoint(1, 0), QPoint(0, 3), QPoint(32, 4)}});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.page.width() << "x" << c.page.height() << " first dot "
                                        << c.ink[0].x() << "," << c.ink[0].y());
        QImage page(c.page, QImage::Format_ARGB32_Premultiplied);
        page.fill(ground);
        QRect ink;
        for (const QPoint& dot : c.ink)
        {
            page.setPixelColor(dot, QColor(dot.x() % 256, 40, 90));
            ink |= QRect(dot, QSize(1, 1));
        }
        for (const int inset : {0, 4})
        {
            const QRect expected = ink.adjusted(-inset, -inset, inset, inset);
            auto wanted = [&](int x, int y) {
                const QPoint at = expected.topLeft() + QPoint(x, y);
                return page.rect().contains(at) ? page.pixel(at) : margin.rgb();
            };
            const std::optional<QVImage> cut = qvr::qvr_trimBorderTo(page, inset, margin);
            QImage canvas(c.page + QSize(2 * inset, 2 * inset), QImage::Format_ARGB32_Premultiplied);
            canvas.fill(margin);
            {
                QPainter painter(&canvas);
                painter.drawImage(inset, inset, page);
            }
            const std::optional<QVImage> shared =
                qvr::qvr_trimBorderTo(canvas, QRect(QPoint(inset, inset), c.page), inset, margin);
            // Drawn and measured band by band: bands far narrower than the page, and one band.
            const auto drawPage = [&](QPainter& painter, const QRect&) { painter.drawImage(0, 0, page); };
            const std::optional<QVImage> banded = qvr::qvr_drawTrimmedTo(c.page, inset, margin, drawPage, 7);
            const std::optional<QVImage> whole = qvr::qvr_drawTrimmedTo(c.page, inset, margin, drawPage);
            ASSERT_TRUE(cut && shared && banded && whole);
            for (const QVImage* trimmed : {&*cut, &*shared, &*banded, &*whole})
            {
                ASSERT_EQ(trimmed->PixelSize(), expected.size()) << "inset " << inset;
                for (int y = 0; y < expected.height(); ++y)
                    for (int x = 0; x < expected.width(); ++x)
                        ASSERT_EQ(trimmed->PixelAt(x, y), wanted(x, y)) << x << "," << y << " inset " << inset;
            }
        }
    }
    // A page that is not inside its canvas gives nothing.
    QImage canvas(20, 20, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(margin);
    EXPECT_FALSE(qvr::qvr_trimBorderTo(canvas, QRect(5, 5, 20, 10), 2, margin));
}

// Tinting copies, then paints source-atop: colour where the image is, its alpha kept.
TEST(ImageUtilities, TintsAndTemplates)
{
    QImage shape(4, 4, QImage::Format_ARGB32);
    shape.fill(Qt::transparent);
    shape.setPixelColor(1, 1, QColor(0, 0, 0, 255));
    shape.setPixelColor(2, 2, QColor(0, 0, 0, 102));
    const QVImage plain = *QVImage::FromQImage(shape);
    const QVImage symbol = plain.WithTemplate(true);

    const auto tinted = qvr::imageWithSize(plain, {4, 4}, QVColor(QColor(255, 0, 0)));
    EXPECT_EQ(tinted->PixelAt(1, 1), qRgb(255, 0, 0));
    EXPECT_EQ(qAlpha(tinted->PixelAt(2, 2)), 102);
    EXPECT_EQ(tinted->PixelAt(0, 0), 0u);

    // Grey tints of templates; any other image comes back itself or untinted.
    EXPECT_TRUE(qvr::qvr_greyTemplateTintedImage(plain).IsSameObject(plain));
    const auto greyTinted = qvr::imageWithPixelSize(qvr::qvr_greyTemplateTintedImage(symbol), {4, 4});
    EXPECT_NEAR(Grey(greyTinted->PixelAt(1, 1)), 102, 1);
    EXPECT_NEAR(Grey(qvr::qvr_greyTemplateImageWithSize(symbol, {4, 4})->PixelAt(1, 1)), 128, 1);
    EXPECT_EQ(qvr::qvr_greyTemplateImageWithSize(plain, {4, 4})->PixelAt(1, 1), qRgb(0, 0, 0));

    // The variant follows the appearance when drawn, not when made.
    QVAppearance::ResetForTesting();
    QVAppearance::DesktopAppearanceChanged(false);
    const auto variant = qvr::qvr_templateImageWithSize(symbol, {4, 4});
    ASSERT_TRUE(variant);
    EXPECT_NEAR(Grey(qvr::imageWithPixelSize(*variant, {4, 4})->PixelAt(1, 1)), 77, 1);
    QVAppearance::DesktopAppearanceChanged(true);
    EXPECT_NEAR(Grey(qvr::imageWithPixelSize(*variant, {4, 4})->PixelAt(1, 1)), 179, 1);
    QVAppearance::DesktopAppearanceChanged(false);
    EXPECT_NEAR(Grey(qvr::imageWithPixelSize(*variant, {4, 4})->PixelAt(1, 1)), 77, 1);
    EXPECT_EQ(qvr::qvr_templateImageWithSize(plain, {4, 4})->PixelAt(1, 1), qRgb(0, 0, 0));
    QVAppearance::ResetForTesting();
}

TEST(ImageUtilities, IconImageIsOneTIFFOfThreeDirectories)
{
    // 20 x 10 points: drawn aspect-fit, centred vertically.
    const QVImage wide = Filled({40, 20}, Qt::red, QSizeF(20, 10));
    const QVImage icon = qvr::iconImageFor163264(wide);
    EXPECT_EQ(icon.PointSize(), QSizeF(32, 32));
    ASSERT_EQ(icon.Representations().size(), 3u);
    EXPECT_EQ(icon.Representations()[0].pixels.size(), QSize(16, 16));
    EXPECT_EQ(icon.PixelSize(), QSize(64, 64));
    EXPECT_EQ(icon.PixelAt(32, 32), qRgb(255, 0, 0));
    EXPECT_EQ(icon.PixelAt(32, 4), 0u);

    const QByteArray tiff = qvr::qvr_compressedTIFFRepresentation(icon);
    const std::vector<Directory> directories = ReadWithLibtiff(tiff);
    ASSERT_EQ(directories.size(), 3u);
    const uint32_t sides[] = {16, 32, 64};
    const float dpi[] = {36, 72, 144};
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(directories[i].width, sides[i]);
        EXPECT_EQ(directories[i].height, sides[i]);
        EXPECT_EQ(directories[i].compression, COMPRESSION_LZW);
        EXPECT_EQ(directories[i].unit, RESUNIT_INCH);
        EXPECT_FLOAT_EQ(directories[i].xResolution, dpi[i]);
        EXPECT_FLOAT_EQ(directories[i].yResolution, dpi[i]);
    }
    // Read back, it is the same icon.
    const auto reread = QVImage::FromEncodedData(tiff);
    ASSERT_EQ(reread->Representations().size(), 3u);
    EXPECT_EQ(reread->PointSize(), QSizeF(32, 32));
    EXPECT_EQ(reread->PixelAt(32, 32), qRgb(255, 0, 0));
}

TEST(ImageUtilities, EncodingsReadBack)
{
    // The resolution that survives is the image's point size.
    const QVImage retina = Framed({200, 100}, Qt::white, QRect(0, 0, 10, 10), Qt::red);
    const QVImage halfSize = retina.WithPointSize({100, 50});
    const std::optional<QByteArray> withDPI = qvr::qvr_compressedTIFFRepresentationWithDPI(halfSize);
    ASSERT_TRUE(withDPI);
    const std::vector<Directory> directories = ReadWithLibtiff(*withDPI);
    ASSERT_EQ(directories.size(), 1u);
    EXPECT_EQ(directories[0].compression, COMPRESSION_LZW);
    EXPECT_FLOAT_EQ(directories[0].xResolution, 144);
    EXPECT_EQ(QVImage::FromEncodedData(*withDPI)->PointSize(), QSizeF(100, 50));
    // Plain compressed TIFF keeps the representation's own resolution.
    EXPECT_FLOAT_EQ(ReadWithLibtiff(qvr::qvr_compressedTIFFRepresentation(halfSize))[0].xResolution, 72);

    // Every type Qt or giflib writes reads back through Qt at its size; lossless ones exactly.
    QImage picture(6, 5, QImage::Format_ARGB32);
    picture.fill(QColor(0, 128, 255));
    picture.setPixelColor(1, 1, QColor(255, 0, 0));
    picture.setPixelColor(4, 3, Qt::transparent);
    const QVImage source = *QVImage::FromQImage(picture);
    struct Case
    {
        qvr::BitmapFileType type;
        const char* format;
        bool exact;
        bool alpha;
    };
    for (const Case& c : {Case{qvr::BitmapFileType::TIFF, "tiff", true, true}, Case{qvr::BitmapFileType::PNG, "png", true, true},
                          Case{qvr::BitmapFileType::BMP, "bmp", true, false}, Case{qvr::BitmapFileType::GIF, "gif", true, true},
                          Case{qvr::BitmapFileType::JPEG, "jpeg", false, false}})
    {
        SCOPED_TRACE(c.format);
        const std::optional<QByteArray> data = qvr::dataRepresentationOfType(source, c.type);
        ASSERT_TRUE(data);
        QByteArray format;
        const QImage read = ReadWithQt(*data, &format).convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(format, QByteArray(c.format));
        ASSERT_EQ(read.size(), QSize(6, 5));
        if (c.exact)
        {
            EXPECT_EQ(read.pixel(1, 1), qRgb(255, 0, 0));
            EXPECT_EQ(read.pixel(0, 0), qRgb(0, 128, 255));
        }
        if (c.alpha)
        {
            EXPECT_EQ(qAlpha(read.pixel(4, 3)), 0);
        }
    }

    ScopedLogPreferences log({});
    EXPECT_FALSE(qvr::dataRepresentationOfType(source, qvr::BitmapFileType::JPEG2000));
    EXPECT_FALSE(qvr::dataRepresentationOfType(source, qvr::BitmapFileType::JPEG2000));
    EXPECT_LE(log.Lines().filter(QStringLiteral("JPEG 2000 is not available on this system")).size(), 1);
    EXPECT_FALSE(qvr::dataRepresentationOfType(*QVImage::FromEncodedData("junk"), qvr::BitmapFileType::PNG));
}

TEST(ImageUtilities, GIFOfManyColoursStaysReadable)
{
    QImage gradient(64, 32, QImage::Format_ARGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            gradient.setPixelColor(x, y, QColor(x * 4, y * 8, 128, x < 4 ? 0 : 255));
    const std::optional<QByteArray> gif = qvr::dataRepresentationOfType(*QVImage::FromQImage(gradient), qvr::BitmapFileType::GIF);
    ASSERT_TRUE(gif);
    const QImage read = ReadWithQt(*gif).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(read.size(), QSize(64, 32));
    EXPECT_EQ(qAlpha(read.pixel(1, 1)), 0);
    const QColor near = read.pixelColor(40, 20);
    EXPECT_NEAR(near.red(), 160, 40);
    EXPECT_NEAR(near.green(), 160, 40);
    EXPECT_EQ(near.alpha(), 255);
}

TEST(ImageUtilities, StoredFormInADictionary)
{
    const QVImage image = Framed({3, 2}, Qt::white, QRect(0, 0, 1, 1), Qt::red);
    QVariantMap dictionary;
    qvr::saveToDictionary(image, dictionary);
    ASSERT_TRUE(dictionary.contains(QStringLiteral("Image")));
    EXPECT_EQ(ReadWithLibtiff(dictionary.value(QStringLiteral("Image")).toByteArray())[0].compression, COMPRESSION_LZW);
    const auto reread = qvr::imageFromDictionary(dictionary);
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->PixelAt(0, 0), qRgb(255, 0, 0));

    qvr::saveToDictionary(image, dictionary, QStringLiteral("Other"));
    EXPECT_TRUE(qvr::imageFromDictionary(dictionary, QStringLiteral("Other")));
    qvr::saveToDictionary(*QVImage::FromEncodedData("junk"), dictionary, QStringLiteral("Nothing"));
    EXPECT_FALSE(dictionary.contains(QStringLiteral("Nothing")));
    EXPECT_FALSE(qvr::imageFromDictionary(dictionary, QStringLiteral("Absent")));
    dictionary.insert(QStringLiteral("Text"), QStringLiteral("II*"));
    dictionary.insert(QStringLiteral("Junk"), QByteArray("II*\0junk", 8));
    EXPECT_FALSE(qvr::imageFromDictionary(dictionary, QStringLiteral("Text")));
    EXPECT_FALSE(qvr::imageFromDictionary(dictionary, QStringLiteral("Junk")));
}

TEST(ImageUtilities, HueSwatchAndThumbnail)
{
    struct Case
    {
        QColor colour;
        double hue;
    };
    for (const Case& c : {Case{Qt::red, 0}, Case{Qt::green, 1.0 / 3}, Case{Qt::blue, 2.0 / 3}, Case{QColor(128, 128, 128), 0},
                          Case{Qt::transparent, 0}})
    {
        SCOPED_TRACE(c.colour.name().toStdString());
        EXPECT_NEAR(qvr::hueOfImage(Filled({7, 5}, c.colour)), c.hue, 0.01);
    }
    // Half red, half blue averages to a purple, not to either half.
    EXPECT_NEAR(qvr::hueOfImage(Framed({10, 10}, Qt::blue, QRect(0, 0, 5, 10), Qt::red)), 300.0 / 360, 0.02);

    // The swatch: black frame, white frame, black upper-left triangle under a half-transparent
    // colour (top-down pixels).
    const QVImage swatch = qvr::imageWithSwatch(QColor(255, 0, 0, 128));
    ASSERT_EQ(swatch.PixelSize(), QSize(16, 16));
    for (const QPoint p : {QPoint(0, 0), QPoint(15, 15), QPoint(0, 8), QPoint(8, 15)})
        EXPECT_EQ(swatch.PixelAt(p.x(), p.y()), qRgb(0, 0, 0)) << p.x() << "," << p.y();
    for (const QPoint p : {QPoint(1, 1), QPoint(14, 14), QPoint(1, 8)})
        EXPECT_EQ(swatch.PixelAt(p.x(), p.y()), qRgb(255, 255, 255)) << p.x() << "," << p.y();
    EXPECT_EQ(Premultiplied(swatch, 3, 3), qRgba(128, 0, 0, 255)); // over the black triangle
    EXPECT_EQ(Premultiplied(swatch, 12, 12), qRgba(128, 0, 0, 128)); // over nothing

    // The thumbnail: 1000 x 80 points scale 0.4, framed: 402 x 34.
    const QVImage thumbnail = qvr::imageForHTMLDisplay(Filled({1000, 80}, Qt::red));
    EXPECT_EQ(thumbnail.PointSize(), QSizeF(402, 34));
    EXPECT_EQ(thumbnail.PixelAt(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(thumbnail.PixelAt(401, 17), qRgb(0, 0, 0));
    EXPECT_EQ(thumbnail.PixelAt(1, 1), qRgb(255, 255, 255));
    EXPECT_EQ(thumbnail.PixelAt(200, 17), qRgb(255, 0, 0));
    EXPECT_EQ(qvr::imageForHTMLDisplay(Filled({30, 20}, Qt::red)).PointSize(), QSizeF(32, 22));

    // The graphics image copy: truncated point size, nothing for an empty one.
    const QImage copy = qvr::copyAsImageRef(Filled({10, 10}, Qt::red, QSizeF(5.9, 3.2)));
    EXPECT_EQ(copy.size(), QSize(5, 3));
    EXPECT_EQ(copy.pixel(4, 2), qRgb(255, 0, 0));
    EXPECT_TRUE(qvr::copyAsImageRef(Filled({10, 10}, Qt::red, QSizeF(0.5, 3))).isNull());
}
