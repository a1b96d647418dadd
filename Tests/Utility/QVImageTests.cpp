#include <gtest/gtest.h>

#include <functional>
#include <map>

#include <QDirIterator>
#include <QFile>
#include <QtEndian>

#include <opencv2/core.hpp>

#include "TestSupport.h"
#include "Utility/Images/QVImage.h"
#include "XCAF/XPropertyList.h"

namespace
{

QByteArray Gradient(int width, int height)
{
    QByteArray bgra(width * height * 4, '\0');
    for (int i = 0; i < width * height; ++i)
    {
        bgra[i * 4] = char(i % 251);
        bgra[i * 4 + 1] = char(i / 7);
        bgra[i * 4 + 2] = char(200);
        bgra[i * 4 + 3] = char(255);
    }
    return bgra;
}

uint32_t ARGB(const QByteArray& bgra, qsizetype pixel)
{
    const auto* p = reinterpret_cast<const uchar*>(bgra.constData()) + pixel * 4;
    return (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | uint32_t(p[0]);
}

void ExpectPixels(const QVImage& image, int width, int height, const QByteArray& bgra)
{
    ASSERT_TRUE(image.HasPixels());
    ASSERT_EQ(image.PixelSize(), QSize(width, height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            ASSERT_EQ(image.PixelAt(x, y), ARGB(bgra, qsizetype(y) * width + x)) << x << "," << y;
}

// The images that Tests/Fixtures/Images holds as this class encoded them with OpenCV's TIFF
// writer (LZW, horizontal predictor, no extra-sample label), before it moved to Qt's.
struct StoredImage
{
    const char* file;
    int width, height;
    std::function<void(int x, int y, uchar* bgra)> pixel;
};

QByteArray PixelsOf(const StoredImage& image)
{
    QByteArray bgra(qsizetype(image.width) * image.height * 4, '\0');
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            image.pixel(x, y, reinterpret_cast<uchar*>(bgra.data()) + (qsizetype(y) * image.width + x) * 4);
    return bgra;
}

const std::vector<StoredImage>& StoredImages()
{
    static const std::vector<uchar> noise = [] {
        std::vector<uchar> bytes(97 * 61 * 3);
        uint32_t seed = 12345;
        for (uchar& byte : bytes)
        {
            seed = seed * 1103515245u + 12345u;
            byte = uchar(seed >> 16);
        }
        return bytes;
    }();
    static const std::vector<StoredImage> images = {
        {"Opaque13x9.tiff", 13, 9,
         [](int x, int y, uchar* p) {
             const int i = y * 13 + x;
             p[0] = uchar(i % 251), p[1] = uchar(i / 7), p[2] = 200, p[3] = 255;
         }},
        // Every alpha value, with colours that premultiplying would lose.
        {"Translucent16x16.tiff", 16, 16,
         [](int x, int y, uchar* p) {
             p[0] = uchar(x * 16), p[1] = uchar(y * 16), p[2] = uchar(x * y * 7 % 256), p[3] = uchar(x + y * 16);
         }},
        {"Single1x1.tiff", 1, 1, [](int, int, uchar* p) { p[0] = 10, p[1] = 20, p[2] = 30, p[3] = 128; }},
        // Several strips of data that compresses badly.
        {"Noise97x61.tiff", 97, 61,
         [](int x, int y, uchar* p) {
             const uchar* n = &noise[size_t(y * 97 + x) * 3];
             p[0] = n[0], p[1] = n[1], p[2] = n[2], p[3] = 255;
         }},
    };
    return images;
}

QByteArray ReadFixture(const QString& name)
{
    QFile file(TestSupport::Fixture(QStringLiteral("Images/") + name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The first directory of a little-endian TIFF: each tag's type, count and the values it holds
// (read through the offset when they do not fit in the entry). Enough to see what a file stores.
struct TIFFEntry
{
    uint16_t type = 0;
    uint32_t count = 0;
    std::vector<uint32_t> values; // a rational as numerator, denominator
};

std::map<uint16_t, TIFFEntry> TIFFDirectory(const QByteArray& tiff)
{
    std::map<uint16_t, TIFFEntry> entries;
    const auto* bytes = reinterpret_cast<const uchar*>(tiff.constData());
    auto inside = [&](qsizetype at, qsizetype size) { return at >= 0 && at + size <= tiff.size(); };
    if (!tiff.startsWith(QByteArray("II*\0", 4)) || !inside(4, 4))
        return entries;
    const quint32 directory = qFromLittleEndian<quint32>(bytes + 4);
    if (!inside(directory, 2))
        return entries;
    const quint16 count = qFromLittleEndian<quint16>(bytes + directory);
    for (quint16 i = 0; i < count && inside(directory + 2 + i * 12, 12); ++i)
    {
        const uchar* entry = bytes + directory + 2 + i * 12;
        TIFFEntry e{qFromLittleEndian<quint16>(entry + 2), qFromLittleEndian<quint32>(entry + 4), {}};
        const int width = e.type == 3 ? 2 : e.type == 4 ? 4 : e.type == 5 ? 8 : 0;
        if (width == 0 || e.count > 64)
            continue;
        const qsizetype at = width * e.count <= 4 ? qsizetype(entry + 8 - bytes) : qFromLittleEndian<quint32>(entry + 8);
        if (!inside(at, width * e.count))
            continue;
        for (uint32_t k = 0; k < e.count; ++k)
            if (e.type == 3)
                e.values.push_back(qFromLittleEndian<quint16>(bytes + at + k * 2));
            else if (e.type == 4)
                e.values.push_back(qFromLittleEndian<quint32>(bytes + at + k * 4));
            else
                e.values.insert(e.values.end(), {qFromLittleEndian<quint32>(bytes + at + k * 8),
                                                 qFromLittleEndian<quint32>(bytes + at + k * 8 + 4)});
        entries[qFromLittleEndian<quint16>(entry)] = e;
    }
    return entries;
}

std::vector<uint32_t> TagValues(const std::map<uint16_t, TIFFEntry>& directory, uint16_t tag)
{
    const auto found = directory.find(tag);
    return found == directory.end() ? std::vector<uint32_t>() : found->second.values;
}

using Values = std::vector<uint32_t>;

} // namespace

TEST(QVImage, RunTimeImagesSaveAsLosslessTIFF)
{
    const QByteArray pixels = Gradient(13, 9);
    const auto image = QVImage::FromBGRA(13, 9, pixels);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->PixelSize(), QSize(13, 9));
    const QByteArray tiff = image->EncodedData();
    EXPECT_TRUE(tiff.startsWith("II*") || tiff.startsWith("MM\0*")) << tiff.left(4).toHex().toStdString();
    EXPECT_EQ(image->EncodedData(), tiff); // encoded once

    const auto reread = QVImage::FromEncodedData(tiff);
    ASSERT_TRUE(reread);
    ExpectPixels(*reread, 13, 9, pixels);
    EXPECT_EQ(reread->PixelAt(13, 0), 0u);
    EXPECT_EQ(reread->CompareData(*image), 0);

    EXPECT_FALSE(QVImage::FromBGRA(13, 9, pixels.left(10)));
    EXPECT_FALSE(QVImage::FromBGRA(0, 9, QByteArray()));
}

// Images saved before keep their bytes and show the same pixels; images saved now store what
// those files stored: the same size, four 8-bit samples per pixel, LZW, and the same values.
TEST(QVImage, TIFFStoresWhatEarlierSavesStored)
{
    for (const StoredImage& stored : StoredImages())
    {
        SCOPED_TRACE(stored.file);
        const QByteArray pixels = PixelsOf(stored);
        const QByteArray earlier = ReadFixture(QString::fromLatin1(stored.file));
        ASSERT_FALSE(earlier.isEmpty());
        const auto loaded = QVImage::FromEncodedData(earlier);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->EncodedData(), earlier);
        ExpectPixels(*loaded, stored.width, stored.height, pixels);

        const auto made = QVImage::FromBGRA(stored.width, stored.height, pixels);
        ASSERT_TRUE(made);
        const QByteArray now = made->EncodedData();
        EXPECT_EQ(QVImage::FromBGRA(stored.width, stored.height, pixels)->EncodedData(), now); // same pixels, same bytes
        const auto earlierTags = TIFFDirectory(earlier), nowTags = TIFFDirectory(now);
        ASSERT_FALSE(nowTags.empty());
        for (const uint16_t tag : {256 /* width */, 257 /* height */, 258 /* bits per sample */,
                                   259 /* compression */, 262 /* photometric */, 277 /* samples per pixel */,
                                   284 /* planar configuration */})
        {
            SCOPED_TRACE(tag);
            EXPECT_EQ(TagValues(nowTags, tag), TagValues(earlierTags, tag));
        }
        EXPECT_EQ(TagValues(nowTags, 259), Values{5}); // LZW
        EXPECT_EQ(TagValues(nowTags, 258), (Values{8, 8, 8, 8}));
        // The fourth sample reads as the earlier files' did: unlabelled, so taken as stored.
        const Values extra = TagValues(nowTags, 338);
        EXPECT_TRUE(extra.empty() || extra == Values{0}) << extra.size();
        // One pixel a point, as readers take a TIFF without a resolution.
        EXPECT_EQ(TagValues(nowTags, 296), Values{2}); // inch
        for (const uint16_t tag : {282, 283})
        {
            const Values resolution = TagValues(nowTags, tag);
            ASSERT_EQ(resolution.size(), 2u);
            EXPECT_DOUBLE_EQ(double(resolution[0]) / resolution[1], 72.0);
        }

        const auto reread = QVImage::FromEncodedData(now);
        ASSERT_TRUE(reread);
        EXPECT_EQ(reread->EncodedData(), now);
        ExpectPixels(*reread, stored.width, stored.height, pixels);
    }
}

// Made from a matrix (as image search saves what it compared), with or without alpha.
TEST(QVImage, FromPixelsTakesBGRAndBGRA)
{
    cv::Mat bgr(3, 2, CV_8UC3, cv::Scalar(10, 20, 30));
    const auto opaque = QVImage::FromPixels(bgr);
    ASSERT_TRUE(opaque);
    EXPECT_EQ(opaque->PixelSize(), QSize(2, 3));
    EXPECT_EQ(opaque->PixelAt(1, 2), 0xFF1E140Au);

    cv::Mat bgra(2, 4, CV_8UC4, cv::Scalar(1, 2, 3, 4));
    const auto view = QVImage::FromPixels(bgra(cv::Rect(1, 0, 2, 2))); // rows with padding
    ASSERT_TRUE(view);
    EXPECT_EQ(view->PixelSize(), QSize(2, 2));
    EXPECT_EQ(view->PixelAt(1, 1), 0x04030201u);
    const auto reread = QVImage::FromEncodedData(view->EncodedData());
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->PixelAt(1, 1), 0x04030201u);

    EXPECT_FALSE(QVImage::FromPixels(cv::Mat()));
    EXPECT_FALSE(QVImage::FromPixels(cv::Mat(2, 2, CV_16UC3)));
    EXPECT_FALSE(QVImage::FromPixels(cv::Mat(2, 2, CV_8UC2)));
}

TEST(QVImage, LoadedBytesRoundTripExactly)
{
    // A three-channel 5 by 4 PNG of red 30, green 20, blue 10: saved bytes stay the file's own,
    // pixels arrive as BGRA.
    const QByteArray bytes = QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAUAAAAECAIAAADJUWIXAAAAEElEQVR4nGOQE+FCRgwk8gGX0ASx2ww0MQAAAABJRU5ErkJggg==");
    const auto image = QVImage::FromEncodedData(bytes);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->EncodedData(), bytes);
    EXPECT_EQ(image->PixelSize(), QSize(5, 4));
    EXPECT_EQ(image->PixelAt(3, 2), 0xFF1E140Au);

    // Data no codec reads, a file cut short or damaged data is kept as it was and has no pixels.
    const QByteArray earlier = ReadFixture(QStringLiteral("Noise97x61.tiff"));
    ASSERT_GT(earlier.size(), 9000);
    QByteArray garbled = earlier;
    for (qsizetype i = 5000; i < 9000; ++i)
        garbled[i] = char(garbled[i] ^ 0x5A);
    for (const QByteArray& damaged : {QByteArray("not an image"), earlier.left(20), earlier.left(earlier.size() / 2), garbled,
                                      bytes.left(40)})
    {
        SCOPED_TRACE(damaged.size());
        const auto junk = QVImage::FromEncodedData(damaged);
        ASSERT_TRUE(junk);
        EXPECT_FALSE(junk->HasPixels());
        EXPECT_EQ(junk->PixelSize(), QSize(0, 0));
        EXPECT_EQ(junk->EncodedData(), damaged);
    }
    EXPECT_FALSE(QVImage::FromEncodedData(QByteArray()));

    EXPECT_LT(QVImage::FromEncodedData("abc")->CompareData(*QVImage::FromEncodedData("abd")), 0);
    EXPECT_GT(QVImage::FromEncodedData("abcd")->CompareData(*QVImage::FromEncodedData("abc")), 0);
}

// Files from other writers come in at the size in points their resolution gives.
TEST(QVImage, OtherWritersFilesReadWithTheirResolutions)
{
    struct Case
    {
        const char* file;
        QSize pixels;
        QSizeF points;
        size_t representations;
    };
    const Case cases[] = {
        {"Other144dpi6x4.png", {6, 4}, {3, 2}, 1},
        {"Other300dpi30x20.jpg", {30, 20}, {7.2, 4.8}, 1},
        // 8 pixels at 72 dpi, then 16 at 144 dpi given in centimetres: one picture of 8 points.
        {"OtherTwoPages8and16.tif", {16, 16}, {8, 8}, 2},
        // Written without a resolution: one pixel a point.
        {"Opaque13x9.tiff", {13, 9}, {13, 9}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        const QByteArray data = ReadFixture(QString::fromLatin1(c.file));
        ASSERT_FALSE(data.isEmpty());
        const auto image = QVImage::FromEncodedData(data);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->PixelSize(), c.pixels);
        EXPECT_NEAR(image->PointSize().width(), c.points.width(), 1e-3);
        EXPECT_NEAR(image->PointSize().height(), c.points.height(), 1e-3);
        ASSERT_EQ(image->Representations().size(), c.representations);
        for (const QVImage::Representation& representation : image->Representations())
        {
            EXPECT_NEAR(representation.pointSize.width(), c.points.width(), 1e-3);
            EXPECT_NEAR(representation.pointSize.height(), c.points.height(), 1e-3);
        }
        EXPECT_EQ(image->EncodedData(), data);
    }
    const auto png = QVImage::FromEncodedData(ReadFixture(QStringLiteral("Other144dpi6x4.png")));
    EXPECT_EQ(png->PixelAt(5, 3), 0x80C8B4C8u); // straight alpha, as stored
    const auto jpeg = QVImage::FromEncodedData(ReadFixture(QStringLiteral("Other300dpi30x20.jpg")));
    EXPECT_NEAR(qRed(jpeg->PixelAt(15, 10)), 200, 6);
}

// Scalable icons read as images at the size they declare.
TEST(QVImage, ScalableIconsReadAsImages)
{
    const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"12\" height=\"8\">"
                           "<rect x=\"0\" y=\"0\" width=\"12\" height=\"8\" fill=\"#00ff00\"/></svg>";
    const auto image = QVImage::FromEncodedData(svg);
    ASSERT_TRUE(image);
    ASSERT_TRUE(image->HasPixels());
    EXPECT_EQ(image->PixelSize(), QSize(12, 8));
    EXPECT_EQ(image->PointSize(), QSizeF(12, 8));
    EXPECT_EQ(image->PixelAt(6, 4), 0xFF00FF00u);
    EXPECT_EQ(image->EncodedData(), svg);
}

// Every image that the macro-file fixtures hold keeps its bytes exactly.
TEST(QVImage, FixtureImagesRoundTripByteForByte)
{
    std::function<void(const QVariant&, std::vector<QByteArray>&)> collect = [&](const QVariant& value,
                                                                                  std::vector<QByteArray>& found) {
        if (PlistIsDictionary(value))
            for (const QVariant& child : value.toMap())
                collect(child, found);
        else if (PlistIsArray(value))
            for (const QVariant& child : value.toList())
                collect(child, found);
        else if (const std::optional<QByteArray> data = PlistData(value))
            if (data->startsWith(QByteArray("II*\0", 4)) || data->startsWith(QByteArray("MM\0*", 4))
                || data->startsWith("\x89PNG") || data->startsWith("\xFF\xD8") || data->startsWith("GIF8"))
                found.push_back(*data);
    };
    std::vector<QByteArray> images;
    for (const QString& folder : {QStringLiteral("Macros"), QStringLiteral("Engine"), QStringLiteral("Actions")})
    {
        QDirIterator files(TestSupport::Fixture(folder), {QStringLiteral("*.plist")}, QDir::Files);
        while (files.hasNext())
        {
            QFile file(files.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QVResult<QVariant> plist = PlistFromData(file.readAll());
            ASSERT_TRUE(plist) << file.fileName().toStdString();
            collect(*plist, images);
        }
    }
    QDirIterator stored(TestSupport::Fixture(QStringLiteral("Images")), QDir::Files);
    while (stored.hasNext())
    {
        QFile file(stored.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        images.push_back(file.readAll());
    }
    ASSERT_GE(images.size(), 8u);
    for (const QByteArray& bytes : images)
    {
        SCOPED_TRACE(bytes.size());
        const auto image = QVImage::FromEncodedData(bytes);
        ASSERT_TRUE(image);
        image->PointSize(); // decoded
        EXPECT_EQ(image->EncodedData(), bytes);
        EXPECT_EQ(image->WithName(QStringLiteral("named")).EncodedData(), bytes);
        EXPECT_EQ(image->WithTemplate(true).EncodedData(), bytes);
    }
}

// A drawn image runs its function at each draw; its saved form is what it drew at its size.
TEST(QVImage, DrawnImagesDrawAtEachUse)
{
    int draws = 0;
    QColor colour = Qt::red;
    const QVImage drawn = QVImage::Drawn({3, 2}, [&](QPainter& painter, const QRectF& rect) {
        ++draws;
        painter.fillRect(rect, colour);
    });
    EXPECT_TRUE(drawn.IsDrawn());
    EXPECT_EQ(drawn.PointSize(), QSizeF(3, 2));
    EXPECT_EQ(drawn.PixelSize(), QSize(3, 2));
    EXPECT_EQ(drawn.PixelAt(2, 1), 0xFFFF0000u);
    const auto reread = QVImage::FromEncodedData(drawn.EncodedData());
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->PixelAt(0, 0), 0xFFFF0000u);

    QImage target(6, 4, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    QPainter painter(&target);
    const int before = draws;
    colour = Qt::blue;
    drawn.Draw(painter, QRectF(0, 0, 6, 4), QPainter::CompositionMode_SourceOver);
    painter.end();
    EXPECT_EQ(draws, before + 1);
    EXPECT_EQ(target.pixel(5, 3), 0xFF0000FFu);

    // Name and template flag ride along; a new point size is a new value.
    const QVImage named = drawn.WithName(QStringLiteral("Gear")).WithTemplate(true);
    EXPECT_EQ(named.Name(), QStringLiteral("Gear"));
    EXPECT_TRUE(named.IsTemplate());
    EXPECT_FALSE(drawn.IsTemplate());
    EXPECT_EQ(drawn.WithPointSize({6, 4}).PointSize(), QSizeF(6, 4));
    EXPECT_EQ(drawn.PointSize(), QSizeF(3, 2));
}

// Naming, flagging or resizing a drawing keeps it a drawing: it is drawn once its pixels are
// needed, and never only to be thrown away.
TEST(QVImage, DrawingsAreDrawnWhenTheirPixelsAreNeeded)
{
    int draws = 0;
    const QVImage drawn = QVImage::Drawn({4, 4}, [&](QPainter& painter, const QRectF& rect) {
        ++draws;
        painter.fillRect(rect, Qt::green);
    });
    const QVImage badge = drawn.WithTemplate(true).WithName(QStringLiteral("Badge")).WithPointSize({8, 8});
    EXPECT_EQ(badge.PointSize(), QSizeF(8, 8));
    EXPECT_EQ(drawn.PointSize(), QSizeF(4, 4));
    EXPECT_TRUE(badge.IsTemplate());
    EXPECT_EQ(badge.Name(), QStringLiteral("Badge"));
    EXPECT_EQ(draws, 0);
    EXPECT_EQ(badge.PixelSize(), QSize(8, 8));
    EXPECT_EQ(badge.PixelAt(7, 7), 0xFF00FF00u);
    EXPECT_EQ(draws, 1);
}
