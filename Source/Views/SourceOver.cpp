#include "Views/SourceOver.h"

#include <algorithm>

#include <immintrin.h>

namespace
{
// Each channel of `x` times `a` of 255, rounded: (c·a + (c·a >> 8) + 128) >> 8, exact for every
// channel and weight.
inline uint32_t ByteMul(uint32_t x, uint32_t a)
{
    uint64_t t = ((uint64_t(x) | (uint64_t(x) << 24)) & 0x00ff00ff00ff00ffull) * a;
    t = (t + ((t >> 8) & 0x00ff00ff00ff00ffull) + 0x0080008000800080ull) >> 8;
    t &= 0x00ff00ff00ff00ffull;
    return uint32_t(t) | uint32_t(t >> 24);
}

void BlendPlain(uint32_t* target, const uint32_t* source, int length)
{
    for (int x = 0; x < length; ++x)
    {
        const uint32_t s = source[x];
        if (s >= 0xff000000u)
            target[x] = s;
        else if (s != 0)
            target[x] = s + ByteMul(target[x], 255 - (s >> 24));
    }
}

// The vector mixes treat every pixel alike, without Qt's shortcuts: for premultiplied pixels they
// give what the shortcuts give (an opaque pixel scales the target by 0; a transparent one, all
// zero, scales it by 255/255, which is exact, and adds nothing). The eight-wide rows still leave
// groups wholly transparent and copy those wholly opaque, as Qt does: quicker over images with
// wide transparent parts, as turned ones have.

// Four pixels.
inline __m128i Over4(__m128i s, __m128i d)
{
    const __m128i colourMask = _mm_set1_epi32(0x00ff00ff);
    const __m128i half = _mm_set1_epi16(0x80);
    // 255 − α in both 16-bit lanes of each pixel.
    __m128i keep = _mm_srli_epi32(s, 24);
    keep = _mm_sub_epi16(_mm_set1_epi16(0xff), _mm_or_si128(keep, _mm_slli_epi32(keep, 16)));
    __m128i rb = _mm_mullo_epi16(_mm_and_si128(d, colourMask), keep);
    __m128i ag = _mm_mullo_epi16(_mm_srli_epi16(d, 8), keep);
    rb = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(rb, _mm_srli_epi16(rb, 8)), half), 8);
    ag = _mm_andnot_si128(colourMask, _mm_add_epi16(_mm_add_epi16(ag, _mm_srli_epi16(ag, 8)), half));
    return _mm_add_epi8(_mm_or_si128(rb, ag), s);
}

void BlendSSE2(uint32_t* target, const uint32_t* source, int length)
{
    int x = 0;
    for (; x + 4 <= length; x += 4)
    {
        auto* slot = reinterpret_cast<__m128i*>(target + x);
        _mm_storeu_si128(slot, Over4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(source + x)), _mm_loadu_si128(slot)));
    }
    BlendPlain(target + x, source + x, length - x);
}

// Eight pixels.
__attribute__((target("avx2"))) inline __m256i Over8(__m256i s, __m256i d)
{
    const __m256i colourMask = _mm256_set1_epi32(0x00ff00ff);
    const __m256i half = _mm256_set1_epi16(0x80);
    // Each pixel's alpha byte into both of its 16-bit lanes.
    const __m256i spreadAlpha = _mm256_setr_epi8(3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1, 3, -1, 3,
                                                 -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1);
    const __m256i keep = _mm256_sub_epi16(_mm256_set1_epi16(0xff), _mm256_shuffle_epi8(s, spreadAlpha));
    __m256i rb = _mm256_mullo_epi16(_mm256_and_si256(d, colourMask), keep);
    __m256i ag = _mm256_mullo_epi16(_mm256_srli_epi16(d, 8), keep);
    rb = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(rb, _mm256_srli_epi16(rb, 8)), half), 8);
    ag = _mm256_andnot_si256(colourMask, _mm256_add_epi16(_mm256_add_epi16(ag, _mm256_srli_epi16(ag, 8)), half));
    return _mm256_add_epi8(_mm256_or_si256(rb, ag), s);
}

// `height` rows of `width` pixels; `room` pixels of each target row from its start may be read
// and written back (at least `width`).
__attribute__((target("avx2"))) void BlendRowsAVX2(uchar* target, qsizetype targetStride, const uchar* source,
                                                   qsizetype sourceStride, int width, int height, int room)
{
    const int whole = width & ~7;
    const __m256i alphaMask = _mm256_set1_epi32(int(0xff000000u));
    const __m256i last = _mm256_cmpgt_epi32(_mm256_set1_epi32(width - whole), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    for (int y = 0; y < height; ++y, target += targetStride, source += sourceStride)
    {
        auto* d = reinterpret_cast<uint32_t*>(target);
        const auto* s = reinterpret_cast<const uint32_t*>(source);
        for (int x = 0; x < whole; x += 8)
        {
            auto* slot = reinterpret_cast<__m256i*>(d + x);
            const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x));
            if (_mm256_testz_si256(pixels, alphaMask))
                continue;
            if (_mm256_testc_si256(pixels, alphaMask))
                _mm256_storeu_si256(slot, pixels);
            else
                _mm256_storeu_si256(slot, Over8(pixels, _mm256_loadu_si256(slot)));
        }
        if (whole == width)
            continue;
        // The last few: the source read through a mask, the lanes past it transparent, so that
        // the target there is written back as it was where the row has room; else through a mask.
        const __m256i pixels = _mm256_maskload_epi32(reinterpret_cast<const int*>(s + whole), last);
        if (whole + 8 <= room)
        {
            auto* slot = reinterpret_cast<__m256i*>(d + whole);
            _mm256_storeu_si256(slot, Over8(pixels, _mm256_loadu_si256(slot)));
        }
        else
        {
            auto* slot = reinterpret_cast<int*>(d + whole);
            _mm256_maskstore_epi32(slot, last, Over8(pixels, _mm256_maskload_epi32(slot, last)));
        }
    }
}

void BlendAVX2(uint32_t* target, const uint32_t* source, int length)
{
    BlendRowsAVX2(reinterpret_cast<uchar*>(target), 0, reinterpret_cast<const uchar*>(source), 0, length, 1, length);
}

using BlendFunction = void (*)(uint32_t*, const uint32_t*, int);

BlendFunction BlendFor(TurnInstructions instructions)
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    switch (instructions)
    {
    case TurnInstructions::Widest:
        return avx2 ? BlendAVX2 : BlendSSE2;
    case TurnInstructions::Baseline:
        return BlendSSE2;
    case TurnInstructions::Plain:
        break;
    }
    return BlendPlain;
}
} // namespace

void BlendSourceOver(uint32_t* target, const uint32_t* source, int length, TurnInstructions instructions)
{
    if (length > 0)
        BlendFor(instructions)(target, source, length);
}

void DrawImagesOver(QImage& target, const QRegion& clip, std::span<const PlacedImage> images,
                    TurnInstructions instructions)
{
    Q_ASSERT(target.format() == QImage::Format_ARGB32_Premultiplied || target.format() == QImage::Format_RGB32);
    const QRegion within = clip & target.rect();
    if (within.isEmpty())
        return;
    const BlendFunction blend = BlendFor(instructions);
    const auto rows = blend == BlendAVX2 ? BlendRowsAVX2 : nullptr;
    uchar* const bits = target.bits();
    const qsizetype stride = target.bytesPerLine();
    for (const PlacedImage& placed : images)
    {
        const QImage& image = *placed.image;
        if (image.isNull())
            continue;
        Q_ASSERT(image.format() == QImage::Format_ARGB32_Premultiplied);
        const QRect place(placed.at, image.size());
        for (const QRect& area : within)
        {
            const QRect part = area & place;
            if (part.isEmpty())
                continue;
            const qsizetype sourceStride = image.bytesPerLine();
            const uchar* source = image.constBits() + (part.top() - place.top()) * sourceStride +
                                  (part.left() - place.left()) * 4;
            uchar* row = bits + part.top() * stride + part.left() * 4;
            if (rows)
                rows(row, stride, source, sourceStride, part.width(), part.height(), target.width() - part.left());
            else
                for (int y = 0; y < part.height(); ++y, row += stride, source += sourceStride)
                    blend(reinterpret_cast<uint32_t*>(row), reinterpret_cast<const uint32_t*>(source), part.width());
        }
    }
}
