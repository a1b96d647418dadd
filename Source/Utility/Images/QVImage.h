// An image as actions, icons, clipboards and macro files hold it: an immutable shared value that
// keeps the encoded bytes it was made from, so that saving and comparing give those bytes back
// exactly, and decodes them only when pixels are asked for. Images made at run time are encoded
// once, as LZW-compressed TIFF, when first saved.
//
// Beside its pixels an image has a size in points (one point is 1/72 inch): a file's declared
// resolution gives it, 72 dots per inch where none is declared. It may hold several bitmap
// representations of the same picture (every directory of a TIFF; the 16, 32 and 64 pixel icon
// images), each with its own point size; the drawing code picks the one that suits the
// destination's resolution. A drawn image holds no pixels but a function run at every draw, at
// the destination's resolution, which is how an image can follow the appearance at the moment
// it is drawn. A template image is one whose alpha alone is meant (it is tinted before use).
//
// Drawing works in unflipped coordinates (origin bottom left, y upwards), the coordinates of the
// bitmap context's painter: Draw puts the image upright into a rectangle given in them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QtGui/QImage>
#include <QtGui/QPainter>

namespace cv
{
class Mat;
}

class QVImage
{
public:
    struct Representation
    {
        QImage pixels; // Format_ARGB32: straight (not premultiplied) 0xAARRGGBB words
        QSizeF pointSize;
    };
    // Draws the picture into `rect` (points, unflipped coordinates) with the painter's current
    // composition mode and opacity.
    using DrawingHandler = std::function<void(QPainter& painter, const QRectF& rect)>;

    // Any format Qt's image readers take (with the image-formats plugins: TIFF, WebP, ICNS and
    // more); nullopt for empty data. Undecodable data is kept (it still round-trips) and shows as
    // an image without pixels.
    static std::optional<QVImage> FromEncodedData(const QByteArray& data);
    // Rows of 8-bit BGRA pixels without padding; nullopt when the sizes disagree.
    static std::optional<QVImage> FromBGRA(int width, int height, const QByteArray& bgra);
    // A copy of 8-bit BGR (made opaque) or BGRA pixels; nullopt for an empty matrix or another kind.
    static std::optional<QVImage> FromPixels(const cv::Mat& pixels);
    // A copy of any QImage (premultiplied ones are straightened); its point size defaults to its
    // pixel size. nullopt for a null image.
    static std::optional<QVImage> FromQImage(const QImage& image, std::optional<QSizeF> pointSize = std::nullopt);
    // Representations in the order given (none null); nullopt for none.
    static std::optional<QVImage> FromRepresentations(std::vector<Representation> representations, QSizeF pointSize);
    static QVImage Drawn(QSizeF pointSize, DrawingHandler handler);

    // The bytes to save: the data it was made from, else its TIFF encoding.
    QByteArray EncodedData() const;
    // The widest representation as 8-bit BGRA (a drawn image: drawn once at its point size); an
    // empty matrix when the data cannot be decoded.
    const cv::Mat& Pixels() const;
    bool HasPixels() const;
    // Pixels of the widest representation (the first of equal widths); (0, 0) without any.
    QSize PixelSize() const;
    // Pixels a point, horizontally.
    double Scale() const;
    // 0xAARRGGBB of one pixel of the widest representation; 0 outside it or without pixels.
    uint32_t PixelAt(int x, int y) const;

    QSizeF PointSize() const;
    // Empty for a drawn image or undecodable data.
    const std::vector<Representation>& Representations() const;
    bool IsTemplate() const;
    const QString& Name() const;
    bool IsDrawn() const;
    // Made from encoded data (a file, a macro file's bytes): saving gives those bytes back.
    bool IsLoaded() const;

    // Copies that differ in one property. A new point size re-encodes when saved; the others keep
    // the saved bytes.
    QVImage WithPointSize(QSizeF pointSize) const;
    QVImage WithTemplate(bool isTemplate) const;
    QVImage WithName(const QString& name) const;

    // Draws the image upright into `rect` (unflipped coordinates) with `mode` and `opacity`,
    // smoothly scaled from the representation that suits the destination's pixels. The
    // painter's state is as it was afterwards.
    void Draw(QPainter& painter, const QRectF& rect, QPainter::CompositionMode mode, double opacity = 1.0) const;

    // Byte-wise comparison of the encoded data, -1, 0 or 1.
    int CompareData(const QVImage& other) const;
    // The same shared value (not merely equal pixels).
    bool IsSameObject(const QVImage& other) const { return mStorage == other.mStorage; }

private:
    struct Storage;
    explicit QVImage(std::shared_ptr<Storage> storage);
    Storage& Decoded() const;
    std::shared_ptr<Storage> mStorage;
};
