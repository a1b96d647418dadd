// A picture put on a clipboard: the TIFF flavour other programs receive and the digest the
// history keys it by are fixed values for a fixed picture, however and whenever they are made.
#include <gtest/gtest.h>

#include <QCryptographicHash>

#include "Defines/QVPreferences.h"
#include "MFramework/XClipboardDataSet.h"
#include "MFramework/XClipboardHistory.h"
#include "Platform/MemoryPasteboard.h"
#include "TestSupport.h"
#include "Utility/Files/ChunkedFileRead.h"
#include "Utility/Files/ChunkedFileWrite.h"

namespace
{

// Gradients, a hard edge and partial transparency: every part of the encoder (predictor, LZW
// table resets, the alpha sample, the resolution) shows in the bytes.
QVImage PinnedPicture()
{
    QImage pixels(97, 61, QImage::Format_ARGB32);
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x)
        {
            const int alpha = x < 40 ? 255 : 64 + (x * 3 + y) % 192;
            pixels.setPixel(x, y, qRgba((x * 5) % 256, (y * 7) % 256, (x * y) % 256, alpha));
        }
    // 144 × 144 dots per inch.
    return *QVImage::FromQImage(pixels, QSizeF(48.5, 30.5));
}

QVImage Noise(int width, int height, uint32_t seed)
{
    QImage pixels(width, height, QImage::Format_ARGB32);
    uint32_t x = 2463534242u ^ seed;
    for (int row = 0; row < height; ++row)
    {
        auto* words = reinterpret_cast<uint32_t*>(pixels.scanLine(row));
        for (int column = 0; column < width; ++column)
        {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            words[column] = x | 0xFF000000u;
        }
    }
    return *QVImage::FromQImage(pixels);
}

QString MD5Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper());
}

// The values this program has always produced for PinnedPicture.
const QString kPinnedTIFFBytesMD5 = QStringLiteral("35D3A725AE1185EC011710F2E53BF8EE");
constexpr qsizetype kPinnedTIFFLength = 6294;
const QString kPinnedDigest = QStringLiteral("80E522207690C8FC106154E310F86C20");

class ClipboardImageFlavour : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TestSupport::PrivateBus());
        Platform::XPasteboard::Install(mPasteboard);
        XClipboardHistory::ResetForTesting();
    }
    void TearDown() override
    {
        XClipboardHistory::ResetForTesting();
        Platform::XPasteboard::Install(nullptr);
        QVPreferences::Remove(QVPreferences::kMaxClipboardHistoryID);
    }

    std::shared_ptr<Platform::MemoryPasteboard> mPasteboard = std::make_shared<Platform::MemoryPasteboard>();
};

} // namespace

TEST_F(ClipboardImageFlavour, BytesAndDigestArePinnedWhicheverNeedComesFirst)
{
    struct Need
    {
        const char* name;
        std::function<void(XClipboardDataSet&)> first;
    };
    const Need needs[] = {
        {"digest", [](XClipboardDataSet& set) { (void)set.GetMD5NSString(); }},
        {"flavour bytes", [](XClipboardDataSet& set) { (void)set.GetFlavorData(ClipboardType::kTIFF); }},
        {"stored form",
         [](XClipboardDataSet& set)
         {
             QByteArray bytes;
             ChunkedFileWrite writer(&bytes);
             set.SaveToChunkedFile(writer);
         }},
        {"flavour array", [](XClipboardDataSet& set) { (void)set.GetJustFlavoursPropertyList(); }},
        {"size", [](XClipboardDataSet& set) { (void)set.Size(); }},
    };
    for (const Need& need : needs)
    {
        SCOPED_TRACE(need.name);
        const auto set = XClipboardDataSet::MakeShared(PinnedPicture());
        need.first(*set);
        const std::optional<QByteArray> tiff = set->GetFlavorData(ClipboardType::kTIFF);
        ASSERT_TRUE(tiff);
        EXPECT_EQ(set->FlavorCount(), 1u);
        EXPECT_EQ(tiff->size(), kPinnedTIFFLength);
        EXPECT_EQ(MD5Hex(*tiff), kPinnedTIFFBytesMD5);
        EXPECT_EQ(set->GetMD5NSString(), kPinnedDigest);
        EXPECT_EQ(set->Size(), kPinnedTIFFLength);
    }
}

TEST_F(ClipboardImageFlavour, OtherProgramsReceiveThePinnedBytes)
{
    const auto set = XClipboardDataSet::MakeShared(PinnedPicture());
    XClipboardHistory::PlaceInClipboard(set, false);
    const QVResult<QByteArray> served = mPasteboard->Read(QStringLiteral("image/tiff"));
    ASSERT_TRUE(served) << served.error().toStdString();
    EXPECT_EQ(MD5Hex(*served), kPinnedTIFFBytesMD5);
    EXPECT_EQ(XClipboardHistory::Get(0)->GetMD5NSString(), kPinnedDigest);
    // The bytes read back make a set equal to the one placed.
    const auto readBack = XClipboardDataSet::MakeShared(
        QVariantList{QVariantMap{{QStringLiteral("Key"), ClipboardType::kTIFF}, {QStringLiteral("Data"), *served}}});
    EXPECT_TRUE(*readBack == *set);
}
