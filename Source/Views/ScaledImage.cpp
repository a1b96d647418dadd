#include "Views/ScaledImage.h"

#include "Views/PainterImage.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include <immintrin.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QTransform>

// The positions below are worked out with the same floating-point operations, in the same order,
// as the raster engine's; this file is built without fused multiply-adds so that each rounds the
// same way.

namespace
{
// The raster engine fetches a run of pixels this many at a time, each fetch starting its
// sampling afresh from the centre of its first pixel.
constexpr int kFetchLength = 2048;
// The raster engine's largest coordinate.
constexpr int kCoordinateLimit = 32767;
constexpr int kFixedScale = 1 << 16;

bool WholePixel(double value)
{
    return std::isfinite(value) && std::floor(value) == value && std::abs(value) < kCoordinateLimit;
}

// The inverse mapping, device pixel centres to image positions, as the engine's span data keeps it.
struct Sampling
{
    double m11 = 0, m12 = 0, m21 = 0, m22 = 0, dx = 0, dy = 0;
};

// Whether a fetch whose first position is `first` (16.16, still in floating point) and which steps
// `length` times by `step` stays within 32 bits: the engine steps in fixed point only then.
bool FitsFixedPoint(double first, double step, int length)
{
    const double last = first + step * length;
    return std::min(first, last) >= double(std::numeric_limits<int>::min()) &&
           std::max(first, last) <= double(std::numeric_limits<int>::max());
}

// Whether a position sampled in floating point has a whole part within int.
bool FitsInt(double position)
{
    return position > -2147483648.0 && position < 2147483647.0;
}

// The engine samples a fetch in 16.16 fixed point where its mapping is moderate (`moderate`) and
// the fetch's positions fit 32 bits; otherwise in floating point.
enum class Stepping
{
    Fixed,
    Floating,
};

// The image columns of a run of device pixels from `left`, `length` long. In fixed point: each
// fetch's first pixel centre mapped to 16.16 (truncated), then stepping by the scale truncated to
// 16.16; in floating point: stepping by the scale itself, rounded down. Each position's whole part
// kept within the image. False where the run cannot be sampled as `stepping` says.
bool RunColumns(const Sampling& s, Stepping stepping, int left, int length, int width, std::vector<int32_t>& columns)
{
    columns.resize(size_t(length));
    const int step = int(s.m11 * kFixedScale);
    for (int start = 0; start < length; start += kFetchLength)
    {
        const int count = std::min(kFetchLength, length - start);
        const double cx = left + start + 0.5;
        // The row's centre plays no part: m21 is 0.
        const double at = s.m21 * 0.5 + s.m11 * cx + s.dx;
        int32_t* out = columns.data() + start;
        if (stepping == Stepping::Fixed)
        {
            const double first = at * kFixedScale;
            if (!FitsFixedPoint(first, std::trunc(s.m11 * kFixedScale), count))
                return false;
            int64_t fixed = int(first);
            for (int i = 0; i < count; ++i, fixed += step)
                out[i] = int32_t(std::clamp<int64_t>(fixed >> 16, 0, width - 1));
        }
        else
        {
            // The homogeneous weight is 1 throughout: a position is its own division.
            double position = at;
            for (int i = 0; i < count; ++i, position += s.m11)
            {
                if (!FitsInt(position))
                    return false;
                out[i] = std::clamp(int(std::floor(position)), 0, width - 1);
            }
        }
    }
    return true;
}

// Whether the column positions of a run fit fixed point throughout.
bool RunFitsFixedPoint(const Sampling& s, int left, int length)
{
    for (int start = 0; start < length; start += kFetchLength)
    {
        const double first = (s.m21 * 0.5 + s.m11 * (left + start + 0.5) + s.dx) * kFixedScale;
        if (!FitsFixedPoint(first, std::trunc(s.m11 * kFixedScale), std::min(kFetchLength, length - start)))
            return false;
    }
    return true;
}

// The image row of device row `y` sampled as `stepping` says, or -1 where it cannot be. It stays
// put along the row: m12 is 0, and the column's centre plays no part.
int RowFor(const Sampling& s, Stepping stepping, int y, int height)
{
    const double at = s.m22 * (y + 0.5) + s.m12 * 0.5 + s.dy;
    if (stepping == Stepping::Fixed)
    {
        const double first = at * kFixedScale;
        if (!FitsFixedPoint(first, 0, 0))
            return -1;
        return std::clamp(int(first) >> 16, 0, height - 1);
    }
    if (!FitsInt(at))
        return -1;
    return std::clamp(int(std::floor(at)), 0, height - 1);
}

void CopyRowPlain(uint32_t* target, const uint32_t* source, const int32_t* columns, int count)
{
    for (int i = 0; i < count; ++i)
        target[i] = source[columns[i]];
}

__attribute__((target("avx2"))) void CopyRowAVX2(uint32_t* target, const uint32_t* source, const int32_t* columns,
                                                 int count)
{
    const auto* base = reinterpret_cast<const int*>(source);
    int i = 0;
    for (; i + 16 <= count; i += 16)
    {
        const __m256i a = _mm256_i32gather_epi32(base, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns + i)), 4);
        const __m256i b =
            _mm256_i32gather_epi32(base, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns + i + 8)), 4);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + i), a);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + i + 8), b);
    }
    for (; i + 8 <= count; i += 8)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + i),
                            _mm256_i32gather_epi32(base, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns + i)), 4));
    for (; i < count; ++i)
        target[i] = source[columns[i]];
}

// Where the columns of a table follow one another in the image, as they mostly do near the
// image's own size, a row is copied a stretch at a time.
struct Stretch
{
    int at, from, length;
};

std::vector<Stretch> Stretches(const std::vector<int32_t>& columns)
{
    std::vector<Stretch> stretches;
    for (size_t i = 0; i < columns.size(); ++i)
    {
        if (!stretches.empty() && stretches.back().from + stretches.back().length == columns[i])
            ++stretches.back().length;
        else
            stretches.push_back(Stretch{int(i), columns[i], 1});
    }
    return stretches;
}

// Stretches this long on average are copied faster whole than by gathering their pixels.
constexpr size_t kStretchWorthCopying = 4;

// A row copied a stretch at a time, eight pixels to a vector. A stretch's last vector may reach
// past its end, into the next stretch's pixels, which that stretch then writes: only the row's
// last, and any that would read past the image row, end a pixel at a time.
__attribute__((target("avx2"))) void CopyStretchesAVX2(uint32_t* target, const uint32_t* source,
                                                       const std::vector<Stretch>& stretches, int count, int width)
{
    for (const Stretch& stretch : stretches)
    {
        uint32_t* out = target + stretch.at;
        const uint32_t* in = source + stretch.from;
        int i = 0;
        for (; i + 8 <= stretch.length; i += 8)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i)));
        if (i == stretch.length)
            continue;
        if (stretch.at + i + 8 <= count && stretch.from + i + 8 <= width)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i)));
        else
            for (; i < stretch.length; ++i)
                out[i] = in[i];
    }
}

// A run of the clip within the target: rows `top` to `bottom`, columns from `left`, `length` long,
// and the image columns it shows.
struct Run
{
    int top, bottom, left, length;
    size_t columns;
};

bool PaintersClipIsOneRectangle(const QPainter& painter, QRect& rect)
{
    const QRegion region = painter.clipRegion();
    if (region.rectCount() != 1)
        return false;
    rect = *region.begin();
    // A clip path that covers whole pixels of one rectangle and nothing else.
    const QPainterPath path = painter.clipPath();
    return path.elementCount() <= 5 && path.boundingRect() == QRectF(rect);
}

bool CopyScaled(QPainter& painter, const QRectF& target, const QImage& image, ScaleInstructions instructions)
{
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    const std::optional<PainterImage> drawn = PaintersImage(painter);
    if (!drawn)
        return false;
    QImage* const canvas = drawn->image;
    if (canvas->format() != QImage::Format_ARGB32_Premultiplied || canvas->constBits() == image.constBits())
        return false;
    if (painter.renderHints() & (QPainter::Antialiasing | QPainter::SmoothPixmapTransform))
        return false;
    QRect clip;
    if (painter.hasClipping() && !PaintersClipIsOneRectangle(painter, clip))
        return false;
    const QTransform& device2 = painter.deviceTransform();
    const int iw = image.width();
    const int ih = image.height();
    // One pixel is filled as a colour, and an unscaled image blitted: neither samples.
    if ((iw == 1 && ih == 1) || (target.width() == iw && target.height() == ih))
        return false;
    if (!(target.width() > 0) || !(target.height() > 0) || !WholePixel(target.x()) || !WholePixel(target.y()) ||
        !WholePixel(target.width()) || !WholePixel(target.height()))
        return false;
    const QRect placed(int(target.x() + device2.dx()), int(target.y() + device2.dy()), int(target.width()),
                       int(target.height()));
    if (!WholePixel(placed.left()) || !WholePixel(placed.top()) || !WholePixel(placed.left() + double(placed.width())) ||
        !WholePixel(placed.top() + double(placed.height())))
        return false;

    // The mapping as the engine builds it for a stretched image, and its inverse with the
    // engine's 1/65536 nudge.
    const QRectF source(0, 0, iw, ih);
    QTransform mapping = device2;
    mapping.translate(target.x(), target.y());
    mapping.scale(target.width() / source.width(), target.height() / source.height());
    mapping.translate(-source.x(), -source.y());
    QTransform nudge;
    nudge.translate(1.0 / 65536, 1.0 / 65536);
    bool invertible = false;
    const QTransform inverse = (nudge * mapping).inverted(&invertible);
    if (!invertible || inverse.type() != QTransform::TxScale || inverse.m12() != 0 || inverse.m21() != 0 ||
        inverse.m13() != 0 || inverse.m23() != 0 || inverse.m33() != 1)
        return false;
    const Sampling s{inverse.m11(), inverse.m12(), inverse.m21(), inverse.m22(), inverse.dx(), inverse.dy()};
    const double f1 = s.m11 * s.m11 + s.m21 * s.m21;
    const double f2 = s.m12 * s.m12 + s.m22 * s.m22;
    const bool moderate = f1 < 1e4 && f2 < 1e4 && f1 > 1.0 / 65536 && f2 > 1.0 / 65536 && std::abs(s.dx) < 1e4 &&
                          std::abs(s.dy) < 1e4;
    if (!(s.m11 > 0) || !(s.m22 > 0))
        return false;

    // What the drawing covers: the target within the device, the system clip and the painter's.
    const QRegion visible = drawn->clip & placed;

    // The engine's fetches follow each row's runs of the clip, a run from its left edge; runs
    // that touch in a row are one. Runs alike share their columns.
    std::vector<Run> runs;
    for (const QRect& rect : visible)
    {
        if (!runs.empty() && runs.back().top == rect.top() && runs.back().bottom == rect.bottom() &&
            runs.back().left + runs.back().length == rect.left())
            runs.back().length += rect.width();
        else
            runs.push_back(Run{rect.top(), rect.bottom(), rect.left(), rect.width(), 0});
    }
    // A moderate mapping is sampled in fixed point where a fetch's positions fit 32 bits, which
    // depends on both its row and its columns: copied only where all of them fit, or none.
    Stepping stepping = Stepping::Floating;
    if (moderate)
    {
        stepping = Stepping::Fixed;
        bool rowsFit = true, runsFit = true;
        for (int y = placed.top(); y <= placed.bottom() && rowsFit; ++y)
            rowsFit = RowFor(s, Stepping::Fixed, y, ih) >= 0;
        for (const Run& run : runs)
            runsFit = runsFit && RunFitsFixedPoint(s, run.left, run.length);
        if (!rowsFit || !runsFit)
            return false;
    }
    static const bool avx2 = __builtin_cpu_supports("avx2");
    const bool wide = avx2 && instructions == ScaleInstructions::Widest;
    struct Table
    {
        int left, length;
        std::vector<int32_t> columns;
        std::vector<Stretch> stretches; // empty where they do not pay
    };
    std::vector<Table> tables;
    for (Run& run : runs)
    {
        auto same = std::find_if(tables.begin(), tables.end(),
                                 [&](const Table& t) { return t.left == run.left && t.length == run.length; });
        if (same == tables.end())
        {
            tables.push_back(Table{run.left, run.length, {}});
            Table& table = tables.back();
            if (!RunColumns(s, stepping, run.left, run.length, iw, table.columns))
                return false;
            if (wide)
            {
                table.stretches = Stretches(table.columns);
                if (table.stretches.size() * kStretchWorthCopying > table.columns.size())
                    table.stretches.clear();
            }
            same = tables.end() - 1;
        }
        run.columns = size_t(same - tables.begin());
    }
    std::vector<int> rows(size_t(placed.height()));
    for (int y = placed.top(); y <= placed.bottom(); ++y)
        if ((rows[size_t(y - placed.top())] = RowFor(s, stepping, y, ih)) < 0)
            return false;

    // Written in place: the painter draws into this very memory, and detaching it would leave the
    // painter drawing into the old copy.
    uchar* const bits = const_cast<uchar*>(canvas->constBits());
    const qsizetype stride = canvas->bytesPerLine();
    for (const Run& run : runs)
    {
        const int32_t* columns = tables[run.columns].columns.data();
        const std::vector<Stretch>& stretches = tables[run.columns].stretches;
        int previous = -1;
        for (int y = run.top; y <= run.bottom; ++y)
        {
            const int row = rows[size_t(y - placed.top())];
            auto* out = reinterpret_cast<uint32_t*>(bits + y * stride) + run.left;
            const auto* source = reinterpret_cast<const uint32_t*>(image.constScanLine(row));
            if (row == previous)
                std::memcpy(out, reinterpret_cast<const uint32_t*>(bits + (y - 1) * stride) + run.left,
                            size_t(run.length) * 4);
            else if (!stretches.empty())
                CopyStretchesAVX2(out, source, stretches, run.length, iw);
            else if (wide)
                CopyRowAVX2(out, source, columns, run.length);
            else
                CopyRowPlain(out, source, columns, run.length);
            previous = row;
        }
    }
    return true;
}
} // namespace

bool DrawImageScaled(QPainter& painter, const QRectF& target, const QImage& image, ScaleInstructions instructions)
{
    if (CopyScaled(painter, target, image, instructions))
        return true;
    const QPainter::CompositionMode mode = painter.compositionMode();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(target, image);
    painter.setCompositionMode(mode);
    return false;
}
