#include "Utility/Images/QVImage.h"

#include <cstring>
#include <mutex>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "XCAF/XErrorHandler.h"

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
    auto storage = std::make_shared<Storage>();
    storage->pixels = cv::Mat(height, width, CV_8UC4, const_cast<char*>(bgra.constData())).clone();
    std::call_once(storage->decoded, [] {});
    return QVImage(std::move(storage));
}

QByteArray QVImage::EncodedData() const
{
    Storage& s = *mStorage;
    std::call_once(s.encoded, [&s] {
        std::vector<uchar> bytes;
        const std::vector<int> options = {cv::IMWRITE_TIFF_COMPRESSION, 5 /* LZW */};
        try
        {
            if (cv::imencode(".tiff", s.pixels, bytes, options))
                s.data = QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
        }
        catch (const cv::Exception& e)
        {
            QVLog("always", "QVImage failed to encode TIFF: %s", e.what());
        }
    });
    return s.data;
}

const cv::Mat& QVImage::Pixels() const
{
    Storage& s = *mStorage;
    std::call_once(s.decoded, [&s] {
        try
        {
            const cv::Mat raw(1, int(s.data.size()), CV_8UC1, const_cast<char*>(s.data.constData()));
            const cv::Mat image = cv::imdecode(raw, cv::IMREAD_UNCHANGED);
            if (image.empty() || image.depth() != CV_8U)
                return;
            switch (image.channels())
            {
            case 1: cv::cvtColor(image, s.pixels, cv::COLOR_GRAY2BGRA); break;
            case 3: cv::cvtColor(image, s.pixels, cv::COLOR_BGR2BGRA); break;
            case 4: s.pixels = image; break;
            default: break;
            }
        }
        catch (const cv::Exception& e)
        {
            QVLog("always", "QVImage failed to decode: %s", e.what());
        }
    });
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
