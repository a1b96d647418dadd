// Checks on UTF-8 bytes that step over runs of ASCII several bytes at a time: most text held
// as UTF-8 is ASCII for most or all of its length.
#pragma once

#include <cstdint>
#include <cstring>

#include <QByteArrayView>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define QV_ASCII_AVX2 1
#endif

namespace qvr
{
#if QV_ASCII_AVX2
// Whole blocks of 128 ASCII bytes at the start, on processors that have 32-byte vectors.
__attribute__((target("avx2"))) inline qsizetype ASCIIBlocksAVX2(const char* data, qsizetype size)
{
    qsizetype i = 0;
    for (; i + 128 <= size; i += 128)
    {
        const __m256i* block = reinterpret_cast<const __m256i*>(data + i);
        const __m256i any = _mm256_or_si256(_mm256_or_si256(_mm256_loadu_si256(block), _mm256_loadu_si256(block + 1)),
                                            _mm256_or_si256(_mm256_loadu_si256(block + 2), _mm256_loadu_si256(block + 3)));
        if (_mm256_movemask_epi8(any) != 0)
            break;
    }
    return i;
}
#endif

// The length of the ASCII run `bytes` starts with.
inline qsizetype ASCIIPrefixLength(QByteArrayView bytes)
{
    const char* const data = bytes.data();
    const qsizetype size = bytes.size();
    constexpr uint64_t kHighBits = 0x8080808080808080ull;
    qsizetype i = 0;
#if QV_ASCII_AVX2
    if (size >= 128 && __builtin_cpu_supports("avx2"))
        i = ASCIIBlocksAVX2(data, size);
#endif
#if defined(__SSE2__)
    // Blocks of 64 bytes OR'd together: four vector loads, and the high bits in one mask.
    for (; i + 64 <= size; i += 64)
    {
        const char* block = data + i;
        const __m128i any = _mm_or_si128(
            _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block)),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16))),
            _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 32)),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 48))));
        if (_mm_movemask_epi8(any) != 0)
            break;
    }
#else
    // Blocks of 64 bytes OR'd together, which compilers turn into a few vector instructions.
    for (; i + 64 <= size; i += 64)
    {
        uint64_t words[8];
        std::memcpy(words, data + i, 64);
        uint64_t any = 0;
        for (uint64_t word : words)
            any |= word;
        if (any & kHighBits)
            break;
    }
#endif
    for (; i + 8 <= size; i += 8)
    {
        uint64_t word;
        std::memcpy(&word, data + i, 8);
        if (word & kHighBits)
            break;
    }
    while (i < size && static_cast<unsigned char>(data[i]) < 0x80)
        ++i;
    return i;
}

// Accepts exactly what QByteArrayView::isValidUtf8 accepts.
inline bool IsValidUTF8(QByteArrayView bytes)
{
    // Every byte of the ASCII run is a whole character, so the rest is checked on its own.
    const qsizetype ascii = ASCIIPrefixLength(bytes);
    return ascii == bytes.size() || bytes.sliced(ascii).isValidUtf8();
}
} // namespace qvr
