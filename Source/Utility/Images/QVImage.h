// An image as actions and macro files hold it: an immutable shared value that keeps the encoded
// bytes it was made from, so that saving and comparing give those bytes back exactly, and
// decodes them only when pixels are asked for. Images made at run time are encoded once, as
// LZW-compressed TIFF, when first saved.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QSize>

namespace cv
{
class Mat;
}

class QVImage
{
public:
    // Any format Qt's image readers take (with the image-formats plugins: TIFF, WebP, ICNS and
    // more); nullopt for empty data. Undecodable data is kept (it still round-trips) and shows as
    // an image without pixels.
    static std::optional<QVImage> FromEncodedData(const QByteArray& data);
    // Rows of 8-bit BGRA pixels without padding; nullopt when the sizes disagree.
    static std::optional<QVImage> FromBGRA(int width, int height, const QByteArray& bgra);
    // A copy of 8-bit BGR (made opaque) or BGRA pixels; nullopt for an empty matrix or another kind.
    static std::optional<QVImage> FromPixels(const cv::Mat& pixels);

    // The bytes to save: the data it was made from, else its TIFF encoding.
    QByteArray EncodedData() const;
    // 8-bit BGRA; an empty matrix when the data cannot be decoded.
    const cv::Mat& Pixels() const;
    bool HasPixels() const;
    QSize PixelSize() const;
    double Scale() const { return 1.0; }
    // 0xAARRGGBB of one pixel; 0 outside the image or without pixels.
    uint32_t PixelAt(int x, int y) const;

    // Byte-wise comparison of the encoded data, -1, 0 or 1.
    int CompareData(const QVImage& other) const;

private:
    struct Storage;
    explicit QVImage(std::shared_ptr<Storage> storage);
    std::shared_ptr<Storage> mStorage;
};
