// The image work that clipboards, icons, image actions, menus and palettes share: points against
// pixels and resolution, exact-pixel rendering, tinting of template images, icon images of 16, 32
// and 64 pixels, compressed TIFF and other encodings, the stored form in a property-list
// dictionary, rotation, flips, joining, trimming, the average hue, swatches and thumbnails.
//
// Every operation leaves its image unchanged and answers a new one (nullopt for nil), except the
// three resolution setters, which replace the image they are given with a copy of a new point
// size. Drawing blocks and rectangles are in unflipped coordinates (origin bottom left, y up).
// Nothing is shared between calls, so any thread may use them (the clipboard's cached images are
// shrunk on a background queue).
#pragma once

#include <functional>
#include <optional>

#include <QByteArray>
#include <QSizeF>
#include <QVariantMap>

#include "Utility/Colors/QVColor.h"
#include "Utility/Images/QVImage.h"

namespace qvr
{

// The kinds of file an image can be encoded as, by their stored numbers.
enum class BitmapFileType
{
    TIFF = 0,
    BMP = 1,
    GIF = 2,
    JPEG = 3,
    PNG = 4,
    JPEG2000 = 5,
};

inline constexpr const char* kImageDictionaryKey = "Image";

// Points, pixels and resolution.
QSizeF pixelSize(const QVImage& image);
QSizeF sizeForPixelSize(const QVImage& image);
QSizeF workingSize(const QVImage& image);
QSizeF qvr_DPI(const QVImage& image);
void qvr_setImageDPIFromSourceSize(QVImage& image, QSizeF sourcePoints, QSizeF sourcePixels, QSizeF newPixels);
void qvr_setImageDPIFromSourceSize(QVImage& image, QSizeF sourcePoints, QSizeF sourcePixels);
void qvr_setImageDPIFromSource(QVImage& image, const QVImage& source);
QVImage imageForSize(const QVImage& image, QSizeF pixels);

// Rendering. The block draws in pixels; the result is one pixel a point.
using DrawBlock = std::function<void(QPainter& painter)>;
std::optional<QVImage> imageWithPixelSize(QSizeF pixels, const DrawBlock& draw);
std::optional<QVImage> imageWithPixelSize(const QVImage& image, QSizeF pixels);
std::optional<QVImage> imageWithSize(const QVImage& image, QSizeF points, const std::optional<QVColor>& tint);
std::optional<QVImage> imageWithSize(const QVImage& image, QSizeF points);
QVImage qvr_tintedImage(const QVImage& image, const QVColor& colour);
QVImage qvr_greyTemplateTintedImage(const QVImage& image);
std::optional<QVImage> qvr_greyTemplateImageWithSize(const QVImage& image, QSizeF points);
std::optional<QVImage> qvr_templateImageWithSize(const QVImage& image, QSizeF points);
// The image of a graphics image (one representation, one pixel a point); a null one is reported.
std::optional<QVImage> imageWithCGImage(const QImage& graphicsImage);
// Format_ARGB32_Premultiplied at the truncated point size; a null image when that is empty.
QImage copyAsImageRef(const QVImage& image);

// Icons.
QVImage::Representation privateRepresentationForIconSize(const QVImage& image, int pixels);
QVImage iconImageFor163264(const QVImage& image);

// Encodings and stored form.
QByteArray qvr_compressedTIFFRepresentation(const QVImage& image);
std::optional<QByteArray> qvr_compressedTIFFRepresentationWithDPI(const QVImage& image);
std::optional<QByteArray> dataRepresentationOfType(const QVImage& image, BitmapFileType type);
void saveToDictionary(const QVImage& image, QVariantMap& dictionary, const QString& key);
void saveToDictionary(const QVImage& image, QVariantMap& dictionary);
std::optional<QVImage> imageFromDictionary(const QVariantMap& dictionary, const QString& key);
std::optional<QVImage> imageFromDictionary(const QVariantMap& dictionary);

// Transforms; degrees turn counter-clockwise.
std::optional<QVImage> imageRotatedByDegrees(const QVImage& image, double degrees);
std::optional<QVImage> imageFlippedHorizontally(const QVImage& image, bool horizontally);
std::optional<QVImage> imageFlippedHorizontally(const QVImage& image);
std::optional<QVImage> imageFlippedVertically(const QVImage& image);
// Vertically the image is on top of `other`, else on its left.
std::optional<QVImage> qvr_appendImage(const QVImage& image, const QVImage& other, bool vertical);

// Trimming.
std::optional<QVImage> trimImage(const QVImage& image);
std::optional<QVImage> qvr_trimBorderTo(const QVImage& image, double margin, const QVColor& background);
// The same for a picture drawn opaque at one pixel a point (a rendered page): measured and cut
// from its own pixels, without drawing it again.
std::optional<QVImage> qvr_trimBorderTo(const QImage& opaque, double margin, const QVColor& background);
// The same for a page drawn opaque at `page` inside a larger canvas whose pixels around it are the
// margin's colour: where the canvas holds the whole margin, the trimmed picture shares its pixels.
std::optional<QVImage> qvr_trimBorderTo(const QImage& canvas, const QRect& page, double margin,
                                        const QVColor& background);
// A page of `pageSize` drawn opaque by `draw` over `background` and trimmed to `margin` as above.
// It is drawn and measured in bands of `bandRows` rows, each measured while its pixels are still
// fresh in the processor's caches: `draw` gets a painter whose origin is the page's top left,
// clipped to the band, and the band in page coordinates.
std::optional<QVImage> qvr_drawTrimmedTo(const QSize& pageSize, double margin, const QVColor& background,
                                         const std::function<void(QPainter&, const QRect&)>& draw,
                                         int bandRows = 512);
QVImage trimEdge(const QVImage& image, double edge);

// Colour and display.
double hueOfImage(const QVImage& image);
QVImage imageWithSwatch(const QVColor& colour);
QVImage imageForHTMLDisplay(const QVImage& image);

} // namespace qvr
