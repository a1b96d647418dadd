// What the image-buffer actions share: a clipboard treated as an image that is read, changed
// and written back, the calculation variables its expressions see, the rounding their sizes use,
// and the pixel moves done exactly on 8-bit BGRA pixels (canvas positions from the top-left).
#pragma once

#include <functional>
#include <optional>

#include <QSize>
#include <QSizeF>
#include <QString>
#include <QVariantMap>

#include "MFramework/ClipboardTarget.h"
#include "Platform/QVResult.h"
#include "Utility/Images/QVImage.h"

class QPainter;

namespace ImageBuffer
{
// A result wider or taller than this fails instead of allocating.
inline constexpr int kMaximumSide = 16384;

// Nearest whole number, halves away from zero, in single precision: the sizes of these actions
// round exactly as the saved macros expect (0.49999997 is the float just below one half).
float Rounded(double value);

// "IMAGE" (the rectangle 0,0 and `size`) and "DPI" (the image's resolution) for calculations.
QVariantMap CalculationVariables(const QVImage& image, QSizeF size);
// The same with "SOURCEIMAGE" and "SOURCEDPI" for a second picture added.
void AddSourceVariables(QVariantMap& variables, const QVImage& source);

// The buffer's image: Missing when the clipboard has no data set, NoImage when it has no image.
enum class ReadStatus
{
    Image,
    Missing,
    NoImage,
};
ReadStatus Read(const ClipboardTarget& target, std::optional<QVImage>& image);
// The image as the clipboard's new contents; the error text on failure.
QVResult<void> Write(const ClipboardTarget& target, const QVImage& image);

// A transparent canvas of `canvas` pixels with `image`'s pixels copied unscaled so that its
// top-left lands at (x, y) from the canvas's top-left; what falls outside is cut. Nullopt for
// an empty or oversized canvas or an image without pixels.
std::optional<QVImage> Placed(const QVImage& image, QSize canvas, int x, int y);
// The pixels resampled to `pixels` (area averaging down, linear up, on premultiplied pixels).
std::optional<QVImage> Scaled(const QVImage& image, QSize pixels);
// An opaque-or-not single-colour image of `pixels`.
std::optional<QVImage> Filled(QSize pixels, const QColor& colour);
// Turned clockwise by `degrees` about the centre into the rounded bounding box, corners clear.
std::optional<QVImage> Rotated(const QVImage& image, double degrees);
// The image's pixels painted on by `paint` (top-down pixel coordinates, source-over), with the
// image's point size, so its resolution stays.
std::optional<QVImage> Painted(const QVImage& image, const std::function<void(QPainter&)>& paint);
// The point size that keeps `source`'s resolution for `pixels`.
QSizeF KeptPointSize(const QVImage& source, QSize pixels);
} // namespace ImageBuffer
