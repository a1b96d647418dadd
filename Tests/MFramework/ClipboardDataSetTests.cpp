#include <gtest/gtest.h>

#include <QDir>
#include <QUrl>

#include "Defines/QVPreferences.h"
#include "MFramework/XClipboardDataSet.h"
#include "Platform/MemoryPasteboard.h"
#include "TestSupport.h"
#include "Utility/Files/ChunkedFileRead.h"
#include "Utility/Files/ChunkedFileWrite.h"
#include "Utility/Files/MMD5.h"
#include "Utility/Images/QVImageExtensions.h"

namespace ClipboardDataSetTests
{

std::shared_ptr<XClipboardDataSet> Flavours(const std::vector<std::pair<QString, QByteArray>>& flavours)
{
    QVariantList array;
    for (const auto& [type, data] : flavours)
        array.append(QVariantMap{{QStringLiteral("Key"), type}, {QStringLiteral("Data"), data}});
    return XClipboardDataSet::MakeShared(array);
}

QVImage Solid(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(10, 200, 30));
    return *QVImage::FromQImage(image);
}

QByteArray Png(int width, int height)
{
    return *qvr::dataRepresentationOfType(Solid(width, height), qvr::BitmapFileType::PNG);
}

// Sets preferences read once per process for one test.
class ClipboardDataSetPreferences : public testing::Test
{
protected:
    void TearDown() override
    {
        QVPreferences::Remove(QVPreferences::kClipboardSwitcherDisplayTotalSizeID);
        QVPreferences::Remove(QVPreferences::kLooksLikePasswordID);
        QVPreferences::Remove(QVPreferences::kLooksLikeNotPasswordID);
        XClipboardDataSet::ReloadPreferencesForTesting();
    }
};

TEST(ClipboardDataSet, DigestIsTheFlavoursAloneInTypeOrder)
{
    auto first = Flavours({{"public.utf8-plain-text", "hello"}, {"public.rtf", "{\\rtf1 hello}"}});
    auto second = Flavours({{"public.rtf", "{\\rtf1 hello}"}, {"public.utf8-plain-text", "hello"}});
    second->SetSourceBundleID(QStringLiteral("org.example.other"));
    second->SetDate(QDateTime::fromSecsSinceEpoch(0, Qt::UTC));
    EXPECT_TRUE(*first == *second);
    EXPECT_EQ(first->GetMD5NSString(), second->GetMD5NSString());
    // Type then bytes, sorted by type, nothing between them.
    EXPECT_EQ(first->GetMD5NSString(), MMD5::SimpleGetString(QByteArray("public.rtf{\\rtf1 hello}"
                                                                        "public.utf8-plain-texthello")));
    EXPECT_EQ(first->GetClipboardTriggerValue(), "QVClipboardHistory:" + first->GetMD5NSString());
    EXPECT_FALSE(*first == *Flavours({{"public.utf8-plain-text", "hello"}}));

    auto none = Flavours({});
    EXPECT_EQ(none->GetMD5NSString(), QString(32, u'0'));
    EXPECT_EQ(none->Size(), 0);
    EXPECT_TRUE(none->IsEmpty());
}

// The digest is the identity the contents had when the set was completed, whether or not it was
// asked for before a flavour was added.
TEST(ClipboardDataSet, DigestKeepsTheContentsItWasCompletedWith)
{
    const QString completed = MMD5::SimpleGetString(QByteArray("public.utf8-plain-texthello"));
    for (const bool askedFirst : {true, false})
    {
        SCOPED_TRACE(askedFirst);
        auto set = Flavours({{"public.utf8-plain-text", "hello"}});
        if (askedFirst)
        {
            EXPECT_EQ(set->GetMD5NSString(), completed);
        }
        set->InsertClipData(QStringLiteral("public.rtf"), QByteArray("{\\rtf1 hello}"));
        EXPECT_EQ(set->GetMD5NSString(), completed);
        EXPECT_TRUE(*set == *Flavours({{"public.utf8-plain-text", "hello"}}));
    }
}

TEST(ClipboardDataSet, TextOnlyBuildsItsFlavoursWhenAskedFor)
{
    auto text = XClipboardDataSet::MakeShared(QStringLiteral("just text"));
    EXPECT_EQ(text->CompleteState(), XClipboardDataSetCompleteState::kTextOnly);
    EXPECT_FALSE(text->IsEmpty());
    EXPECT_EQ(text->GetDefaultTitle(), "just text");
    EXPECT_EQ(text->CompleteState(), XClipboardDataSetCompleteState::kTextOnly);
    EXPECT_EQ(text->GetMD5NSString(), MMD5::SimpleGetString(QByteArray("public.utf8-plain-textjust text")));
    EXPECT_EQ(text->CompleteState(), XClipboardDataSetCompleteState::kComplete);
    EXPECT_EQ(text->GetFlavorData(ClipboardType::kUTF8PlainText), QByteArray("just text"));
    EXPECT_TRUE(*text == *Flavours({{"public.utf8-plain-text", "just text"}}));
}

TEST_F(ClipboardDataSetPreferences, SizeIsTheLargestFlavourOrTheTotal)
{
    const std::vector<std::pair<QString, QByteArray>> flavours = {{"a", QByteArray(10, 'x')},
                                                                  {"b", QByteArray(300, 'y')}};
    EXPECT_EQ(Flavours(flavours)->Size(), 300);
    QVPreferences::SetBoolean(QVPreferences::kClipboardSwitcherDisplayTotalSizeID, true);
    XClipboardDataSet::ReloadPreferencesForTesting();
    EXPECT_EQ(Flavours(flavours)->Size(), 310);
}

TEST(ClipboardDataSet, TextEquivalentTakesTheFirstFlavourThatDecodes)
{
    const QString path = QDir(TestSupport::TestRoot()).filePath(QStringLiteral("a picture.png"));
    ASSERT_TRUE(TestSupport::WriteFile(path, Png(4, 3)));
    const QByteArray fileURL = QUrl::fromLocalFile(path).toEncoded();
    struct Case
    {
        const char* name;
        std::vector<std::pair<QString, QByteArray>> flavours;
        std::optional<QString> text;
    };
    const Case cases[] = {
        {"UTF-8", {{"public.utf8-plain-text", "caf\xC3\xA9"}}, QStringLiteral("café")},
        {"UTF-16 little-endian",
         {{"public.utf16-plain-text", QByteArray("h\0i\0", 4)}},
         QStringLiteral("hi")},
        {"bad UTF-8 falls back",
         {{"public.utf8-plain-text", "\xC3\x28"}, {"public.utf16-plain-text", QByteArray("o\0k\0", 4)}},
         QStringLiteral("ok")},
        {"UTF-8 after a long ASCII run",
         {{"public.utf8-plain-text", "The quick brown fox jumps over the lazy dog, caf\xC3\xA9"}},
         QStringLiteral("The quick brown fox jumps over the lazy dog, café")},
        {"bad UTF-8 after sixteen ASCII bytes falls back",
         {{"public.utf8-plain-text", "sixteen letters!\xC3"},
          {"public.utf16-plain-text", QByteArray("o\0k\0", 4)}},
         QStringLiteral("ok")},
        {"bad UTF-8 after a long ASCII run falls back",
         {{"public.utf8-plain-text", "The quick brown fox jumps over the lazy dog\xC3 "},
          {"public.utf16-plain-text", QByteArray("o\0k\0", 4)}},
         QStringLiteral("ok")},
        {"UTF-16 with its mark",
         {{"public.utf16-external-plain-text", QByteArray("\xFE\xFF\0b\0e", 6)}},
         QStringLiteral("be")},
        {"plain text in Latin-1", {{"public.plain-text", "caf\xE9"}}, QStringLiteral("café")},
        {"web URL",
         {{"public.url", "https://example.com/a%20b"}},
         QStringLiteral("https://example.com/a%20b")},
        {"file URL gives the path", {{"public.file-url", fileURL}}, path},
        {"a MIME type of plain text", {{"text/plain;charset=utf-8", "mime"}}, QStringLiteral("mime")},
        {"no text", {{"public.png", Png(1, 1)}}, std::nullopt},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Flavours(c.flavours)->PlainText(), c.text);
    }

    auto file = Flavours({{"public.file-url", fileURL}});
    EXPECT_TRUE(file->HasImage());
    const auto image = file->Image();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->PixelSize(), QSize(4, 3));
    // The same through the file-reference factory.
    auto reference = XClipboardDataSet::MakeShared(XClipboardDataSetSourceKind::kFileReference, path);
    EXPECT_EQ(reference->PlainText(), path);
    EXPECT_EQ(reference->Image()->PixelSize(), QSize(4, 3));
}

TEST_F(ClipboardDataSetPreferences, PasswordShapes)
{
    const std::pair<const char*, bool> cases[] = {
        {"abc12def!xyz", true},          // letters, digits and a symbol
        {"Tr0ub4dor&3", true},           //
        {"correct-horse-battery", true}, // three hyphenated words
        {"has white space 12!", false},  //
        {"password123", false},          // letters then digits
        {"std::vector2", false},         // a qualified name
        {"example.com", false},          // a domain
        {"ab1@example.com", false},      // an e-mail address first
        {"https://x.y/1", false},        // a scheme
        {"a1!b2", false},                // 5 characters
        {"aaaaaaaaaaaaaaaaaaaaaaaaaa1!2#3", true},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaa1!2#34", false}, // 32 characters
        {"plainwords", false},                       // nothing but letters
    };
    for (const auto& [text, password] : cases)
        EXPECT_EQ(XClipboardDataSet::MakeShared(QString::fromUtf8(text))->LooksLikePassword(), password)
            << text;

    // The user's patterns come first, inside the length rule.
    QVPreferences::Set(QVPreferences::kLooksLikePasswordID, QStringLiteral("^plain"));
    QVPreferences::Set(QVPreferences::kLooksLikeNotPasswordID, QStringLiteral("^abc"));
    XClipboardDataSet::ReloadPreferencesForTesting();
    EXPECT_TRUE(XClipboardDataSet::MakeShared(QStringLiteral("plainwords"))->LooksLikePassword());
    EXPECT_FALSE(XClipboardDataSet::MakeShared(QStringLiteral("abc12def!xyz"))->LooksLikePassword());
    EXPECT_FALSE(XClipboardDataSet::MakeShared(QStringLiteral("plain"))->LooksLikePassword());
}

TEST(ClipboardDataSet, TallImageIsShrunkOffTheMainThread)
{
    auto set = XClipboardDataSet::MakeShared(Solid(301, 600));
    const QByteArray tiff = set->GetFlavorData(ClipboardType::kTIFF).value_or(QByteArray());
    EXPECT_TRUE(tiff.startsWith("II*") || tiff.startsWith(QByteArray("MM\0*", 4)));
    QSizeF full;
    std::optional<QVImage> small;
    bool needsShrink = false;
    ASSERT_TRUE(set->HasImage(full, small, needsShrink));
    EXPECT_EQ(full, QSizeF(301, 600));
    EXPECT_TRUE(needsShrink);
    set->CacheSmallImageAsync();
    ASSERT_TRUE(TestSupport::RunMainLoopUntil(
        [&]
        {
            set->HasImage(full, small, needsShrink);
            return !needsShrink;
        }));
    ASSERT_TRUE(small);
    // A factor of 4: 301 / 4 = 75.25 rounds up.
    EXPECT_EQ(small->PixelSize(), QSize(76, 150));
    EXPECT_EQ(set->GetExtendedDisplaySize(ClipboardSwitcherDisplayViewKind::kImage).left(12),
              QStringLiteral("301\u2006×\u2006600 / "));
}

TEST(ClipboardDataSet, BadCopyTitleAndTextShapes)
{
    EXPECT_TRUE(Flavours({{"com.apple.webarchive", "x"}})->IsBadCopy());
    EXPECT_FALSE(Flavours({{"com.apple.webarchive", "x"}, {"public.utf8-plain-text", "x"}})->IsBadCopy());

    EXPECT_EQ(XClipboardDataSet::MakeShared(QStringLiteral("   first line\nsecond line"))->GetDefaultTitle(),
              "first line");
    EXPECT_EQ(XClipboardDataSet::MakeShared(QString(300, u'z'))->GetDefaultTitle(), QString(100, u'z'));
    EXPECT_EQ(Flavours({{"public.png", Png(1, 1)}})->GetDefaultTitle(), std::nullopt);

    // Styled text offers RTF, our RTFD container and UTF-8, and reads back styled.
    QVTextAttributes bold;
    bold.bold = true;
    QVStyledText styled = QVStyledText::FromRuns(QStringLiteral("bold"), {QVTextRun{0, 4, bold}});
    styled.setWasPlainText(false);
    auto set = XClipboardDataSet::MakeShared(styled);
    QStringList types;
    set->ApplyBlock([&](const QString& type, const QByteArray&) { types << type; });
    EXPECT_EQ(types, (QStringList{"com.apple.flat-rtfd", "public.rtf", "public.utf8-plain-text"}));
    const auto back = set->AttributedString(false);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->String(), "bold");
    EXPECT_TRUE(back->AttributesAt(0).bold);
    EXPECT_FALSE(back->wasPlainText());
    EXPECT_EQ(set->GetExtendedDisplaySize(ClipboardSwitcherDisplayViewKind::kPlainText).left(10),
              QStringLiteral("4 / 1 / 1 "));
}

TEST(ClipboardDataSetStoredForms, ChunkSequenceRoundTrips)
{
    struct Case
    {
        const char* name;
        std::function<void(XClipboardDataSet&)> prepare;
        bool cacheFilled;
        bool imageCached;
    };
    const Case cases[] = {
        {"no cache", [](XClipboardDataSet&) {}, false, false},
        {"filled, no image",
         [](XClipboardDataSet& set)
         {
             QSizeF full;
             std::optional<QVImage> small;
             bool shrink = false;
             set.HasImage(full, small, shrink);
         },
         true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // An empty flavour is content too: it takes part in the digest.
        auto set =
            Flavours({{"public.utf8-plain-text", "text"}, {"dyn.x", QByteArray(3, '\0')}, {"dyn.y", ""}});
        set->SetSourceBundleID(QStringLiteral("org.example.app"));
        set->SetSourcePath(QStringLiteral("/usr/bin/app"));
        set->SetDate(QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
        c.prepare(*set);
        QByteArray bytes;
        {
            ChunkedFileWrite writer(&bytes);
            set->SaveToChunkedFile(writer);
            writer.WriteChunk(20001, QStringLiteral("the containing file's"), 0);
        }
        ChunkedFileRead reader(&bytes);
        auto back = XClipboardDataSet::MakeShared(reader);
        // A foreign tag ends the sequence and is left for the containing format.
        EXPECT_EQ(reader.GetTag(), 20001u);
        EXPECT_TRUE(*back == *set);
        EXPECT_EQ(back->PlainText(), "text");
        EXPECT_EQ(back->GetSourceBundleID(), "org.example.app");
        EXPECT_EQ(back->GetSourcePath(), "/usr/bin/app");
        EXPECT_EQ(back->GetDate(), set->GetDate());
        EXPECT_EQ(back->HasCachedSmallImage(), c.cacheFilled);
    }
}

TEST(ClipboardDataSetStoredForms, ImageCacheIsStoredOnlyWhenSmall)
{
    auto chunks = [](XClipboardDataSet& set)
    {
        QByteArray bytes;
        {
            ChunkedFileWrite writer(&bytes);
            set.SaveToChunkedFile(writer);
        }
        std::vector<uint32_t> tags;
        ChunkedFileRead reader(&bytes);
        while (!reader.Error() && reader.GetTag() != 1)
        {
            tags.push_back(reader.GetTag());
            reader.ReadData();
        }
        return std::pair{tags, bytes};
    };
    QSizeF full;
    std::optional<QVImage> small;
    bool shrink = false;

    auto tall = XClipboardDataSet::MakeShared(Solid(10, 600));
    tall->HasImage(full, small, shrink);
    ASSERT_TRUE(shrink);
    auto [tallTags, tallBytes] = chunks(*tall);
    EXPECT_EQ(tallTags, (std::vector<uint32_t>{10001, 10002, 10003, 10004, 10005}));
    ChunkedFileRead tallReader(&tallBytes);
    EXPECT_FALSE(XClipboardDataSet::MakeShared(tallReader)->HasCachedSmallImage());

    auto wide = XClipboardDataSet::MakeShared(Solid(40, 20));
    wide->HasImage(full, small, shrink);
    ASSERT_FALSE(shrink);
    auto [wideTags, wideBytes] = chunks(*wide);
    EXPECT_EQ(wideTags, (std::vector<uint32_t>{10001, 10002, 10003, 10004, 10005, 10006, 10007, 10008}));
    ChunkedFileRead wideReader(&wideBytes);
    auto back = XClipboardDataSet::MakeShared(wideReader);
    ASSERT_TRUE(back->HasImage(full, small, shrink));
    EXPECT_EQ(full, QSizeF(40, 20));
    EXPECT_EQ(small->PixelSize(), QSize(40, 20));
    EXPECT_FALSE(shrink);
}

TEST(ClipboardDataSetStoredForms, DatesWrapAndStringsAreShared)
{
    const std::pair<qint64, qint64> dates[] = {
        {-1, 4294967295},    // before 1970
        {4294967296 + 5, 5}, // after 2106
        {1700000000, 1700000000},
    };
    QByteArray bytes;
    {
        ChunkedFileWrite writer(&bytes);
        for (const auto& [stored, read] : dates)
        {
            auto set = Flavours({{"public.utf8-plain-text", "x"}});
            set->SetSourceBundleID(QStringLiteral("org.example.shared-source"));
            set->SetDate(QDateTime::fromMSecsSinceEpoch(stored * 1000 + (stored < 0 ? -400 : 400), Qt::UTC));
            set->SaveToChunkedFile(writer);
        }
    }
    EXPECT_EQ(bytes.count("org.example.shared-source"), 1);
    EXPECT_EQ(bytes.count("public.utf8-plain-text"), 1);
    ChunkedFileRead reader(&bytes);
    for (const auto& [stored, read] : dates)
    {
        auto set = XClipboardDataSet::MakeShared(reader);
        EXPECT_EQ(set->GetDate().toSecsSinceEpoch(), read) << stored;
        EXPECT_EQ(set->GetSourceBundleID(), "org.example.shared-source");
    }
}

TEST(ClipboardDataSetStoredForms, PropertyListForms)
{
    const QVariantList array = {
        QVariantMap{{"Key", "public.utf8-plain-text"}, {"Data", QByteArray("kept")}},
        QVariantMap{{"Key", "no data"}},
        QVariantMap{{"Key", 7}, {"Data", QByteArray("bad key")}},
        QVariant(QStringLiteral("not a dictionary")),
        QVariantMap{{"Key", "dyn.x"}, {"Data", QByteArray("also kept")}},
    };
    auto set = XClipboardDataSet::MakeShared(array);
    EXPECT_EQ(set->FlavorCount(), 2u);
    EXPECT_EQ(set->PlainText(), "kept");
    EXPECT_TRUE(*XClipboardDataSet::MakeShared(set->GetJustFlavoursPropertyList()) == *set);

    // Old files: the caller's key, the source, and a fixed date when none was saved.
    auto old = XClipboardDataSet::MakeShared(QVariantMap{{"Flavors", array}, {"Source", "org.example.old"}},
                                             QStringLiteral("Flavors"));
    EXPECT_TRUE(*old == *set);
    EXPECT_EQ(old->GetSourceBundleID(), "org.example.old");
    EXPECT_EQ(old->GetSourcePath(), std::nullopt);
    EXPECT_EQ(old->GetDate(), QDateTime(QDate(2016, 1, 2), QTime(12, 0), Qt::UTC));
    QVariantMap cached = {{"Flavors", array},
                          {"CachedSmallImage", true},
                          {"CachedFullImageSize", "{640, 480.5}"},
                          {"Date", QDateTime::fromSecsSinceEpoch(5, Qt::UTC)}};
    qvr::saveToDictionary(Solid(8, 6), cached, QStringLiteral("CachedSmallDisplayImage"));
    auto withImage = XClipboardDataSet::MakeShared(cached, QStringLiteral("Flavors"));
    QSizeF full;
    std::optional<QVImage> small;
    bool shrink = true;
    ASSERT_TRUE(withImage->HasImage(full, small, shrink));
    EXPECT_EQ(full, QSizeF(640, 480.5));
    EXPECT_EQ(small->PixelSize(), QSize(8, 6));
    EXPECT_FALSE(shrink);
    EXPECT_EQ(withImage->GetDate().toSecsSinceEpoch(), 5);

    EXPECT_EQ(NSStringFromSize(QSizeF(640, 480.5)), "{640, 480.5}");
    EXPECT_EQ(NSSizeFromString("{12,3}"), QSizeF(12, 3));
    EXPECT_EQ(NSSizeFromString("garbage"), QSizeF(0, 0));
}

TEST(ClipboardDataSetStoredForms, PlacingOrderAndMarkers)
{
    auto set = Flavours({{"dyn.ah62d4rv4gk8zuxnqm6", "dynamic"},
                         {"public.utf8-plain-text", "plain"},
                         {"public.rtf", "{\\rtf1 plain}"}});
    QStringList order;
    set->PrivatePlaceIn(AddAutoGeneratedFlavour::kYes,
                        [&](const QString& type, const QByteArray&)
                        {
                            order << type;
                            return 0;
                        });
    EXPECT_EQ(order, (QStringList{"public.rtf", "public.utf8-plain-text", "dyn.ah62d4rv4gk8zuxnqm6",
                                  "org.nspasteboard.AutoGeneratedType"}));

    Platform::MemoryPasteboard pasteboard;
    ASSERT_TRUE(set->PrivatePlaceInClipboard(pasteboard, AddAutoGeneratedFlavour::kNo).ok());
    EXPECT_EQ(pasteboard.Types().value(),
              (QStringList{"text/rtf", "text/plain;charset=utf-8", "dyn.ah62d4rv4gk8zuxnqm6",
                           "org.nspasteboard.source"}));
    EXPECT_EQ(pasteboard.Read("org.nspasteboard.source").value(), "com.tollmere.quavrel.engine");
    EXPECT_EQ(pasteboard.Read("text/rtf").value(), "{\\rtf1 plain}");
}

} // namespace ClipboardDataSetTests
