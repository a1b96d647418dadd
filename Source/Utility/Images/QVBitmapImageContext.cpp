#include "Utility/Images/QVBitmapImageContext.h"

#include <climits>
#include <new>

#include <QtEndian>

#include "XCAF/XErrorHandler.h"

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the buffer's word layout is 0xAARRGGBB in B, G, R, A bytes");

QVBitmapImageContext::QVBitmapImageContext(uint64_t width, uint64_t height, AlphaInfo alphaInfo, ColorSpace colorSpace)
    : mWidth(width), mHeight(height),
      mAlphaInfo(alphaInfo == AlphaInfo::kLittleEndian || alphaInfo == AlphaInfo::kLittleEndianAlternate ? alphaInfo
                                                                                                        : AlphaInfo::kDefault),
      mBytesPerRow(width * 4), mColorSpace(colorSpace == ColorSpace::kDeviceRGB ? colorSpace : ColorSpace::kGenericRGB)
{
    uint64_t bytes = 0;
    if (__builtin_mul_overflow(width, height, &bytes) || __builtin_mul_overflow(bytes, uint64_t(4), &bytes))
        throw std::bad_alloc();
    // A QImage holds int sizes and an int byte count a row.
    if (width == 0 || height == 0 || width > uint64_t(INT_MAX / 4) || height > uint64_t(INT_MAX))
        return;
    mBitmapData.reset(new uint8_t[bytes]);
    mSurface = QImage(mBitmapData.get(), int(width), int(height), qsizetype(mBytesPerRow),
                      QImage::Format_ARGB32_Premultiplied);
    auto painter = std::make_unique<QPainter>();
    if (mSurface.isNull() || !painter->begin(&mSurface))
    {
        mSurface = QImage();
        mBitmapData.reset();
        return;
    }
    painter->translate(0, double(height));
    painter->scale(1, -1);
    mContext = std::move(painter);
}

QVBitmapImageContext::~QVBitmapImageContext()
{
    if (mContext)
        mContext->end();
    mContext.reset();
    mSurface = QImage();
}

uint32_t* QVBitmapImageContext::GetPixels()
{
    if (!mBitmapData)
    {
        QVAssertFailed("!!mBitmapData");
        return nullptr;
    }
    if (mAlphaInfo == AlphaInfo::kDefault)
    {
        QVAssertFailed("mAlphaInfo != AlphaInfo::kDefault");
        return nullptr;
    }
    return reinterpret_cast<uint32_t*>(mBitmapData.get());
}

std::unique_ptr<uint8_t[]> QVBitmapImageContext::ExtractPixels()
{
    if (mContext)
        mContext->end();
    mContext.reset();
    mSurface = QImage();
    if (mBitmapData && mAlphaInfo == AlphaInfo::kDefault)
    {
        auto* words = reinterpret_cast<uint32_t*>(mBitmapData.get());
        for (uint64_t i = 0, n = mWidth * mHeight; i < n; ++i)
            words[i] = qToBigEndian(words[i]);
    }
    return std::move(mBitmapData);
}

QImage QVBitmapImageContext::MakeImage()
{
    if (!mContext)
        return QImage();
    // The raster painter writes straight into the buffer: there is nothing to flush.
    return mSurface.copy();
}
