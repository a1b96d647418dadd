#include <gtest/gtest.h>

#include "Utility/Images/QVImage.h"

namespace
{

QByteArray Gradient(int width, int height)
{
    QByteArray bgra(width * height * 4, '\0');
    for (int i = 0; i < width * height; ++i)
    {
        bgra[i * 4] = char(i % 251);
        bgra[i * 4 + 1] = char(i / 7);
        bgra[i * 4 + 2] = char(200);
        bgra[i * 4 + 3] = char(255);
    }
    return bgra;
}

} // namespace

TEST(QVImage, RunTimeImagesSaveAsLosslessTIFF)
{
    const QByteArray pixels = Gradient(13, 9);
    const auto image = QVImage::FromBGRA(13, 9, pixels);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->PixelSize(), QSize(13, 9));
    const QByteArray tiff = image->EncodedData();
    EXPECT_TRUE(tiff.startsWith("II*") || tiff.startsWith("MM\0*")) << tiff.left(4).toHex().toStdString();
    EXPECT_EQ(image->EncodedData(), tiff); // encoded once

    const auto reread = QVImage::FromEncodedData(tiff);
    ASSERT_TRUE(reread && reread->HasPixels());
    ASSERT_EQ(reread->PixelSize(), QSize(13, 9));
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 13; ++x)
        {
            const int i = (y * 13 + x) * 4;
            const uint32_t expected = (uint32_t(uchar(pixels[i + 3])) << 24) | (uint32_t(uchar(pixels[i + 2])) << 16) |
                                      (uint32_t(uchar(pixels[i + 1])) << 8) | uint32_t(uchar(pixels[i]));
            ASSERT_EQ(reread->PixelAt(x, y), expected) << x << "," << y;
        }
    EXPECT_EQ(reread->PixelAt(13, 0), 0u);
    EXPECT_EQ(reread->CompareData(*image), 0);

    EXPECT_FALSE(QVImage::FromBGRA(13, 9, pixels.left(10)));
    EXPECT_FALSE(QVImage::FromBGRA(0, 9, QByteArray()));
}

TEST(QVImage, LoadedBytesRoundTripExactly)
{
    // A three-channel 5 by 4 PNG of red 30, green 20, blue 10: saved bytes stay the file's own,
    // pixels arrive as BGRA.
    const QByteArray bytes = QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAUAAAAECAIAAADJUWIXAAAAEElEQVR4nGOQE+FCRgwk8gGX0ASx2ww0MQAAAABJRU5ErkJggg==");
    const auto image = QVImage::FromEncodedData(bytes);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->EncodedData(), bytes);
    EXPECT_EQ(image->PixelSize(), QSize(5, 4));
    EXPECT_EQ(image->PixelAt(3, 2), 0xFF1E140Au);

    // Data no codec reads is kept as it was and has no pixels.
    const auto junk = QVImage::FromEncodedData(QByteArray("not an image"));
    ASSERT_TRUE(junk);
    EXPECT_FALSE(junk->HasPixels());
    EXPECT_EQ(junk->EncodedData(), QByteArray("not an image"));
    EXPECT_FALSE(QVImage::FromEncodedData(QByteArray()));

    EXPECT_LT(QVImage::FromEncodedData("abc")->CompareData(*QVImage::FromEncodedData("abd")), 0);
    EXPECT_GT(QVImage::FromEncodedData("abcd")->CompareData(*QVImage::FromEncodedData("abc")), 0);
}
