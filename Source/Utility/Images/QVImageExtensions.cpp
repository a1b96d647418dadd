#include "Utility/Images/QVImageExtensions.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <QBuffer>
#include <QImageWriter>
#include <QtGui/QPainterPath>

#include "Defines/QVAppearance.h"
#include "Utility/Images/QVBitmapImageContext.h"
#include "Utility/Images/QVImageCodecs.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{

using AlphaInfo = QVBitmapImageContext::AlphaInfo;
using ColorSpace = QVBitmapImageContext::ColorSpace;

// Sizes are rounded in single precision, half away from zero.
long RoundedF(double value)
{
    return std::lround(float(value));
}

// A one-point line stroked along `rect` inset by 0.5: the ring between the rectangle and its
// one-point inset, filled. Qt's antialiased stroke leaves the corner where the outline starts
// partly uncovered.
void StrokeInset(QPainter& painter, const QRectF& rect, const QColor& colour)
{
    QPainterPath ring;
    ring.setFillRule(Qt::OddEvenFill);
    ring.addRect(rect);
    ring.addRect(rect.adjusted(1, 1, -1, -1));
    painter.fillPath(ring, colour);
}

QColor White(double level)
{
    return QColor::fromRgbF(float(level), float(level), float(level), 1.0f);
}

// A canvas measured in points: one pixel a point, the point size kept exactly.
std::optional<QVImage> CanvasOfPointSize(QSizeF points, const qvr::DrawBlock& draw)
{
    std::optional<QVImage> canvas = qvr::imageWithPixelSize(points, draw);
    if (canvas && canvas->PointSize() != points)
        return canvas->WithPointSize(points);
    return canvas;
}

// Draws the image over the whole surface with the copy operation; cleared first, so a picture
// that leaves parts of its rectangle alone leaves them transparent, not undefined.
void CopyOnto(QVBitmapImageContext& context, const QVImage& image, const QRectF& rect)
{
    QPainter& painter = *context.GetContext();
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(QRectF(0, 0, double(context.Width()), double(context.Height())), Qt::transparent);
    image.Draw(painter, rect, QPainter::CompositionMode_Source);
    painter.restore();
}

bool IsTransparent(uint32_t word)
{
    return word <= 0xFFFFFF;
}

std::optional<QByteArray> WriteWithQt(const QVImage::Representation& representation, const char* format)
{
    QImage image = representation.pixels;
    const QSizeF points = representation.pointSize;
    if (points.width() > 0 && points.height() > 0)
    {
        image.setDotsPerMeterX(int(std::lround(image.width() / points.width() * 72.0 / 0.0254)));
        image.setDotsPerMeterY(int(std::lround(image.height() / points.height() * 72.0 / 0.0254)));
    }
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(image))
    {
        QVLog("always", "Writing a %s image failed: %@", format, writer.errorString());
        return std::nullopt;
    }
    return data;
}

QSizeF DotsPerInchInQVImageExtensions(const QVImage::Representation& representation)
{
    const QSizeF points = representation.pointSize;
    if (points.width() <= 0 || points.height() <= 0)
        return QSizeF(72, 72);
    return QSizeF(representation.pixels.width() / points.width() * 72.0,
                  representation.pixels.height() / points.height() * 72.0);
}

} // namespace

namespace qvr
{

// ---- Points, pixels and resolution --------------------------------------------------------------

QSizeF pixelSize(const QVImage& image)
{
    return QSizeF(image.PixelSize());
}

QSizeF sizeForPixelSize(const QVImage& image)
{
    const auto& representations = image.Representations();
    if (representations.empty())
        return QSizeF(0, 0);
    size_t widest = 0;
    for (size_t i = 1; i < representations.size(); ++i)
        if (representations[i].pixels.width() > representations[widest].pixels.width())
            widest = i;
    return representations[widest].pointSize;
}

QSizeF workingSize(const QVImage& image)
{
    const QSizeF pixels = pixelSize(image);
    const QSizeF points = image.PointSize();
    return pixels.width() > points.width() ? pixels : points;
}

QSizeF qvr_DPI(const QVImage& image)
{
    const QSizeF points = image.PointSize();
    if (points.width() < 1 || points.height() < 1)
        return QSizeF(72, 72);
    const QSizeF pixels = pixelSize(image);
    return QSizeF(double(std::lround(pixels.width() / points.width() * 72.0)),
                  double(std::lround(pixels.height() / points.height() * 72.0)));
}

void qvr_setImageDPIFromSourceSize(QVImage& image, QSizeF sourcePoints, QSizeF sourcePixels, QSizeF newPixels)
{
    if (sourcePixels.width() <= 0 || sourcePixels.height() <= 0)
        return;
    image = image.WithPointSize(QSizeF(sourcePoints.width() / sourcePixels.width() * newPixels.width(),
                                       sourcePoints.height() / sourcePixels.height() * newPixels.height()));
}

void qvr_setImageDPIFromSourceSize(QVImage& image, QSizeF sourcePoints, QSizeF sourcePixels)
{
    qvr_setImageDPIFromSourceSize(image, sourcePoints, sourcePixels, pixelSize(image));
}

void qvr_setImageDPIFromSource(QVImage& image, const QVImage& source)
{
    qvr_setImageDPIFromSourceSize(image, source.PointSize(), pixelSize(source));
}

QVImage imageForSize(const QVImage& image, QSizeF pixels)
{
    const auto& representations = image.Representations();
    if (representations.empty())
        return image;
    std::optional<size_t> chosen;
    for (size_t i = 0; i < representations.size(); ++i)
    {
        const QImage& candidate = representations[i].pixels;
        if (candidate.width() >= pixels.width() && candidate.height() >= pixels.height()
            && (!chosen || candidate.width() < representations[*chosen].pixels.width()))
            chosen = i;
    }
    if (!chosen)
    {
        chosen = 0;
        for (size_t i = 1; i < representations.size(); ++i)
            if (representations[i].pixels.width() > representations[*chosen].pixels.width())
                chosen = i;
    }
    const QImage& pixelsChosen = representations[*chosen].pixels;
    return *QVImage::FromQImage(pixelsChosen, QSizeF(pixelsChosen.size()));
}

// ---- Rendering ------------------------------------------------------------------------------------

std::optional<QVImage> imageWithPixelSize(QSizeF pixels, const DrawBlock& draw)
{
    const long width = std::max(1L, RoundedF(pixels.width())), height = std::max(1L, RoundedF(pixels.height()));
    QVBitmapImageContext context(uint64_t(width), uint64_t(height), AlphaInfo::kDefault, ColorSpace::kGenericRGB);
    QPainter* painter = context.GetContext();
    if (!painter)
        return std::nullopt;
    painter->save();
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->fillRect(QRectF(0, 0, double(width), double(height)), Qt::transparent);
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    if (draw)
        draw(*painter);
    painter->restore();
    const QImage graphicsImage = context.MakeImage();
    if (graphicsImage.isNull())
        return std::nullopt;
    return imageWithCGImage(graphicsImage);
}

std::optional<QVImage> imageWithPixelSize(const QVImage& image, QSizeF pixels)
{
    return imageWithPixelSize(pixels, [&](QPainter& painter) {
        image.Draw(painter, QRectF(QPointF(0, 0), pixels), QPainter::CompositionMode_Source);
    });
}

std::optional<QVImage> imageWithSize(const QVImage& image, QSizeF points, const std::optional<QVColor>& tint)
{
    return CanvasOfPointSize(points, [&](QPainter& painter) {
        const QRectF rect(QPointF(0, 0), points);
        image.Draw(painter, rect, QPainter::CompositionMode_Source);
        if (tint)
        {
            painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
            painter.fillRect(rect, tint->Resolve());
        }
    });
}

std::optional<QVImage> imageWithSize(const QVImage& image, QSizeF points)
{
    return imageWithSize(image, points, std::nullopt);
}

QVImage qvr_tintedImage(const QVImage& image, const QVColor& colour)
{
    return QVImage::Drawn(image.PointSize(), [image, colour](QPainter& painter, const QRectF& rect) {
        image.Draw(painter, rect, QPainter::CompositionMode_Source);
        painter.save();
        painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        painter.fillRect(rect, colour.Resolve());
        painter.restore();
    });
}

QVImage qvr_greyTemplateTintedImage(const QVImage& image)
{
    if (!image.IsTemplate())
        return image;
    return qvr_tintedImage(image, White(0.4));
}

std::optional<QVImage> qvr_greyTemplateImageWithSize(const QVImage& image, QSizeF points)
{
    if (image.IsTemplate())
        return imageWithSize(image, points, QVColor(White(0.5)));
    return imageWithSize(image, points);
}

std::optional<QVImage> qvr_templateImageWithSize(const QVImage& image, QSizeF points)
{
    if (!image.IsTemplate())
        return imageWithSize(image, points);
    const std::optional<QVImage> light = imageWithSize(image, points, QVColor(White(0.3)));
    const std::optional<QVImage> dark = imageWithSize(image, points, QVColor(White(0.7)));
    if (!light || !dark)
        return std::nullopt;
    // Chosen at every draw, so a menu drawn after the appearance changed shows the new variant.
    return QVImage::Drawn(points, [light = *light, dark = *dark](QPainter& painter, const QRectF& rect) {
        (QVAppearance::IsDarkMode() ? dark : light).Draw(painter, rect, QPainter::CompositionMode_Source);
    });
}

std::optional<QVImage> imageWithCGImage(const QImage& graphicsImage)
{
    if (graphicsImage.isNull())
    {
        QVAssertFailed("cgImage");
        return std::nullopt;
    }
    return QVImage::FromQImage(graphicsImage);
}

QImage copyAsImageRef(const QVImage& image)
{
    const QSizeF points = image.PointSize();
    const long width = long(points.width()), height = long(points.height());
    if (width <= 0 || height <= 0)
        return QImage();
    QVBitmapImageContext context(uint64_t(width), uint64_t(height), AlphaInfo::kDefault, ColorSpace::kGenericRGB);
    if (!context.GetContext())
        return QImage();
    CopyOnto(context, image, QRectF(0, 0, double(width), double(height)));
    return context.MakeImage();
}

// ---- Icons ----------------------------------------------------------------------------------------

QVImage::Representation privateRepresentationForIconSize(const QVImage& image, int pixels)
{
    const double n = pixels;
    const QSizeF points = image.PointSize();
    const double w = points.width(), h = points.height();
    QRectF rect(0, 0, n, n);
    if (h > w)
    {
        const double drawn = w / h * n;
        rect = QRectF((n - drawn) * 0.5, 0, drawn, n);
    }
    else if (w > h)
    {
        const double drawn = h / w * n;
        rect = QRectF(0, (n - drawn) * 0.5, n, drawn);
    }
    QVBitmapImageContext context(uint64_t(std::max(pixels, 0)), uint64_t(std::max(pixels, 0)), AlphaInfo::kLittleEndian,
                                 ColorSpace::kGenericRGB);
    if (!context.GetContext())
        return {};
    CopyOnto(context, image, rect);
    return {context.MakeImage().convertToFormat(QImage::Format_ARGB32), QSizeF(n, n)};
}

QVImage iconImageFor163264(const QVImage& image)
{
    std::vector<QVImage::Representation> representations;
    for (const int n : {16, 32, 64})
    {
        QVImage::Representation representation = privateRepresentationForIconSize(image, n);
        // Each stands for the same 32-point picture, so their resolutions differ (36, 72 and
        // 144 dots per inch), which is what the stored TIFF records.
        representation.pointSize = QSizeF(32, 32);
        representations.push_back(std::move(representation));
    }
    return *QVImage::FromRepresentations(std::move(representations), QSizeF(32, 32));
}

// ---- Encodings and stored form ----------------------------------------------------------------------

QByteArray qvr_compressedTIFFRepresentation(const QVImage& image)
{
    std::vector<QVImageCodecs::TIFFPage> pages;
    for (const QVImage::Representation& representation : image.Representations())
        pages.push_back({representation.pixels, DotsPerInchInQVImageExtensions(representation)});
    QByteArray data = QVImageCodecs::WriteTIFF(pages, true);
    if (data.isEmpty())
        data = QVImageCodecs::WriteTIFF(pages, false);
    return data;
}

std::optional<QByteArray> qvr_compressedTIFFRepresentationWithDPI(const QVImage& image)
{
    const auto& representations = image.Representations();
    if (representations.empty())
        return std::nullopt;
    QVImage::Representation first = representations.front();
    first.pointSize = image.PointSize();
    const QByteArray data = QVImageCodecs::WriteTIFF({{first.pixels, DotsPerInchInQVImageExtensions(first)}}, true);
    if (data.isEmpty())
        return std::nullopt;
    return data;
}

std::optional<QByteArray> dataRepresentationOfType(const QVImage& image, BitmapFileType type)
{
    if (type == BitmapFileType::JPEG2000)
    {
        static std::once_flag logged;
        std::call_once(logged, [] { QVLog("always", "JPEG 2000 is not available on this system"); });
        return std::nullopt;
    }
    const auto& representations = image.Representations();
    if (representations.empty())
        return std::nullopt;
    const QVImage::Representation& first = representations.front();
    switch (type)
    {
    case BitmapFileType::TIFF:
    {
        const QByteArray data = QVImageCodecs::WriteTIFF({{first.pixels, DotsPerInchInQVImageExtensions(first)}}, true);
        return data.isEmpty() ? std::nullopt : std::optional<QByteArray>(data);
    }
    case BitmapFileType::GIF:
    {
        const QByteArray data = QVImageCodecs::WriteGIF(first.pixels);
        return data.isEmpty() ? std::nullopt : std::optional<QByteArray>(data);
    }
    case BitmapFileType::BMP:
        return WriteWithQt(first, "bmp");
    case BitmapFileType::JPEG:
        return WriteWithQt(first, "jpeg");
    case BitmapFileType::PNG:
        return WriteWithQt(first, "png");
    case BitmapFileType::JPEG2000:
        break;
    }
    return std::nullopt;
}

void saveToDictionary(const QVImage& image, QVariantMap& dictionary, const QString& key)
{
    const QByteArray data = qvr_compressedTIFFRepresentation(image);
    if (!data.isEmpty())
        dictionary.insert(key, data);
}

void saveToDictionary(const QVImage& image, QVariantMap& dictionary)
{
    saveToDictionary(image, dictionary, QString::fromLatin1(kImageDictionaryKey));
}

std::optional<QVImage> imageFromDictionary(const QVariantMap& dictionary, const QString& key)
{
    const std::optional<QByteArray> data = PlistData(dictionary.value(key));
    if (!data)
        return std::nullopt;
    std::optional<QVImage> image = QVImage::FromEncodedData(*data);
    if (!image || !image->HasPixels())
        return std::nullopt;
    return image;
}

std::optional<QVImage> imageFromDictionary(const QVariantMap& dictionary)
{
    return imageFromDictionary(dictionary, QString::fromLatin1(kImageDictionaryKey));
}

// ---- Transforms -----------------------------------------------------------------------------------

std::optional<QVImage> imageRotatedByDegrees(const QVImage& image, double degrees)
{
    const QSizeF s = workingSize(image);
    const QRectF bounds = QTransform().rotate(degrees).mapRect(QRectF(QPointF(0, 0), s));
    const QSizeF n(double(RoundedF(bounds.width())), double(RoundedF(bounds.height())));
    return imageWithPixelSize(n, [&](QPainter& painter) {
        painter.translate(n.width() * 0.5, n.height() * 0.5);
        painter.rotate(degrees);
        painter.translate(-n.width() * 0.5, -n.height() * 0.5);
        const QPointF origin(n.width() * 0.5 - s.width() * 0.5, n.height() * 0.5 - s.height() * 0.5);
        image.Draw(painter, QRectF(origin, s), QPainter::CompositionMode_Source);
    });
}

std::optional<QVImage> imageFlippedHorizontally(const QVImage& image, bool horizontally)
{
    const QSizeF s = workingSize(image);
    const QSizeF n(double(RoundedF(s.width())), double(RoundedF(s.height())));
    return imageWithPixelSize(n, [&](QPainter& painter) {
        if (horizontally)
        {
            painter.translate(s.width() * 0.5, 0);
            painter.scale(-1, 1);
            painter.translate(-s.width() * 0.5, 0);
        }
        else
        {
            painter.translate(0, s.height() * 0.5);
            painter.scale(1, -1);
            painter.translate(0, -s.height() * 0.5);
        }
        image.Draw(painter, QRectF(QPointF(0, 0), s), QPainter::CompositionMode_Source);
    });
}

std::optional<QVImage> imageFlippedHorizontally(const QVImage& image)
{
    return imageFlippedHorizontally(image, true);
}

std::optional<QVImage> imageFlippedVertically(const QVImage& image)
{
    return imageFlippedHorizontally(image, false);
}

std::optional<QVImage> qvr_appendImage(const QVImage& image, const QVImage& other, bool vertical)
{
    const QSizeF a0 = workingSize(image), b0 = workingSize(other);
    const QSizeF a(std::ceil(float(a0.width())), std::ceil(float(a0.height())));
    const QSizeF b(std::ceil(float(b0.width())), std::ceil(float(b0.height())));
    const QSizeF canvas = vertical ? QSizeF(std::max(a.width(), b.width()), a.height() + b.height())
                                   : QSizeF(a.width() + b.width(), std::max(a.height(), b.height()));
    return imageWithPixelSize(canvas, [&](QPainter& painter) {
        if (vertical)
        {
            other.Draw(painter, QRectF(QPointF(0, 0), b), QPainter::CompositionMode_SourceOver);
            image.Draw(painter, QRectF(QPointF(0, b.height()), a), QPainter::CompositionMode_SourceOver);
        }
        else
        {
            image.Draw(painter, QRectF(QPointF(0, 0), a), QPainter::CompositionMode_SourceOver);
            other.Draw(painter, QRectF(QPointF(a.width(), 0), b), QPainter::CompositionMode_SourceOver);
        }
    });
}

// ---- Trimming -------------------------------------------------------------------------------------

std::optional<QVImage> trimImage(const QVImage& image)
{
    const QSizeF points = image.PointSize();
    if (points.width() <= 0 || points.height() <= 0)
        return image;
    const QSize size = image.PixelSize();
    const int width = size.width(), height = size.height();
    QVBitmapImageContext context(uint64_t(std::max(width, 0)), uint64_t(std::max(height, 0)), AlphaInfo::kLittleEndian,
                                 ColorSpace::kGenericRGB);
    if (!context.GetContext())
        return std::nullopt;
    CopyOnto(context, image, QRectF(0, 0, width, height));
    const QImage full = context.MakeImage();
    const uint32_t* words = context.GetPixels();
    auto rowClear = [&](int y) {
        const uint32_t* row = words + size_t(y) * size_t(width);
        return std::all_of(row, row + width, IsTransparent);
    };
    auto columnClear = [&](int x, int fromRow, int toRow) {
        for (int y = fromRow; y < toRow; ++y)
            if (!IsTransparent(words[size_t(y) * size_t(width) + size_t(x)]))
                return false;
        return true;
    };
    int top = 0;
    while (top < height && rowClear(top))
        ++top;
    int left = 0;
    while (left < width && columnClear(left, 0, height))
        ++left;
    QRect crop(0, 0, 1, 1);
    if (left < width)
    {
        int bottom = height;
        while (bottom > top && rowClear(bottom - 1))
            --bottom;
        int right = width;
        while (right > left && columnClear(right - 1, 0, height))
            --right;
        crop = QRect(left, top, right - left, bottom - top);
    }
    std::optional<QVImage> cropped = imageWithCGImage(full.copy(crop));
    if (!cropped)
        return std::nullopt;
    return cropped->WithPointSize(
        QSizeF(points.width() * crop.width() / width, points.height() * crop.height() / height));
}

namespace
{
// The rows and columns of border at each side of a picture of 32-bit words: a pixel of the first
// pixel's colour, or a transparent one. Sides counted from the first row in memory (`first`) and
// from the last (`last`).
struct BorderWidths
{
    int first = 0, last = 0, left = 0, right = 0;
};

// Whether any of the kBorderRun words at `words` is neither of the border's colour nor
// transparent, read whole in vector steps.
constexpr int kBorderRun = 16;

bool RunHasContent(const uint32_t* words, uint32_t reference)
{
#if defined(__SSE2__)
    const __m128i colour = _mm_set1_epi32(int(reference));
    const __m128i low = _mm_set1_epi32(0xFFFFFF);
    const __m128i zero = _mm_setzero_si128();
    __m128i border = _mm_set1_epi32(-1);
    for (int i = 0; i < kBorderRun; i += 4)
    {
        const __m128i word = _mm_loadu_si128(reinterpret_cast<const __m128i*>(words + i));
        const __m128i same = _mm_cmpeq_epi32(_mm_and_si128(word, low), colour);
        const __m128i clear = _mm_cmpeq_epi32(_mm_srli_epi32(word, 24), zero);
        border = _mm_and_si128(border, _mm_or_si128(same, clear));
    }
    return _mm_movemask_epi8(border) != 0xFFFF;
#else
    uint32_t content = 0;
    for (int i = 0; i < kBorderRun; ++i)
        content |= uint32_t((words[i] & 0xFFFFFF) != reference) & uint32_t(words[i] > 0xFFFFFF);
    return content != 0;
#endif
}

// Asks for the cache line holding `address` ahead of its use. (GCC drops __builtin_prefetch in
// the measuring loop below, so on x86-64 the instruction is written out.)
inline void Prefetch(const void* address)
{
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(address)));
#else
    __builtin_prefetch(address);
#endif
}

// The border of rows `words` measured against the border colour `reference` (its low 24 bits);
// nothing when every row is border.
std::optional<BorderWidths> MeasureBorderAgainst(const uint32_t* words, int width, int height, size_t rowWords,
                                                 uint32_t reference)
{
    // Alpha is left out on purpose: a premultiplied edge pixel of the border's colour is border.
    auto border = [&](uint32_t word) { return (word & 0xFFFFFF) == reference || IsTransparent(word); };
    auto rowBorder = [&](int y) {
        const uint32_t* row = words + size_t(y) * rowWords;
        return std::all_of(row, row + width, border);
    };
    BorderWidths widths;
    while (widths.first < height && rowBorder(widths.first))
        ++widths.first;
    if (widths.first == height)
        return std::nullopt;
    while (rowBorder(height - 1 - widths.last))
        ++widths.last;
    // The side columns row by row, in memory order: each row is read only as far in as the
    // narrowest side found so far (a page thousands of rows high is read once, not per column),
    // in runs of words until a run holds content, then word by word within it.
    widths.left = width;
    widths.right = width;
    auto measureRow = [&](int y) {
        const uint32_t* row = words + size_t(y) * rowWords;
        int x = 0;
        while (x + kBorderRun <= widths.left && !RunHasContent(row + x, reference))
            x += kBorderRun;
        for (; x < widths.left; ++x)
            if (!border(row[x]))
            {
                widths.left = x;
                break;
            }
        int end = width; // the words from `end` on are border
        while (end - kBorderRun >= width - widths.right && !RunHasContent(row + end - kBorderRun, reference))
            end -= kBorderRun;
        for (int x = end - 1; x >= width - widths.right; --x)
            if (!border(row[x]))
            {
                widths.right = width - 1 - x;
                break;
            }
    };
    // A few rows spread over the page first narrow both sides near their end, so the full pass
    // reads little more than the border itself.
    const int from = widths.first, to = height - widths.last;
    const int step = std::max(1, (to - from) / 64);
    for (int y = from; y < to; y += step)
        measureRow(y);
    // Rows are far apart in memory and each is read only at its ends, which the processor does
    // not foresee: the ends of a row some way ahead are asked for while this one is read.
    constexpr int kAhead = 8;
    auto prefetchRow = [&](int y) {
        const char* row = reinterpret_cast<const char*>(words + size_t(y) * rowWords);
        for (int x = 0; x < widths.left; x += 16)
            Prefetch(row + size_t(x) * 4);
        for (int x = width - widths.right; x < width; x += 16)
            Prefetch(row + size_t(x) * 4);
        Prefetch(row + size_t(width - 1) * 4);
    };
    for (int y = from; y < to; ++y)
    {
        if (y + kAhead < to)
            prefetchRow(y + kAhead);
        measureRow(y);
    }
    return widths;
}

// The border of a picture, of its first pixel's colour.
BorderWidths MeasureBorder(const uint32_t* words, int width, int height, size_t rowWords)
{
    if (const std::optional<BorderWidths> widths = MeasureBorderAgainst(words, width, height, rowWords, words[0] & 0xFFFFFF))
        return *widths;
    QVAssertFailed("false");
    return BorderWidths{height, 0, 0, 0};
}

// The part of `canvas` round the page at `page` whose border is `border`, with `margin` of it
// kept; where the canvas holds that margin, it shares the canvas's pixels.
std::optional<QVImage> CutAtBorder(const QImage& canvas, const QRect& page, const BorderWidths& border, double margin,
                                   const QVColor& background)
{
    const int inset = int(std::lround(margin));
    // The trimmed picture in the canvas: the content and the margin around it.
    const QRect kept(page.x() + border.left - inset, page.y() + border.first - inset,
                     page.width() - border.left - border.right + 2 * inset,
                     page.height() - border.first - border.last + 2 * inset);
    const QColor fill = background.Resolve();
    // Every pixel is opaque, so its premultiplied and straight words are the same. Where the
    // canvas holds the whole margin, the picture is that part of the canvas as it is, sharing its
    // pixels.
    if (fill.alpha() == 255 && canvas.rect().contains(kept))
    {
        auto* owner = new QImage(canvas);
        const QImage shared(owner->constBits() + qsizetype(kept.y()) * owner->bytesPerLine() + qsizetype(kept.x()) * 4,
                            kept.width(), kept.height(), owner->bytesPerLine(), QImage::Format_ARGB32,
                            [](void* held) { delete static_cast<QImage*>(held); }, owner);
        return QVImage::FromQImage(shared);
    }
    QImage trimmed(kept.size(), QImage::Format_ARGB32);
    if (trimmed.isNull())
        return std::nullopt;
    trimmed.fill(fill);
    // As the page drawn over the margin's colour: where it reaches into the margin, its own
    // border shows; rows are copied as they are.
    const int dx = kept.x(), dy = kept.y();
    const int fromX = std::max(0, page.left() - dx), toX = std::min(trimmed.width(), page.right() + 1 - dx);
    const int fromY = std::max(0, page.top() - dy), toY = std::min(trimmed.height(), page.bottom() + 1 - dy);
    for (int y = fromY; y < toY && fromX < toX; ++y)
        std::memcpy(trimmed.scanLine(y) + size_t(fromX) * 4, canvas.constScanLine(y + dy) + size_t(fromX + dx) * 4,
                    size_t(toX - fromX) * 4);
    return QVImage::FromQImage(trimmed);
}
} // namespace

std::optional<QVImage> qvr_trimBorderTo(const QVImage& image, double margin, const QVColor& background)
{
    const QSizeF points = image.PointSize();
    const int width = int(points.width()), height = int(points.height());
    if (width < 1 || height < 1)
        return image;
    QVBitmapImageContext context(uint64_t(width), uint64_t(height), AlphaInfo::kLittleEndian, ColorSpace::kGenericRGB);
    if (!context.GetContext())
        return std::nullopt;
    CopyOnto(context, image, QRectF(0, 0, width, height));
    // The context's first row is the picture's foot.
    const BorderWidths border = MeasureBorder(context.GetPixels(), width, height, size_t(width));
    const QSizeF size(width - border.left - border.right + 2 * margin, height - border.first - border.last + 2 * margin);
    const QColor fill = background.Resolve();
    return CanvasOfPointSize(size, [&](QPainter& painter) {
        painter.fillRect(QRectF(QPointF(0, 0), size), fill);
        image.Draw(painter, QRectF(QPointF(margin - border.left, margin - border.last), points),
                   QPainter::CompositionMode_SourceOver);
    });
}

std::optional<QVImage> qvr_trimBorderTo(const QImage& opaque, double margin, const QVColor& background)
{
    return qvr_trimBorderTo(opaque, opaque.rect(), margin, background);
}

std::optional<QVImage> qvr_trimBorderTo(const QImage& canvas, const QRect& page, double margin,
                                        const QVColor& background)
{
    if (canvas.isNull() || page.isEmpty() || !canvas.rect().contains(page))
        return std::nullopt;
    if (canvas.format() != QImage::Format_ARGB32_Premultiplied && canvas.format() != QImage::Format_ARGB32 &&
        canvas.format() != QImage::Format_RGB32)
        return qvr_trimBorderTo(canvas.convertToFormat(QImage::Format_ARGB32_Premultiplied), page, margin, background);
    const size_t rowWords = size_t(canvas.bytesPerLine()) / 4;
    const auto* words = reinterpret_cast<const uint32_t*>(canvas.constBits()) + size_t(page.y()) * rowWords +
                        size_t(page.x());
    // Here the first row is the picture's top.
    return CutAtBorder(canvas, page, MeasureBorder(words, page.width(), page.height(), rowWords), margin, background);
}

std::optional<QVImage> qvr_drawTrimmedTo(const QSize& pageSize, double margin, const QVColor& background,
                                         const std::function<void(QPainter&, const QRect&)>& draw, int bandRows)
{
    if (pageSize.isEmpty())
        return std::nullopt;
    const int inset = std::max(0, int(std::lround(margin)));
    const QRect page(QPoint(inset, inset), pageSize);
    QImage canvas(pageSize + QSize(2 * inset, 2 * inset), QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return std::nullopt;
    bandRows = std::max(1, bandRows);
    const size_t rowWords = size_t(canvas.bytesPerLine()) / 4;
    uint32_t* const words = reinterpret_cast<uint32_t*>(canvas.bits());
    const uint32_t ground = qPremultiply(background.Resolve().rgba());
    // The page's border so far, its rows counted from its top; `inkEnd` is the row after the last
    // one holding ink.
    std::optional<BorderWidths> border;
    uint32_t reference = 0;
    int inkEnd = 0;
    QPainter painter(&canvas);
    for (int top = 0; top < canvas.height(); top += bandRows)
    {
        const int rows = std::min(bandRows, canvas.height() - top);
        std::fill_n(words + size_t(top) * rowWords, size_t(rows) * rowWords, ground);
        const int from = std::max(top, page.top()), to = std::min(top + rows, page.bottom() + 1);
        if (from >= to)
            continue;
        const QRect band(0, from - inset, page.width(), to - from);
        painter.save();
        painter.translate(page.topLeft());
        painter.setClipRect(band);
        draw(painter, band);
        painter.restore();
        // Measured while the band's pixels are fresh, against the colour of the page's first pixel.
        const uint32_t* bandWords = words + size_t(from) * rowWords + size_t(page.x());
        if (from == page.top())
            reference = bandWords[0] & 0xFFFFFF;
        const std::optional<BorderWidths> widths = MeasureBorderAgainst(bandWords, page.width(), to - from, rowWords, reference);
        if (!widths)
            continue;
        if (!border)
            border = BorderWidths{band.top() + widths->first, 0, widths->left, widths->right};
        border->left = std::min(border->left, widths->left);
        border->right = std::min(border->right, widths->right);
        inkEnd = band.bottom() + 1 - widths->last;
    }
    painter.end();
    if (!border) // nothing but border: as the canvas's own trim reports it
        return qvr_trimBorderTo(canvas, page, margin, background);
    border->last = pageSize.height() - inkEnd;
    return CutAtBorder(canvas, page, *border, margin, background);
}

QVImage trimEdge(const QVImage& image, double edge)
{
    const QSizeF points = image.PointSize();
    if (!(2 * edge < double(long(points.width())) && 2 * edge < double(long(points.height()))))
        return image;
    const QSizeF size(points.width() - 2 * edge, points.height() - 2 * edge);
    const std::optional<QVImage> trimmed = CanvasOfPointSize(size, [&](QPainter& painter) {
        image.Draw(painter, QRectF(QPointF(-edge, -edge), points), QPainter::CompositionMode_SourceOver);
    });
    return trimmed ? *trimmed : image;
}

// ---- Colour and display ---------------------------------------------------------------------------

double hueOfImage(const QVImage& image)
{
    QVBitmapImageContext context(1, 1, AlphaInfo::kLittleEndian, ColorSpace::kGenericRGB);
    if (!context.GetContext())
        return 0;
    CopyOnto(context, image, QRectF(0, 0, 1, 1));
    const uint32_t word = context.GetPixels()[0];
    if (IsTransparent(word))
        return 0;
    const QColor colour = QColor::fromRgba(qUnpremultiply(word));
    const float hue = colour.hslHueF();
    return hue < 0 ? 0 : double(hue);
}

QVImage imageWithSwatch(const QVColor& colour)
{
    const QColor fill = colour.Resolve();
    return *CanvasOfPointSize(QSizeF(16, 16), [&](QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing);
        StrokeInset(painter, QRectF(0, 0, 16, 16), Qt::black);
        StrokeInset(painter, QRectF(1, 1, 14, 14), Qt::white);
        const QRectF r(2, 2, 12, 12);
        QPainterPath triangle;
        triangle.moveTo(r.x(), r.y());
        triangle.lineTo(r.x() + r.width(), r.y() + r.height());
        triangle.lineTo(r.x(), r.y() + r.height());
        triangle.closeSubpath();
        painter.fillPath(triangle, Qt::black);
        painter.fillRect(r, fill);
    });
}

QVImage imageForHTMLDisplay(const QVImage& image)
{
    const QSizeF points = image.PointSize();
    const double w = points.width(), h = points.height();
    float scale = h > 40 ? float(40.0 / h) : 1.0f;
    if (scale * w > 400)
        scale = float(400.0 / w);
    const QSizeF size(double(RoundedF(scale * w) + 2), double(RoundedF(scale * h) + 2));
    const std::optional<QVImage> framed = CanvasOfPointSize(size, [&](QPainter& painter) {
        const QRectF whole(QPointF(0, 0), size);
        painter.fillRect(whole, Qt::white);
        painter.setRenderHint(QPainter::Antialiasing);
        StrokeInset(painter, whole, Qt::black);
        image.Draw(painter, whole.adjusted(2, 2, -2, -2), QPainter::CompositionMode_SourceOver);
    });
    return framed ? *framed : image;
}

} // namespace qvr
