#include "Views/TurnedImage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
// QTransform's distance from the eye to the drawing plane for turns about an axis in it.
constexpr double kDistanceToPlane = 1024;

// `a` and `b` mixed, `t` of 256 parts towards `b`, channel by channel.
inline uint32_t Mix(uint32_t a, uint32_t b, uint32_t t)
{
    const uint32_t s = 256 - t;
    const uint32_t rb = (((a & 0xff00ffu) * s + (b & 0xff00ffu) * t) >> 8) & 0xff00ffu;
    const uint32_t ag = (((a >> 8) & 0xff00ffu) * s + ((b >> 8) & 0xff00ffu) * t) & 0xff00ff00u;
    return rb | ag;
}
} // namespace

TurnedImage TurnImage(const QImage& sourceImage, const QRectF& rect, double angle, const QRect& bounds)
{
    TurnedImage turned;
    if (sourceImage.isNull() || rect.isEmpty() || bounds.isEmpty() || std::abs(angle) >= 90)
        return turned;
    const QImage source = sourceImage.format() == QImage::Format_ARGB32_Premultiplied
                              ? sourceImage
                              : sourceImage.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int sw = source.width();
    const int sh = source.height();
    const double radians = angle * M_PI / 180;
    const double cosa = std::cos(radians);
    const double k = std::sin(radians) / kDistanceToPlane;
    const double hw = rect.width() / 2;
    const double hh = rect.height() / 2;
    const double cx = rect.center().x();
    const double cy = rect.center().y();

    // The turned corners give the extent; a pixel's margin for the soft edge.
    double left = cx, right = cx, top = cy, bottom = cy;
    for (const double x : {-hw, hw})
    {
        const double w = 1 - k * x;
        left = std::min(left, cx + cosa * x / w);
        right = std::max(right, cx + cosa * x / w);
        top = std::min(top, cy - hh / w);
        bottom = std::max(bottom, cy + hh / w);
    }
    const QRect extent =
        QRect(QPoint(int(std::floor(left)) - 1, int(std::floor(top)) - 1),
              QPoint(int(std::ceil(right)), int(std::ceil(bottom))))
            .intersected(bounds);
    if (extent.isEmpty())
        return turned;

    QImage out(extent.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    const auto* sourceBits = reinterpret_cast<const uint32_t*>(source.constBits());
    const qsizetype sourceStride = source.bytesPerLine() / 4;
    auto* outBits = reinterpret_cast<uint32_t*>(out.bits());
    const qsizetype outStride = out.bytesPerLine() / 4;
    std::vector<uint32_t> mixed(size_t(sh) + 2, 0);
    const double rowOrigin = sh / 2.0 - 0.5;
    const double firstY = extent.top() + 0.5 - cy;
    // Column by column: each shows one mix of two source columns at its own vertical scale, so
    // the rows step through that mix in 16.16 fixed point.
    for (int c = 0; c < extent.width(); ++c)
    {
        const double X = extent.left() + c + 0.5 - cx;
        const double denominator = cosa + k * X;
        if (denominator <= 0)
            continue;
        const double x = X / denominator;
        const double w = 1 - k * x;
        const double s = (x + hw) * sw / rect.width() - 0.5;
        if (w <= 0 || s <= -1 || s >= sw)
            continue;
        const double floorS = std::floor(s);
        const int x0 = int(floorS);
        const auto dx = uint32_t(std::min(255.0, (s - floorS) * 256));
        const double scale = w * sh / rect.height();
        // Rows whose sample falls within (-1, sh).
        const int firstRow = std::max(0, int(std::floor((-1 - rowOrigin) / scale - firstY)));
        const int lastRow = std::min(extent.height() - 1, int(std::ceil((sh - rowOrigin) / scale - firstY)));
        if (firstRow > lastRow)
            continue;
        // The column's two source columns mixed once, with a transparent texel above and below.
        for (int y = 0; y < sh; ++y)
        {
            const uint32_t* row = sourceBits + y * sourceStride;
            const uint32_t left = x0 >= 0 ? row[x0] : 0;
            const uint32_t right = x0 + 1 < sw ? row[x0 + 1] : 0;
            mixed[size_t(y) + 1] = Mix(left, right, dx);
        }
        auto fixed = int64_t(std::floor(((firstY + firstRow) * scale + rowOrigin) * 65536));
        const auto step = int64_t(std::floor(scale * 65536));
        uint32_t* target = outBits + qsizetype(firstRow) * outStride + c;
        for (int r = firstRow; r <= lastRow; ++r, fixed += step, target += outStride)
        {
            const auto y0 = int(fixed >> 16);
            if (y0 < -1 || y0 >= sh)
                continue;
            const auto dy = uint32_t((fixed >> 8) & 0xff);
            *target = Mix(mixed[size_t(y0 + 1)], mixed[size_t(y0 + 2)], dy);
        }
    }
    turned.image = std::move(out);
    turned.at = extent.topLeft();
    return turned;
}
