#include "Views/TurnedImage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <immintrin.h>

namespace
{
// QTransform's distance from the eye to the drawing plane for turns about an axis in it.
constexpr double kDistanceToPlane = 1024;

// `a` and `b` mixed, `t` of 256 parts towards `b`, channel by channel: (a·(256−t) + b·t) / 256,
// rounded down. The vector forms below give the same values.
inline uint32_t Mix(uint32_t a, uint32_t b, uint32_t t)
{
    const uint32_t s = 256 - t;
    const uint32_t rb = (((a & 0xff00ffu) * s + (b & 0xff00ffu) * t) >> 8) & 0xff00ffu;
    const uint32_t ag = (((a >> 8) & 0xff00ffu) * s + ((b >> 8) & 0xff00ffu) * t) & 0xff00ff00u;
    return rb | ag;
}

// Two pixels' channels as 16-bit lanes mixed by their weights (lanes of 256−t and of t).
inline __m128i Mix16(__m128i a, __m128i b, __m128i s, __m128i t)
{
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, s), _mm_mullo_epi16(b, t)), 8);
}

// The lanes [t0 t0 t0 t0 t1 t1 t1 t1] and [t2 … t3 …] of four 32-bit weights.
inline void SpreadWeights(__m128i weights, __m128i& low, __m128i& high)
{
    const __m128i packed = _mm_packs_epi32(weights, weights);
    const __m128i pairs = _mm_unpacklo_epi16(packed, packed);
    low = _mm_unpacklo_epi32(pairs, pairs);
    high = _mm_unpackhi_epi32(pairs, pairs);
}

// Fixed-point rows beyond this stay exact in 32 bits; geometry that needs more is drawn by the
// plain loop.
constexpr int64_t kFixedLimit = int64_t(1) << 30;

// The downward pass eight columns at a time, where the processor has AVX2: each output row mixes
// two rows of each column's mix (`mixed`, `columns` wide, with two blank rows above and below),
// the rows and weights from the columns' 16.16 positions, which step on a row each time.
__attribute__((target("avx2"))) void DownAVX2(const uint32_t* mixed, int columns, int sh, int32_t* fixedRows,
                                              const int32_t* steps, QImage& out)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lowest = _mm256_set1_epi32(-2);
    const __m256i highest = _mm256_set1_epi32(sh);
    const __m256i two = _mm256_set1_epi32(2);
    const __m256i stride = _mm256_set1_epi32(columns);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i byteMask = _mm256_set1_epi32(0xff);
    const __m256i whole = _mm256_set1_epi16(256);
    // A weight (the low byte of its pixel's lane) spread over the 16-bit channels of its pixel as
    // the byte unpacks lay them out: pixels 0 and 1 of each half, then 2 and 3.
    const __m256i spreadLow = _mm256_setr_epi8(0, -1, 0, -1, 0, -1, 0, -1, 4, -1, 4, -1, 4, -1, 4, -1, 0, -1, 0, -1, 0,
                                               -1, 0, -1, 4, -1, 4, -1, 4, -1, 4, -1);
    const __m256i spreadHigh = _mm256_setr_epi8(8, -1, 8, -1, 8, -1, 8, -1, 12, -1, 12, -1, 12, -1, 12, -1, 8, -1, 8,
                                                -1, 8, -1, 8, -1, 12, -1, 12, -1, 12, -1, 12, -1);
    const auto* above = reinterpret_cast<const int*>(mixed);
    const auto* below = reinterpret_cast<const int*>(mixed + columns);
    const int width = out.width();
    alignas(32) uint32_t tail[8];
    for (int r = 0; r < out.height(); ++r)
    {
        auto* target = reinterpret_cast<uint32_t*>(out.scanLine(r));
        for (int c = 0; c < width; c += 8)
        {
            auto* slot = reinterpret_cast<__m256i*>(fixedRows + c);
            const __m256i fixed = _mm256_loadu_si256(slot);
            _mm256_storeu_si256(slot, _mm256_add_epi32(fixed, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(steps + c))));
            const __m256i row = _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(fixed, 16), lowest), highest);
            const __m256i index = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_add_epi32(row, two), stride),
                                                   _mm256_add_epi32(_mm256_set1_epi32(c), lanes));
            // Neighbouring columns turned alike read the same rows or rows one apart: then their
            // pixels lie side by side in two or three rows, picked lane by lane.
            __m256i top, bottom;
            const int lo = std::min(_mm256_cvtsi256_si32(row), _mm256_extract_epi32(row, 7));
            const __m256i up = _mm256_sub_epi32(row, _mm256_set1_epi32(lo));
            if (_mm256_testz_si256(up, _mm256_set1_epi32(~1)))
            {
                const int* base = above + size_t(lo + 2) * size_t(columns) + size_t(c);
                const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(base));
                const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + columns));
                if (_mm256_testz_si256(up, up))
                {
                    top = first;
                    bottom = second;
                }
                else
                {
                    // Some lane reads row lo + 1, so lo + 1 ≤ sh and the third row is there.
                    const __m256i third = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + 2 * columns));
                    const __m256i later = _mm256_cmpeq_epi32(up, _mm256_set1_epi32(1));
                    top = _mm256_blendv_epi8(first, second, later);
                    bottom = _mm256_blendv_epi8(second, third, later);
                }
            }
            else
            {
                top = _mm256_i32gather_epi32(above, index, 4);
                bottom = _mm256_i32gather_epi32(below, index, 4);
            }
            const __m256i weights = _mm256_and_si256(_mm256_srli_epi32(fixed, 8), byteMask);
            const __m256i takeLow = _mm256_shuffle_epi8(weights, spreadLow);
            const __m256i takeHigh = _mm256_shuffle_epi8(weights, spreadHigh);
            const __m256i low = _mm256_srli_epi16(
                _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(top, zero), _mm256_sub_epi16(whole, takeLow)),
                                 _mm256_mullo_epi16(_mm256_unpacklo_epi8(bottom, zero), takeLow)),
                8);
            const __m256i high = _mm256_srli_epi16(
                _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(top, zero), _mm256_sub_epi16(whole, takeHigh)),
                                 _mm256_mullo_epi16(_mm256_unpackhi_epi8(bottom, zero), takeHigh)),
                8);
            const __m256i result = _mm256_packus_epi16(low, high);
            if (c + 8 <= width)
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + c), result);
            else
            {
                _mm256_store_si256(reinterpret_cast<__m256i*>(tail), result);
                std::memcpy(target + c, tail, size_t(width - c) * 4);
            }
        }
    }
}

// Working rows kept from one turn to the next, for a strip turns dozens at a time.
template <typename T> T* Scratch(std::vector<T>& buffer, size_t size)
{
    if (buffer.size() < size)
        buffer.resize(size);
    return buffer.data();
}

// Four columns' mixes of one source row: column a's pixels `x0[a]` − 1 and `x0[a]` of the row (a
// blank one beyond either edge), weighted by `keep` and `take` (four lanes a column).
inline __m128i AcrossFour(const uint32_t* row, int sw, const int* x0, const int16_t* keep, const int16_t* take)
{
    const __m128i zero = _mm_setzero_si128();
    // Columns `x` and `x` + 1 (low, high), reading the blank columns at either edge.
    auto pair = [row, sw](int x) -> __m128i
    {
        if (x >= 1 && x < sw)
            return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + x - 1));
        return _mm_setr_epi32(x >= 1 ? int(row[x - 1]) : 0, x < sw ? int(row[x]) : 0, 0, 0);
    };
    __m128i mixes[2];
    for (int p = 0; p < 2; ++p)
    {
        const int a = 2 * p;
        // [left a, left a+1, right a, right a+1]
        const __m128i both = _mm_unpacklo_epi32(pair(x0[a]), pair(x0[a + 1]));
        mixes[p] = Mix16(_mm_unpacklo_epi8(both, zero), _mm_unpackhi_epi8(both, zero),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(keep + a * 4)),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(take + a * 4)));
    }
    return _mm_packus_epi16(mixes[0], mixes[1]);
}

// The across pass where the processor has AVX2: a group of four columns whose eight source pixels
// lie within eight in a row reads them with one load and puts them in place with one permute;
// the other groups (at the edges, or spread wider) as above.
__attribute__((target("avx2"))) void AcrossAVX2(const QImage& source, const int* x0, const int16_t* keep,
                                                const int16_t* take, int columns, uint32_t* mixed)
{
    const int sw = source.width();
    const int groups = columns / 4;
    // Each group's first pixel read (−1: not within reach) and where its lanes come from.
    thread_local std::vector<int> starts;
    thread_local std::vector<int32_t> lanes;
    int* const start = Scratch(starts, size_t(groups));
    int32_t* const from = Scratch(lanes, size_t(groups) * 8);
    for (int g = 0; g < groups; ++g)
    {
        const int* x = x0 + 4 * g;
        const int lo = std::min({x[0], x[1], x[2], x[3]}) - 1;
        const int hi = std::max({x[0], x[1], x[2], x[3]});
        start[g] = -1;
        if (sw < 8 || lo < 0 || hi > sw - 1 || hi - lo >= 8)
            continue;
        start[g] = std::min(lo, sw - 8);
        for (int j = 0; j < 4; ++j)
        {
            from[g * 8 + j] = x[j] - 1 - start[g];
            from[g * 8 + 4 + j] = x[j] - start[g];
        }
    }
    for (int y = 0; y < source.height(); ++y)
    {
        const auto* row = reinterpret_cast<const uint32_t*>(source.constScanLine(y));
        uint32_t* target = mixed + size_t(y + 2) * size_t(columns);
        for (int g = 0; g < groups; ++g)
        {
            const int a = 4 * g;
            __m128i result;
            if (start[g] >= 0)
            {
                // [left a … left a+3, right a … right a+3]
                const __m256i pixels = _mm256_permutevar8x32_epi32(
                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + start[g])),
                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + g * 8)));
                const __m256i left = _mm256_cvtepu8_epi16(_mm256_castsi256_si128(pixels));
                const __m256i right = _mm256_cvtepu8_epi16(_mm256_extracti128_si256(pixels, 1));
                const __m256i mix = _mm256_srli_epi16(
                    _mm256_add_epi16(
                        _mm256_mullo_epi16(left, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(keep + a * 4))),
                        _mm256_mullo_epi16(right, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(take + a * 4)))),
                    8);
                result = _mm_packus_epi16(_mm256_castsi256_si128(mix), _mm256_extracti128_si256(mix, 1));
            }
            else
                result = AcrossFour(row, sw, x0 + a, keep + a * 4, take + a * 4);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(target + a), result);
        }
    }
}
} // namespace

QRect TurnedExtent(const QRectF& rect, double angle)
{
    if (rect.isEmpty() || std::abs(angle) >= 90)
        return {};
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
    return QRect(QPoint(int(std::floor(left)) - 1, int(std::floor(top)) - 1),
                 QPoint(int(std::ceil(right)), int(std::ceil(bottom))));
}

TurnedImage TurnImage(const QImage& sourceImage, const QRectF& rect, double angle, const QRect& bounds,
                      TurnInstructions instructions)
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
    const double cx = rect.center().x();
    const double cy = rect.center().y();

    const QRect extent = TurnedExtent(rect, angle).intersected(bounds);
    if (extent.isEmpty())
        return turned;
    const int width = extent.width();
    const int height = extent.height();
    // Columns in groups of eight; those past the width are blank.
    const int columns = (width + 7) & ~7;

    // Each output column shows one mix of two source columns at its own vertical scale: source
    // column `x0` (of a copy with a blank column either side) and the next, `dx` of 256 towards
    // the next, and its rows step through that mix in 16.16 fixed point from `row0`, `step` a
    // row. A column that shows nothing mixes the blank column and starts out of reach.
    const double rowOrigin = sh / 2.0 - 0.5;
    const double firstY = extent.top() + 0.5 - cy;
    std::vector<int> x0(size_t(columns), 0);
    std::vector<int32_t> dx(size_t(columns), 0);
    std::vector<int64_t> row0(size_t(columns), -(int64_t(4) << 16));
    std::vector<int64_t> step(size_t(columns), 0);
    bool fits = true;
    // Whether every column that shows anything steps through its rows alike (no turn): then
    // each output row mixes two whole rows by one weight. The other columns mix the blank
    // column, so any row of theirs is blank.
    bool uniform = true;
    int uniformColumn = -1;
    for (int c = 0; c < width; ++c)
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
        x0[size_t(c)] = int(floorS) + 1;
        dx[size_t(c)] = int32_t(std::min(255.0, (s - floorS) * 256));
        const double scale = w * sh / rect.height();
        // Rows whose sample falls within (-1, sh).
        const int firstRow = std::max(0, int(std::floor((-1 - rowOrigin) / scale - firstY)));
        const int lastRow = std::min(height - 1, int(std::ceil((sh - rowOrigin) / scale - firstY)));
        if (firstRow > lastRow)
        {
            uniform = false;
            continue;
        }
        step[size_t(c)] = int64_t(std::floor(scale * 65536));
        row0[size_t(c)] = int64_t(std::floor(((firstY + firstRow) * scale + rowOrigin) * 65536)) -
                          int64_t(firstRow) * step[size_t(c)];
        fits = fits && std::abs(row0[size_t(c)]) < kFixedLimit &&
               std::abs(row0[size_t(c)]) + int64_t(height) * step[size_t(c)] < kFixedLimit;
        if (uniformColumn < 0)
            uniformColumn = c;
        uniform = uniform && row0[size_t(c)] == row0[size_t(uniformColumn)] &&
                  step[size_t(c)] == step[size_t(uniformColumn)];
    }
    uniform = uniform && uniformColumn >= 0 && instructions != TurnInstructions::Plain;
    fits = fits && instructions != TurnInstructions::Plain;

    static const bool avx2 = __builtin_cpu_supports("avx2");
    // First across: `mixed` holds each column's mix of its two source columns, row by row, with
    // two blank rows above and below (row y of the source is row y + 2). Column `x0` counts from
    // a blank column left of the source, and `sw` + 1 is a blank one right of it.
    thread_local std::vector<uint32_t> mixedRows;
    uint32_t* const mixed = Scratch(mixedRows, size_t(columns) * size_t(sh + 4));
    for (const int blank : {0, 1, sh + 2, sh + 3})
        std::memset(mixed + size_t(blank) * size_t(columns), 0, size_t(columns) * 4);
    if (instructions == TurnInstructions::Plain)
    {
        for (int y = 0; y < sh; ++y)
        {
            const auto* row = reinterpret_cast<const uint32_t*>(source.constScanLine(y));
            auto at = [row, sw](int x) { return x >= 1 && x <= sw ? row[x - 1] : 0u; };
            uint32_t* target = mixed + size_t(y + 2) * size_t(columns);
            for (int c = 0; c < columns; ++c)
                target[c] = Mix(at(x0[size_t(c)]), at(x0[size_t(c)] + 1), uint32_t(dx[size_t(c)]));
        }
    }
    else
    {
        // Each column's weights in four lanes: a load at a column holds it and the next.
        std::vector<int16_t> take(size_t(columns) * 4), keep(size_t(columns) * 4);
        for (int c = 0; c < columns; ++c)
            for (int lane = 0; lane < 4; ++lane)
            {
                take[size_t(c) * 4 + size_t(lane)] = int16_t(dx[size_t(c)]);
                keep[size_t(c) * 4 + size_t(lane)] = int16_t(256 - dx[size_t(c)]);
            }
        if (avx2 && instructions == TurnInstructions::Widest)
            AcrossAVX2(source, x0.data(), keep.data(), take.data(), columns, mixed);
        else
            for (int y = 0; y < sh; ++y)
            {
                const auto* row = reinterpret_cast<const uint32_t*>(source.constScanLine(y));
                uint32_t* target = mixed + size_t(y + 2) * size_t(columns);
                for (int c = 0; c < columns; c += 4)
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(target + c),
                                     AcrossFour(row, sw, x0.data() + c, keep.data() + size_t(c) * 4,
                                                take.data() + size_t(c) * 4));
            }
    }

    // Then down: each output pixel mixes two rows of its column's mix. Samples above or below
    // the image read the blank rows.
    QImage out(extent.size(), QImage::Format_ARGB32_Premultiplied);
    const int lowest = -2;
    const int highest = sh;
    auto rowIndex = [&](int64_t fixed) { return int(std::clamp<int64_t>(fixed >> 16, lowest, highest)) + 2; };
    std::vector<int32_t> fixedRows(size_t(columns), 0), steps(size_t(columns), 0);
    for (int c = 0; fits && c < columns; ++c)
    {
        fixedRows[size_t(c)] = int32_t(row0[size_t(c)]);
        steps[size_t(c)] = int32_t(step[size_t(c)]);
    }
    if (uniform)
    {
        const __m128i zero = _mm_setzero_si128();
        alignas(16) uint32_t tail[4];
        for (int r = 0; r < height; ++r)
        {
            const int64_t fixed = row0[size_t(uniformColumn)] + int64_t(r) * step[size_t(uniformColumn)];
            const uint32_t* above = mixed + size_t(rowIndex(fixed)) * size_t(columns);
            const uint32_t* below = above + columns;
            const auto weight = int16_t((fixed >> 8) & 0xff);
            const __m128i take = _mm_set1_epi16(weight);
            const __m128i keep = _mm_set1_epi16(int16_t(256 - weight));
            auto* target = reinterpret_cast<uint32_t*>(out.scanLine(r));
            for (int c = 0; c < width; c += 4)
            {
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + c));
                const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(below + c));
                const __m128i result =
                    _mm_packus_epi16(Mix16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), keep, take),
                                     Mix16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), keep, take));
                if (c + 4 <= width)
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(target + c), result);
                else
                {
                    _mm_store_si128(reinterpret_cast<__m128i*>(tail), result);
                    std::memcpy(target + c, tail, size_t(width - c) * 4);
                }
            }
        }
    }
    else if (fits && avx2 && instructions == TurnInstructions::Widest)
        DownAVX2(mixed, columns, sh, fixedRows.data(), steps.data(), out);
    else if (fits)
    {
        const __m128i zero = _mm_setzero_si128();
        const __m128i low = _mm_set1_epi16(int16_t(lowest));
        const __m128i high = _mm_set1_epi16(int16_t(highest));
        const __m128i byteMask = _mm_set1_epi32(0xff);
        const __m128i whole = _mm_set1_epi16(256);
        alignas(16) int16_t rows[8];
        alignas(16) uint32_t tail[4];
        for (int r = 0; r < height; ++r)
        {
            auto* target = reinterpret_cast<uint32_t*>(out.scanLine(r));
            for (int c = 0; c < width; c += 4)
            {
                auto* slot = reinterpret_cast<__m128i*>(fixedRows.data() + c);
                const __m128i fixed = _mm_loadu_si128(slot);
                _mm_storeu_si128(slot,
                                 _mm_add_epi32(fixed, _mm_loadu_si128(reinterpret_cast<const __m128i*>(steps.data() + c))));
                const __m128i whole16 = _mm_packs_epi32(_mm_srai_epi32(fixed, 16), zero);
                _mm_store_si128(reinterpret_cast<__m128i*>(rows),
                                _mm_min_epi16(_mm_max_epi16(whole16, low), high));
                const uint32_t* at[4];
                for (int j = 0; j < 4; ++j)
                    at[j] = mixed + size_t(rows[j] + 2) * size_t(columns) + size_t(c + j);
                const __m128i above = _mm_setr_epi32(int(*at[0]), int(*at[1]), int(*at[2]), int(*at[3]));
                const __m128i below = _mm_setr_epi32(int(at[0][columns]), int(at[1][columns]), int(at[2][columns]),
                                                     int(at[3][columns]));
                __m128i takeLow, takeHigh;
                SpreadWeights(_mm_and_si128(_mm_srli_epi32(fixed, 8), byteMask), takeLow, takeHigh);
                const __m128i result = _mm_packus_epi16(
                    Mix16(_mm_unpacklo_epi8(above, zero), _mm_unpacklo_epi8(below, zero),
                          _mm_sub_epi16(whole, takeLow), takeLow),
                    Mix16(_mm_unpackhi_epi8(above, zero), _mm_unpackhi_epi8(below, zero),
                          _mm_sub_epi16(whole, takeHigh), takeHigh));
                if (c + 4 <= width)
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(target + c), result);
                else
                {
                    _mm_store_si128(reinterpret_cast<__m128i*>(tail), result);
                    std::memcpy(target + c, tail, size_t(width - c) * 4);
                }
            }
        }
    }
    else
    {
        for (int r = 0; r < height; ++r)
        {
            auto* target = reinterpret_cast<uint32_t*>(out.scanLine(r));
            for (int c = 0; c < width; ++c)
            {
                const int64_t fixed = row0[size_t(c)] + int64_t(r) * step[size_t(c)];
                const uint32_t* at = mixed + size_t(rowIndex(fixed)) * size_t(columns) + size_t(c);
                target[c] = Mix(at[0], at[columns], uint32_t((fixed >> 8) & 0xff));
            }
        }
    }
    turned.image = std::move(out);
    turned.at = extent.topLeft();
    return turned;
}
