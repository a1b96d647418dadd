#include "Utility/Images/QVImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include <QBuffer>
#include <QImageReader>

#include <opencv2/core.hpp>

#include "Utility/Images/ImageProcessing.h"
#include "Utility/Images/QVBitmapImageContext.h"
#include "Utility/Images/QVImageCodecs.h"
#include "XCAF/XErrorHandler.h"

// QImage::Format_ARGB32 holds 0xAARRGGBB words, which are the bytes B, G, R, A only on a
// little-endian machine; the pixel matrix relies on that.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "QVImage wraps BGRA bytes as QImage::Format_ARGB32");

namespace
{

// Enough for every icon file; a damaged TIFF may claim thousands of directories.
constexpr int kMostRepresentations = 64;

QSizeF DotsPerInch(const QVImage::Representation& representation)
{
    const QSizeF points = representation.pointSize;
    if (points.width() <= 0 || points.height() <= 0)
        return QSizeF(72, 72);
    return QSizeF(representation.pixels.width() / points.width() * 72.0,
                  representation.pixels.height() / points.height() * 72.0);
}

QByteArray EncodeLZWTIFF(const std::vector<QVImage::Representation>& representations)
{
    std::vector<QVImageCodecs::TIFFPage> pages;
    pages.reserve(representations.size());
    for (const QVImage::Representation& representation : representations)
        pages.push_back({representation.pixels, DotsPerInch(representation)});
    return QVImageCodecs::WriteTIFF(pages, true);
}

// Several images only from the formats that hold one picture at several sizes; the frames of an
// animation are not representations.
bool HoldsRepresentations(const QByteArray& format)
{
    return format == "tiff" || format == "tif" || format == "icns" || format == "ico";
}

// PNG, the commonest image here, is read by Qt itself. Named up front, its reader is found
// without asking every image plugin whether it knows the bytes, which loads each of them (and
// the libraries behind them) into the process for good.
QByteArray BuiltInFormat(const QByteArray& data)
{
    static const QByteArray kPNGSignature("\x89PNG\r\n\x1a\n", 8);
    return data.startsWith(kPNGSignature) ? QByteArrayLiteral("png") : QByteArray();
}

std::vector<QVImage::Representation> DecodeRepresentations(const QByteArray& data, const QByteArray& format)
{
    std::vector<QVImage::Representation> representations;
    QByteArray bytes = data; // shares, never copies: the buffer only reads
    int count = 1;
    for (int index = 0; index < count && index < kMostRepresentations; ++index)
    {
        // A reader for each image: Qt's TIFF reader does not move on to the next directory
        // once it has read one.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, format);
        reader.setAutoDetectImageFormat(format.isEmpty());
        reader.setAutoTransform(false);
        if (index == 0 && HoldsRepresentations(reader.format()))
            count = std::max(1, reader.imageCount());
        if (index > 0 && !reader.jumpToImage(index))
            break;
        QImage image = reader.read();
        if (image.isNull())
            break;
        if (image.format() != QImage::Format_ARGB32)
            image.convertTo(QImage::Format_ARGB32);
        if (image.isNull())
            break;
        QSizeF points(image.width(), image.height());
        if (const std::optional<QSizeF> dpi = QVImageCodecs::DeclaredResolution(data, index))
            points = QSizeF(image.width() * 72.0 / dpi->width(), image.height() * 72.0 / dpi->height());
        representations.push_back({std::move(image), points});
    }
    return representations;
}

std::vector<QVImage::Representation> DecodeRepresentations(const QByteArray& data)
{
    const QByteArray format = BuiltInFormat(data);
    if (!format.isEmpty())
        if (std::vector<QVImage::Representation> representations = DecodeRepresentations(data, format);
            !representations.empty())
            return representations;
    return DecodeRepresentations(data, QByteArray());
}

size_t WidestIndex(const std::vector<QVImage::Representation>& representations)
{
    size_t widest = 0;
    for (size_t i = 1; i < representations.size(); ++i)
        if (representations[i].pixels.width() > representations[widest].pixels.width())
            widest = i;
    return widest;
}

// The representation that suits `pixels` of destination: the narrowest at least as large, else
// the widest.
size_t IndexForPixels(const std::vector<QVImage::Representation>& representations, QSizeF pixels)
{
    std::optional<size_t> best;
    for (size_t i = 0; i < representations.size(); ++i)
    {
        const QImage& candidate = representations[i].pixels;
        if (candidate.width() >= pixels.width() && candidate.height() >= pixels.height()
            && (!best || candidate.width() < representations[*best].pixels.width()))
            best = i;
    }
    return best ? *best : WidestIndex(representations);
}

// Shrinking averages premultiplied pixels over each target pixel's area (OpenCV's area resize is
// about twice as fast as Qt's smooth scale on large captures); enlarging is left to Qt.
QImage Resized(const QImage& source, QSize wanted)
{
    if (wanted.width() > source.width() || wanted.height() > source.height())
        return source.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Opaque pixels are their own premultiplied form: captures need no converted copy.
    bool opaque = true;
    const int width = source.width(), height = source.height();
    for (int y = 0; y < height && opaque; ++y)
    {
        const auto* row = reinterpret_cast<const uint32_t*>(source.constScanLine(y));
        uint32_t all = 0xFF000000u;
        for (int x = 0; x < width; ++x)
            all &= row[x];
        opaque = (all & 0xFF000000u) == 0xFF000000u;
    }
    const QImage premultiplied = opaque || source.format() == QImage::Format_ARGB32_Premultiplied
                                     ? source
                                     : source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage shrunk(wanted, QImage::Format_ARGB32_Premultiplied);
    if (premultiplied.isNull() || shrunk.isNull())
        return QImage();
    const cv::Mat from(premultiplied.height(), premultiplied.width(), CV_8UC4, const_cast<uchar*>(premultiplied.constBits()),
                       size_t(premultiplied.bytesPerLine()));
    cv::Mat to(shrunk.height(), shrunk.width(), CV_8UC4, shrunk.bits(), size_t(shrunk.bytesPerLine()));
    const ImageProcessing* processing = ImageProcessing::Get();
    if (!processing)
        return QImage();
    processing->resize(from, to, to.size(), 0, 0, cv::INTER_AREA);
    return shrunk;
}

QImage RenderDrawn(const QVImage::DrawingHandler& handler, QSizeF points)
{
    const int width = std::max(1, int(std::lround(points.width()))), height = std::max(1, int(std::lround(points.height())));
    QVBitmapImageContext context(uint64_t(width), uint64_t(height), QVBitmapImageContext::AlphaInfo::kLittleEndian,
                                 QVBitmapImageContext::ColorSpace::kGenericRGB);
    QPainter* painter = context.GetContext();
    if (!painter)
        return QImage();
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->fillRect(QRectF(0, 0, width, height), Qt::transparent);
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    if (points.width() > 0 && points.height() > 0)
        painter->scale(width / points.width(), height / points.height());
    painter->save();
    handler(*painter, QRectF(QPointF(0, 0), points));
    painter->restore();
    return context.MakeImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace


struct QVImage::Storage
{
    std::once_flag decoded;
    std::once_flag encoded;
    QByteArray data;
    std::vector<Representation> representations;
    std::optional<QSizeF> pointSize; // else the first representation's, once decoded
    bool pointSizeGiven = false;     // pointSize was set when made, so reading it needs no decoding
    size_t widest = 0;
    cv::Mat pixels; // a view of the widest representation
    bool isTemplate = false;
    QString name;
    DrawingHandler handler;
    bool loaded = false; // data is what the image was made from
    // The last size a representation was drawn at, shrunk or grown: an icon in a list row draws
    // at the same size on every paint.
    std::mutex resizedLock;
    size_t resizedFrom = 0;
    QImage resized;
};

QVImage::QVImage(std::shared_ptr<Storage> storage) : mStorage(std::move(storage)) {}

QVImage::Storage& QVImage::Decoded() const
{
    Storage& s = *mStorage;
    std::call_once(s.decoded, [&s] {
        if (s.handler)
        {
            QImage snapshot = RenderDrawn(s.handler, s.pointSize.value_or(QSizeF()));
            if (!snapshot.isNull())
                s.representations.push_back({std::move(snapshot), s.pointSize.value_or(QSizeF())});
        }
        else if (s.representations.empty())
            s.representations = DecodeRepresentations(s.data);
        if (!s.pointSize)
            s.pointSize = s.representations.empty() ? QSizeF(0, 0) : s.representations.front().pointSize;
        if (s.representations.empty())
            return;
        s.widest = WidestIndex(s.representations);
        const QImage& widest = s.representations[s.widest].pixels;
        s.pixels = cv::Mat(widest.height(), widest.width(), CV_8UC4, const_cast<uchar*>(widest.constBits()),
                           size_t(widest.bytesPerLine()));
    });
    return s;
}

std::optional<QVImage> QVImage::FromEncodedData(const QByteArray& data)
{
    if (data.isEmpty())
        return std::nullopt;
    auto storage = std::make_shared<Storage>();
    storage->data = data;
    storage->loaded = true;
    std::call_once(storage->encoded, [] {});
    return QVImage(std::move(storage));
}

std::optional<QVImage> QVImage::FromBGRA(int width, int height, const QByteArray& bgra)
{
    if (width <= 0 || height <= 0 || bgra.size() != qsizetype(width) * height * 4)
        return std::nullopt;
    return FromPixels(cv::Mat(height, width, CV_8UC4, const_cast<char*>(bgra.constData())));
}

std::optional<QVImage> QVImage::FromPixels(const cv::Mat& pixels)
{
    if (pixels.empty() || pixels.dims != 2 || (pixels.type() != CV_8UC3 && pixels.type() != CV_8UC4))
        return std::nullopt;
    QImage image(pixels.cols, pixels.rows, QImage::Format_ARGB32);
    if (image.isNull())
        return std::nullopt;
    cv::Mat target(image.height(), image.width(), CV_8UC4, image.bits(), size_t(image.bytesPerLine()));
    if (pixels.type() == CV_8UC3)
    {
        const ImageProcessing* processing = ImageProcessing::Get();
        if (!processing)
            return std::nullopt;
        processing->cvtColor(pixels, target, cv::COLOR_BGR2BGRA, 0);
    }
    else
        pixels.copyTo(target);
    return FromQImage(image);
}

std::optional<QVImage> QVImage::FromQImage(const QImage& image, std::optional<QSizeF> pointSize)
{
    if (image.isNull())
        return std::nullopt;
    QImage straight = image.format() == QImage::Format_ARGB32 ? image : image.convertToFormat(QImage::Format_ARGB32);
    const QSizeF points = pointSize.value_or(QSizeF(straight.size()));
    return FromRepresentations({{std::move(straight), points}}, points);
}

std::optional<QVImage> QVImage::FromRepresentations(std::vector<Representation> representations, QSizeF pointSize)
{
    if (representations.empty())
        return std::nullopt;
    for (Representation& representation : representations)
    {
        if (representation.pixels.isNull())
            return std::nullopt;
        if (representation.pixels.format() != QImage::Format_ARGB32)
            representation.pixels.convertTo(QImage::Format_ARGB32);
    }
    auto storage = std::make_shared<Storage>();
    storage->representations = std::move(representations);
    storage->pointSize = pointSize;
    storage->pointSizeGiven = true;
    return QVImage(std::move(storage));
}

QVImage QVImage::Drawn(QSizeF pointSize, DrawingHandler handler)
{
    auto storage = std::make_shared<Storage>();
    storage->pointSize = pointSize;
    storage->pointSizeGiven = true;
    storage->handler = std::move(handler);
    return QVImage(std::move(storage));
}

QByteArray QVImage::EncodedData() const
{
    Storage& s = *mStorage;
    // Loaded images never decode to be saved: their own bytes are the answer.
    std::call_once(s.encoded, [this, &s] { s.data = EncodeLZWTIFF(Decoded().representations); });
    return s.data;
}

const cv::Mat& QVImage::Pixels() const
{
    return Decoded().pixels;
}

bool QVImage::HasPixels() const
{
    return !Pixels().empty();
}

QSize QVImage::PixelSize() const
{
    const cv::Mat& pixels = Pixels();
    return QSize(pixels.cols, pixels.rows);
}

double QVImage::Scale() const
{
    const Storage& s = Decoded();
    if (s.representations.empty() || s.representations[s.widest].pointSize.width() <= 0)
        return 1.0;
    return s.representations[s.widest].pixels.width() / s.representations[s.widest].pointSize.width();
}

uint32_t QVImage::PixelAt(int x, int y) const
{
    const Storage& s = Decoded();
    if (s.representations.empty())
        return 0;
    const QImage& pixels = s.representations[s.widest].pixels;
    if (x < 0 || y < 0 || x >= pixels.width() || y >= pixels.height())
        return 0;
    return reinterpret_cast<const uint32_t*>(pixels.constScanLine(y))[x];
}

QSizeF QVImage::PointSize() const
{
    if (mStorage->pointSizeGiven)
        return *mStorage->pointSize;
    return *Decoded().pointSize;
}

const std::vector<QVImage::Representation>& QVImage::Representations() const
{
    return Decoded().representations;
}

bool QVImage::IsTemplate() const
{
    return mStorage->isTemplate;
}

const QString& QVImage::Name() const
{
    return mStorage->name;
}

bool QVImage::IsLoaded() const
{
    return mStorage->loaded;
}

bool QVImage::IsDrawn() const
{
    return bool(mStorage->handler);
}

QVImage QVImage::WithPointSize(QSizeF pointSize) const
{
    // A drawing is drawn again by the copy when it is first needed: drawing it here would only
    // be thrown away.
    const Storage& s = mStorage->handler ? *mStorage : Decoded();
    auto copy = std::make_shared<Storage>();
    copy->pointSize = pointSize;
    copy->pointSizeGiven = true;
    copy->isTemplate = s.isTemplate;
    copy->name = s.name;
    copy->handler = s.handler;
    if (!s.handler)
        copy->representations = s.representations;
    // Loaded bytes still say everything about an image of the same size; neither the template
    // flag nor the name is part of them.
    if (s.loaded && pointSize == *s.pointSize)
    {
        copy->data = s.data;
        copy->loaded = true;
        std::call_once(copy->encoded, [] {});
    }
    return QVImage(std::move(copy));
}

QVImage QVImage::WithTemplate(bool isTemplate) const
{
    QVImage copy = WithPointSize(PointSize());
    copy.mStorage->isTemplate = isTemplate;
    return copy;
}

QVImage QVImage::WithName(const QString& name) const
{
    QVImage copy = WithPointSize(PointSize());
    copy.mStorage->name = name;
    return copy;
}

void QVImage::Draw(QPainter& painter, const QRectF& rect, QPainter::CompositionMode mode, double opacity) const
{
    if (rect.isEmpty())
        return;
    painter.save();
    painter.setCompositionMode(mode);
    painter.setOpacity(opacity);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (mStorage->handler)
    {
        mStorage->handler(painter, rect);
        painter.restore();
        return;
    }
    const Storage& s = Decoded();
    if (s.representations.empty())
    {
        painter.restore();
        return;
    }
    // Upright in unflipped coordinates: the rectangle's top edge is its larger y.
    painter.translate(rect.left(), rect.bottom());
    painter.scale(1, -1);
    const QRectF target(0, 0, rect.width(), rect.height());
    const QTransform device = painter.deviceTransform();
    const QRectF devicePixels = device.mapRect(target);
    const size_t index = IndexForPixels(s.representations, devicePixels.size());
    const QImage& source = s.representations[index].pixels;
    const QSize wanted(std::max(1, int(std::lround(devicePixels.width()))), std::max(1, int(std::lround(devicePixels.height()))));
    // Qt's smooth transform samples bilinearly; a plain change of size is averaged over the
    // source's pixels instead, which keeps shrunk images free of aliasing.
    if (device.type() <= QTransform::TxScale && wanted != source.size())
    {
        QImage picture;
        {
            std::lock_guard<std::mutex> held(mStorage->resizedLock);
            if (mStorage->resizedFrom == index && mStorage->resized.size() == wanted)
                picture = mStorage->resized;
        }
        if (picture.isNull())
        {
            picture = Resized(source, wanted);
            std::lock_guard<std::mutex> held(mStorage->resizedLock);
            mStorage->resizedFrom = index;
            mStorage->resized = picture;
        }
        painter.drawImage(target, picture);
    }
    else
        painter.drawImage(target, source);
    painter.restore();
}

int QVImage::CompareData(const QVImage& other) const
{
    const QByteArray a = EncodedData(), b = other.EncodedData();
    const int c = std::memcmp(a.constData(), b.constData(), size_t(std::min(a.size(), b.size())));
    if (c != 0)
        return c < 0 ? -1 : 1;
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}
