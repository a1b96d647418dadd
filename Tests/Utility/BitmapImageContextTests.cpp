#include <gtest/gtest.h>

#include <cstring>

#include "LogTestSupport.h"
#include "TestSupport.h"
#include "Utility/Images/QVBitmapImageContext.h"

namespace
{

using AlphaInfo = QVBitmapImageContext::AlphaInfo;
using ColorSpace = QVBitmapImageContext::ColorSpace;

void Fill(QVBitmapImageContext& context, const QColor& colour)
{
    QPainter& painter = *context.GetContext();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(QRectF(0, 0, double(context.Width()), double(context.Height())), colour);
}

} // namespace

// The words the image matcher and the trims read: 0xAARRGGBB, premultiplied, in both
// little-endian variants and whatever the colour space.
TEST(BitmapImageContext, PixelWordsArePremultipliedARGB)
{
    struct Case
    {
        AlphaInfo alpha;
        ColorSpace space;
        QColor colour;
        uint32_t word;
    };
    const Case cases[] = {
        {AlphaInfo::kLittleEndian, ColorSpace::kGenericRGB, QColor(255, 0, 0), 0xFFFF0000u},
        {AlphaInfo::kLittleEndianAlternate, ColorSpace::kDeviceRGB, QColor(255, 0, 0), 0xFFFF0000u},
        {AlphaInfo::kLittleEndian, ColorSpace::kDeviceRGB, QColor(255, 255, 255, 128), 0x80808080u},
        {AlphaInfo::kLittleEndian, ColorSpace::kGenericRGB, QColor(0, 0, 0, 0), 0x00000000u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.colour.name(QColor::HexArgb).toStdString());
        QVBitmapImageContext context(1, 1, c.alpha, c.space);
        ASSERT_NE(context.GetContext(), nullptr);
        EXPECT_EQ(context.BytesPerRow(), 4u);
        Fill(context, c.colour);
        ASSERT_NE(context.GetPixels(), nullptr);
        EXPECT_EQ(context.GetPixels()[0], c.word);
    }
}

// Rows run from the top and the painter draws with y upwards: a unit square at the painter's
// origin lands in the last row of the buffer.
TEST(BitmapImageContext, RowsFromTheTopUnderUnflippedDrawing)
{
    QVBitmapImageContext context(3, 2, AlphaInfo::kLittleEndian, ColorSpace::kGenericRGB);
    Fill(context, Qt::transparent);
    context.GetContext()->fillRect(QRectF(0, 0, 1, 1), QColor(0, 0, 255));
    const uint32_t* words = context.GetPixels();
    EXPECT_EQ(words[3], 0xFF0000FFu); // (0, 1): bottom left
    EXPECT_EQ(words[0], 0u);
    const QImage image = context.MakeImage();
    ASSERT_EQ(image.size(), QSize(3, 2));
    EXPECT_EQ(image.pixel(0, 1), 0xFF0000FFu);
}

TEST(BitmapImageContext, DefaultKeepsARGBBytesAndRefusesWords)
{
    ScopedLogPreferences log({});
    QVBitmapImageContext context(2, 1, AlphaInfo::kDefault, ColorSpace::kGenericRGB);
    Fill(context, QColor(255, 0, 0));
    EXPECT_EQ(context.GetPixels(), nullptr);
    EXPECT_EQ(log.Lines().filter(QStringLiteral("Assertion Failed: mAlphaInfo != AlphaInfo::kDefault")).size(), 1);
    std::unique_ptr<uint8_t[]> bytes = context.ExtractPixels();
    ASSERT_TRUE(bytes);
    const uint8_t expected[] = {255, 255, 0, 0, 255, 255, 0, 0};
    EXPECT_EQ(std::memcmp(bytes.get(), expected, sizeof expected), 0);

    // Any other value reads as the default.
    QVBitmapImageContext other(1, 1, AlphaInfo(7), ColorSpace::kGenericRGB);
    EXPECT_EQ(other.GetAlphaInfo(), AlphaInfo::kDefault);
}

TEST(BitmapImageContext, ExtractedPixelsOutliveTheContext)
{
    std::unique_ptr<uint8_t[]> bytes;
    {
        QVBitmapImageContext context(4, 4, AlphaInfo::kLittleEndian, ColorSpace::kDeviceRGB);
        Fill(context, QColor(0, 255, 0));
        bytes = context.ExtractPixels();
        EXPECT_EQ(context.GetContext(), nullptr);
        EXPECT_EQ(context.GetPixels(), nullptr);
        EXPECT_FALSE(context.ExtractPixels());
        EXPECT_TRUE(context.MakeImage().isNull());
    }
    ASSERT_TRUE(bytes);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(reinterpret_cast<const uint32_t*>(bytes.get())[i], 0xFF00FF00u);
}

TEST(BitmapImageContext, EmptySizesGiveAnEmptyObject)
{
    for (const auto& [width, height] : {std::pair<uint64_t, uint64_t>{0, 0}, {0, 5}, {5, 0}, {uint64_t(1) << 31, 1}})
    {
        SCOPED_TRACE(width);
        QVBitmapImageContext context(width, height, AlphaInfo::kLittleEndian, ColorSpace::kGenericRGB);
        EXPECT_EQ(context.GetContext(), nullptr);
        EXPECT_FALSE(context.ExtractPixels());
        EXPECT_EQ(context.GetPixels(), nullptr);
    }
    ScopedLogPreferences log({});
    QVBitmapImageContext empty(0, 3, AlphaInfo::kLittleEndian, ColorSpace::kGenericRGB);
    EXPECT_EQ(empty.GetPixels(), nullptr);
    EXPECT_EQ(log.Lines().filter(QStringLiteral("Assertion Failed: !!mBitmapData")).size(), 1);
    EXPECT_THROW(QVBitmapImageContext(uint64_t(1) << 40, uint64_t(1) << 40, AlphaInfo::kLittleEndian,
                                      ColorSpace::kGenericRGB),
                 std::bad_alloc);
}
