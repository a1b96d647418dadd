// What Qt's image readers and writers leave out: TIFF files of several images with their own
// resolutions (Qt writes one image a file and hides whether a file declared a resolution at
// all), GIF writing (neither Qt nor OpenCV writes GIF), and the resolution a PNG or JPEG
// declares. Used by the image value and the image utilities; nothing else includes it.
#pragma once

#include <optional>
#include <vector>

#include <QByteArray>
#include <QSizeF>
#include <QtGui/QImage>

namespace QVImageCodecs
{

struct TIFFPage
{
    QImage pixels; // any 32-bit format; written as four 8-bit samples, alpha as stored
    QSizeF dotsPerInch;
};

// One directory a page, in order, each with its resolution (inches); LZW-compressed when asked.
// Empty data when libtiff refuses.
QByteArray WriteTIFF(const std::vector<TIFFPage>& pages, bool lzw);

// A single-image GIF of the image's pixels (at most 256 colours, pixels below half alpha
// transparent). Empty data for an empty image or when giflib refuses.
QByteArray WriteGIF(const QImage& image);

// The resolution that image `index` of the data declares, in dots per inch; nullopt when it
// declares none (readers then take 72) or the format keeps none that we read (TIFF, PNG, JPEG).
std::optional<QSizeF> DeclaredResolution(const QByteArray& data, int index);
// The pixel size of a TIFF's first image, read from its header alone; none when it is no TIFF.
std::optional<QSize> TIFFPixelSize(const QByteArray& data);

} // namespace QVImageCodecs
