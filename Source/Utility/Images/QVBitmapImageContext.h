// An offscreen 32-bit surface of an exact pixel size, drawn with a QPainter, whose pixel words the
// image utilities and the image matcher read. The buffer is the object's own: a QImage in
// Format_ARGB32_Premultiplied wraps it, rows from the top, exactly width × 4 bytes a row, so
// pixel (x, y) is word y × width + x.
//
// The painter starts in the unflipped coordinates that every drawing rule of the image
// utilities is written in: origin at the bottom left, y upwards, one unit a pixel.
//
// Alpha information names the bytes' order in memory: kLittleEndian (and its alternate) is the
// QImage's own layout, 0xAARRGGBB words (B, G, R, A bytes here); kDefault keeps A, R, G, B in
// memory, which the buffer reaches by swapping each word when it is taken (ExtractPixels). Its
// words are then in no native order, so GetPixels refuses it.
#pragma once

#include <cstdint>
#include <memory>

#include <QtGui/QImage>
#include <QtGui/QPainter>

class QVBitmapImageContext
{
public:
    enum class AlphaInfo : uint32_t
    {
        kDefault = 0,
        kLittleEndian = 1,
        kLittleEndianAlternate = 2,
    };
    // Qt paints in sRGB whatever the label; the label is kept for what reads it.
    enum class ColorSpace : uint32_t
    {
        kGenericRGB = 0,
        kDeviceRGB = 1,
    };

    // The buffer is not cleared: every user fills or copies over the whole surface. A width or
    // height of 0 (or one a QImage cannot hold) leaves the object empty. A byte count beyond 64
    // bits throws std::bad_alloc, as the allocation itself would.
    QVBitmapImageContext(uint64_t width, uint64_t height, AlphaInfo alphaInfo, ColorSpace colorSpace);
    ~QVBitmapImageContext();
    QVBitmapImageContext(const QVBitmapImageContext&) = delete;
    QVBitmapImageContext& operator=(const QVBitmapImageContext&) = delete;

    // The painter, or null when the object is empty or its pixels were taken.
    QPainter* GetContext() const { return mContext.get(); }
    // The pixel words; null (with a report) without a buffer or for kDefault.
    uint32_t* GetPixels();
    // Ends drawing and hands the buffer over; null the second time.
    std::unique_ptr<uint8_t[]> ExtractPixels();
    // A copy of the current contents (Format_ARGB32_Premultiplied); a null image when the
    // object is empty or its pixels were taken.
    QImage MakeImage();

    uint64_t Width() const { return mWidth; }
    uint64_t Height() const { return mHeight; }
    uint64_t BytesPerRow() const { return mBytesPerRow; }
    AlphaInfo GetAlphaInfo() const { return mAlphaInfo; }
    ColorSpace GetColorSpace() const { return mColorSpace; }

private:
    uint64_t mWidth;
    uint64_t mHeight;
    AlphaInfo mAlphaInfo;
    uint64_t mBytesPerRow;
    std::unique_ptr<uint8_t[]> mBitmapData;
    std::unique_ptr<QPainter> mContext;
    ColorSpace mColorSpace;
    QImage mSurface; // wraps mBitmapData
};
