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

namespace ClipboardImageFlavourTests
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

QVImage Solid(int width, int height, QRgb colour, QSizeF points = QSizeF())
{
    QImage pixels(width, height, QImage::Format_ARGB32);
    pixels.fill(colour);
    return *QVImage::FromQImage(pixels, points.isEmpty() ? std::nullopt : std::optional<QSizeF>(points));
}

// What a set's digest is when its flavour was made at once, as by a program that copied it.
QString EagerDigest(const QVImage& image)
{
    const auto deferred = XClipboardDataSet::MakeShared(image);
    const QByteArray tiff = deferred->GetFlavorData(ClipboardType::kTIFF).value_or(QByteArray());
    return XClipboardDataSet::MakeShared(QVariantList{
                                             QVariantMap{{QStringLiteral("Key"), ClipboardType::kTIFF}, {QStringLiteral("Data"), tiff}}})
        ->GetMD5NSString();
}

std::shared_ptr<XClipboardDataSet> FlavourSet(const std::vector<std::pair<QString, QByteArray>>& flavours)
{
    QVariantList array;
    for (const auto& [type, data] : flavours)
        array.append(QVariantMap{{QStringLiteral("Key"), type}, {QStringLiteral("Data"), data}});
    return XClipboardDataSet::MakeShared(array);
}

// Equality of a picture not yet encoded with other sets is decided from the pixels where they
// tell, and always agrees with the digests the encoded sets would have.
TEST_F(ClipboardImageFlavour, EqualityOfDeferredPicturesAgreesWithTheirDigests)
{
    const QVImage red = Solid(40, 30, qRgba(200, 10, 10, 255));
    QImage dotted(40, 30, QImage::Format_ARGB32);
    dotted.fill(qRgba(200, 10, 10, 255));
    dotted.setPixel(39, 29, qRgba(200, 10, 11, 255));
    const QByteArray redTIFF = *XClipboardDataSet::MakeShared(red)->GetFlavorData(ClipboardType::kTIFF);
    struct Case
    {
        const char* name;
        std::function<std::shared_ptr<XClipboardDataSet>()> other;
        bool equal;
    };
    const Case cases[] = {
        {"the same pixels in another picture", [&] { return XClipboardDataSet::MakeShared(Solid(40, 30, qRgba(200, 10, 10, 255))); }, true},
        {"the same pixels at another resolution", [&] { return XClipboardDataSet::MakeShared(Solid(40, 30, qRgba(200, 10, 10, 255), QSizeF(20, 15))); }, false},
        {"one pixel differs", [&] { return XClipboardDataSet::MakeShared(*QVImage::FromQImage(dotted)); }, false},
        {"another size", [&] { return XClipboardDataSet::MakeShared(Solid(30, 40, qRgba(200, 10, 10, 255))); }, false},
        {"the encoded picture", [&] { return FlavourSet({{ClipboardType::kTIFF, redTIFF}}); }, true},
        {"another encoded picture of the same size",
         [&] { return FlavourSet({{ClipboardType::kTIFF, *XClipboardDataSet::MakeShared(*QVImage::FromQImage(dotted))->GetFlavorData(ClipboardType::kTIFF)}}); },
         false},
        {"the encoded picture beside text", [&] { return FlavourSet({{ClipboardType::kTIFF, redTIFF}, {ClipboardType::kUTF8PlainText, "red"}}); }, false},
        {"text", [&] { return XClipboardDataSet::MakeShared(QStringLiteral("red")); }, false},
        {"nothing", [&] { return FlavourSet({}); }, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto deferred = XClipboardDataSet::MakeShared(red);
        const auto other = c.other();
        EXPECT_EQ(*deferred == *other, c.equal);
        EXPECT_EQ(*other == *XClipboardDataSet::MakeShared(red), c.equal) << "either way round";
        // Whatever was decided, the digests say the same.
        EXPECT_EQ(deferred->GetMD5NSString() == other->GetMD5NSString(), c.equal);
    }
}

// Steps of a picture chain on the system clipboard encode nothing; the history still tells equal
// pictures apart from different ones, and the digests are those of pictures encoded at once.
TEST_F(ClipboardImageFlavour, AChainOnTheClipboardEncodesNothingUntilADigestIsNeeded)
{
    const QRgb colours[] = {qRgba(1, 2, 3, 255), qRgba(4, 5, 6, 255), qRgba(7, 8, 9, 128)};
    for (QRgb colour : colours)
        XClipboardHistory::PlaceInClipboard(XClipboardDataSet::MakeShared(Solid(64, 48, colour)), false);
    // The first picture again, as a new value: it moves to the front.
    XClipboardHistory::PlaceInClipboard(XClipboardDataSet::MakeShared(Solid(64, 48, colours[0])), false);
    ASSERT_EQ(XClipboardHistory::Count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(XClipboardHistory::Get(i)->IsImageEncodingDeferred()) << i;
    EXPECT_EQ(XClipboardHistory::Get(0)->Image()->PixelAt(0, 0), colours[0]);
    EXPECT_EQ(XClipboardHistory::Get(1)->Image()->PixelAt(0, 0), colours[2]);

    EXPECT_EQ(XClipboardHistory::Get(1)->GetMD5NSString(), EagerDigest(Solid(64, 48, colours[2])));
    EXPECT_FALSE(XClipboardHistory::Get(1)->IsImageEncodingDeferred());
    EXPECT_TRUE(XClipboardHistory::Get(0)->IsImageEncodingDeferred());
    // Another program pasting the current picture gets the encoding the set then keeps.
    const QVResult<QByteArray> served = mPasteboard->Read(QStringLiteral("image/tiff"));
    ASSERT_TRUE(served);
    EXPECT_EQ(*served, XClipboardHistory::Get(0)->GetFlavorData(ClipboardType::kTIFF));
}

// Pixels kept for pictures behind the newest are bounded: past the budget the oldest are encoded
// on a worker thread and let go of, and the history stays as it was.
TEST_F(ClipboardImageFlavour, PixelsKeptForOlderPicturesAreBounded)
{
    QVPreferences::Set(QVPreferences::kMaxClipboardHistoryID, uint32_t(50));
    // 16 MiB of pixels each: entries 1 to 4 fit in 64 MiB, entry 5 is past it.
    for (int i = 0; i < 6; ++i)
        XClipboardHistory::PlaceInClipboard(XClipboardDataSet::MakeShared(Solid(2048, 2048, qRgba(i, 0, 0, 255))), false);
    ASSERT_EQ(XClipboardHistory::Count(), 6);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([] { return !XClipboardHistory::Get(5)->IsImageEncodingDeferred(); }, 30));
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(XClipboardHistory::Get(i)->IsImageEncodingDeferred()) << i;
    EXPECT_EQ(XClipboardHistory::Get(5)->Image()->PixelAt(7, 7), qRgba(0, 0, 0, 255));
    EXPECT_EQ(XClipboardHistory::Get(5)->GetMD5NSString(), EagerDigest(Solid(2048, 2048, qRgba(0, 0, 0, 255))));
}

// Saving writes every deferred picture's encoding; the history read back has the same digests.
TEST_F(ClipboardImageFlavour, SavedHistoryHoldsTheEncodedPictures)
{
    QVPreferences::SetBoolean(QVPreferences::kSaveClipboardHistoryID, true);
    std::vector<QString> digests;
    for (int i = 0; i < 3; ++i)
    {
        const QVImage picture = Solid(33 + i, 21, qRgba(10 * i, 20, 30, 255));
        digests.insert(digests.begin(), EagerDigest(picture));
        XClipboardHistory::PlaceInClipboard(XClipboardDataSet::MakeShared(picture), false);
    }
    XClipboardHistory::Save();
    XClipboardHistory::ResetForTesting();
    XClipboardHistory::Load();
    ASSERT_EQ(XClipboardHistory::Count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(XClipboardHistory::Get(i)->GetMD5NSString(), digests[size_t(i)]) << i;
    QVPreferences::Remove(QVPreferences::kSaveClipboardHistoryID);
}

// A text is kept once, as its UTF-8 flavour, wherever that gives it back exactly; texts it would
// not give back keep their own copy.
TEST(ClipboardTextKeptOnce, TextsReadBackAsTheyWere)
{
    const QString texts[] = {
        QStringLiteral("plain"),
        QString(),
        QStringLiteral("Grüße € 𝄞"),
        QString(QChar(0xFEFF)) + QStringLiteral("after a byte-order mark"),
        QStringLiteral("lone ") + QChar(0xD800) + QStringLiteral(" surrogate"),
        // Password shapes: 10 units, and 31 units in 56 bytes.
        QStringLiteral("xK9#mQ2!pL"),
        QString(25, QChar(0xE9)) + QStringLiteral("12#$%!"),
        QStringLiteral("xK9#mQ2!pLxK9#mQ2!pLxK9#mQ2!pLx"),
    };
    for (const QString& text : texts)
    {
        SCOPED_TRACE(text.toStdString());
        const auto set = XClipboardDataSet::MakeShared(text);
        EXPECT_EQ(set->PlainText(), text) << "before completion";
        const bool password = set->LooksLikePassword();
        EXPECT_EQ(password, text.contains(QLatin1Char('#')));
        set->CompleteInitialization();
        EXPECT_EQ(set->LooksLikePassword(), password);
        const QByteArray utf8 = text.toUtf8();
        EXPECT_EQ(set->GetFlavorData(ClipboardType::kUTF8PlainText), utf8) << "made on completion";
        EXPECT_EQ(set->PlainText(), text);
        EXPECT_EQ(set->RequireGetText(), text);
        EXPECT_EQ(set->AttributedString(false)->String(), text);
        const auto read = FlavourSet({{ClipboardType::kUTF8PlainText, utf8}});
        EXPECT_TRUE(*read == *set);
    }
}

} // namespace ClipboardImageFlavourTests
