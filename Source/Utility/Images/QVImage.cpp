#include "Utility/Images/QVImage.h"

#include <cstring>
#include <mutex>

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QtEndian>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "XCAF/XErrorHandler.h"

// QImage::Format_ARGB32 holds 0xAARRGGBB words, which are the bytes B, G, R, A only on a
// little-endian machine; the pixel matrix and the TIFF bytes rely on that.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "QVImage wraps BGRA bytes as QImage::Format_ARGB32");

namespace
{

// Readers assume 72 dots per inch where a TIFF says nothing, which is one pixel per point
// (scale 1); Qt always writes a resolution, so it is given that one.
constexpr int kDotsPerMeterAt72DPI = 2835;

constexpr uint16_t kExtraSamplesTag = 338;
constexpr uint16_t kShortType = 3;

// Qt labels the fourth sample as unassociated alpha, and then reads it back premultiplied,
// which loses the colour of nearly transparent pixels. Labelled unspecified, as the files this
// class wrote before were read, the four samples come back exactly as they were stored.
bool MarkExtraSampleUnspecified(QByteArray& tiff)
{
    if (!tiff.startsWith(QByteArray("II*\0", 4)) || tiff.size() < 8)
        return false;
    auto* bytes = reinterpret_cast<uchar*>(tiff.data());
    const quint32 directory = qFromLittleEndian<quint32>(bytes + 4);
    if (directory > quint32(tiff.size()) - 2)
        return false;
    const quint16 count = qFromLittleEndian<quint16>(bytes + directory);
    for (quint32 i = 0; i < count; ++i)
    {
        const quint32 entry = directory + 2 + i * 12;
        if (entry + 12 > quint32(tiff.size()))
            return false;
        if (qFromLittleEndian<quint16>(bytes + entry) != kExtraSamplesTag)
            continue;
        if (qFromLittleEndian<quint16>(bytes + entry + 2) != kShortType || qFromLittleEndian<quint32>(bytes + entry + 4) != 1)
            return false;
        qToLittleEndian<quint16>(0, bytes + entry + 8);
        return true;
    }
    return false;
}

QByteArray EncodeLZWTIFF(const cv::Mat& bgra)
{
    QImage image(static_cast<const uchar*>(bgra.data), bgra.cols, bgra.rows, qsizetype(bgra.step), QImage::Format_ARGB32);
    image.setDotsPerMeterX(kDotsPerMeterAt72DPI);
    image.setDotsPerMeterY(kDotsPerMeterAt72DPI);
    QByteArray tiff;
    QBuffer buffer(&tiff);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "tiff");
    writer.setCompression(1); // LZW
    if (!writer.write(image))
    {
        QVLog("always", "QVImage failed to encode TIFF: %@", writer.errorString());
        return QByteArray();
    }
    if (!MarkExtraSampleUnspecified(tiff))
        QVLog("always", "QVImage could not mark the TIFF's fourth sample as unspecified");
    return tiff;
}

cv::Mat DecodeBGRA(const QByteArray& data)
{
    QByteArray bytes = data; // shares, never copies: the buffer only reads
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QImage image = reader.read();
    if (image.isNull())
        return cv::Mat();
    if (image.format() != QImage::Format_ARGB32)
        image.convertTo(QImage::Format_ARGB32);
    if (image.isNull())
        return cv::Mat();
    // The matrix owns its pixels: the image's buffer goes away with it.
    return cv::Mat(image.height(), image.width(), CV_8UC4, image.bits(), size_t(image.bytesPerLine())).clone();
}

} // namespace

struct QVImage::Storage
{
    std::once_flag decoded;
    std::once_flag encoded;
    QByteArray data;
    cv::Mat pixels;
};

QVImage::QVImage(std::shared_ptr<Storage> storage) : mStorage(std::move(storage)) {}

std::optional<QVImage> QVImage::FromEncodedData(const QByteArray& data)
{
    if (data.isEmpty())
        return std::nullopt;
    auto storage = std::make_shared<Storage>();
    storage->data = data;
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
    auto storage = std::make_shared<Storage>();
    if (pixels.type() == CV_8UC3)
        cv::cvtColor(pixels, storage->pixels, cv::COLOR_BGR2BGRA);
    else
        storage->pixels = pixels.clone();
    std::call_once(storage->decoded, [] {});
    return QVImage(std::move(storage));
}

QByteArray QVImage::EncodedData() const
{
    Storage& s = *mStorage;
    std::call_once(s.encoded, [&s] { s.data = EncodeLZWTIFF(s.pixels); });
    return s.data;
}

const cv::Mat& QVImage::Pixels() const
{
    Storage& s = *mStorage;
    std::call_once(s.decoded, [&s] { s.pixels = DecodeBGRA(s.data); });
    return s.pixels;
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

uint32_t QVImage::PixelAt(int x, int y) const
{
    const cv::Mat& pixels = Pixels();
    if (x < 0 || y < 0 || x >= pixels.cols || y >= pixels.rows)
        return 0;
    const cv::Vec4b p = pixels.at<cv::Vec4b>(y, x);
    return (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | uint32_t(p[0]);
}

int QVImage::CompareData(const QVImage& other) const
{
    const QByteArray a = EncodedData(), b = other.EncodedData();
    const int c = std::memcmp(a.constData(), b.constData(), size_t(std::min(a.size(), b.size())));
    if (c != 0)
        return c < 0 ? -1 : 1;
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}
