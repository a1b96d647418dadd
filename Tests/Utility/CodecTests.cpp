#include <gtest/gtest.h>

#include <zlib.h>

#include "Support/TestSupport.h"
#include "Utility/Files/Base64.h"
#include "Utility/Files/Blowfish.h"
#include "Utility/Files/MMD5.h"
#include "Utility/Files/QVDataExtension.h"
#include "Utility/Files/QVGzipExtension.h"
#include "Utility/Text/XHTMLEntities.h"

namespace
{
QByteArray Compress(const QByteArray& data, int windowBits)
{
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, windowBits, 9, Z_DEFAULT_STRATEGY), Z_OK);
    QByteArray out(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(data.size()))) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.truncate(static_cast<qsizetype>(stream.total_out));
    deflateEnd(&stream);
    return out;
}

QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray data;
    for (const int v : values)
        data.append(static_cast<char>(v));
    return data;
}
} // namespace

TEST(Base64, Encode)
{
    const std::pair<QByteArray, QString> cases[] = {
        {QByteArray(), "\n"},
        {QByteArray("abc"), "YWJj\n"},
        {QByteArray(1, '\0'), "AA==\n"},
        {QByteArray("ab"), "YWI=\n"},
        {QByteArray(54, 'a'), QString("YWFh").repeated(18) + "\n\n"},
        {QByteArray(55, 'a'), QString("YWFh").repeated(18) + "\nYQ==\n"},
        {QByteArray(108, 'a'), QString("YWFh").repeated(18) + "\n" + QString("YWFh").repeated(18) + "\n\n"},
    };
    for (const auto& [data, text] : cases)
    {
        SCOPED_TRACE(data.size());
        EXPECT_EQ(qvr::stringWithBase64Data(data), text);
        EXPECT_EQ(Base64Decode(text), data);
    }
}

TEST(Base64, DecodeIgnoresWhatItCannotUse)
{
    const std::pair<QString, QByteArray> cases[] = {
        {"YW Jj\n", "abc"}, {"YQ", "a"},        {"Y", ""},  {"YWI", "ab"},   {"Y=W=J=j", "abc"},
        {"", ""},           {"é!YWJj*", "abc"}, {"====", ""}, {"YQ==YQ==", QByteArray("a") + char(0x06) + char(0x10)},
    };
    for (const auto& [text, data] : cases)
    {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(Base64Decode(text), data);
    }
    QByteArray all(256, '\0');
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<char>(i);
    EXPECT_EQ(Base64Decode(qvr::stringWithBase64Data(all.repeated(5))), all.repeated(5));
}

TEST(Gzip, InflatesZlibAndGzip)
{
    QByteArray text;
    for (int i = 0; i < 2000; ++i)
        text += QByteArray::number(i * 7919) + ' ';
    EXPECT_EQ(qvr::gzipInflate(Compress(text, 15)), text);
    EXPECT_EQ(qvr::gzipInflate(Compress(text, 31)), text);
    EXPECT_EQ(qvr::gzipInflate(QByteArray()), QByteArray());
    // Small input: the first buffer is 128 bytes and has to grow many times.
    EXPECT_EQ(qvr::gzipInflate(Compress(QByteArray(100000, 'z'), 31)), QByteArray(100000, 'z'));
}

TEST(Gzip, DamagedInputGivesNothing)
{
    const QByteArray gzip = Compress(QByteArray(5000, 'q'), 31);
    EXPECT_FALSE(qvr::gzipInflate(QByteArray("this is not compressed at all")).has_value());
    EXPECT_FALSE(qvr::gzipInflate(gzip.left(gzip.size() / 2)).has_value());
    EXPECT_FALSE(qvr::gzipInflate(gzip.left(gzip.size() - 4)).has_value()); // no length trailer
    QByteArray flipped = gzip;
    flipped[gzip.size() - 6] = static_cast<char>(flipped[gzip.size() - 6] ^ 0x55); // bad CRC
    EXPECT_FALSE(qvr::gzipInflate(flipped).has_value());
}

TEST(Gzip, OutputIsCapped)
{
    // 64 MB of zeros squeeze into about 64 KB.
    const QByteArray bomb = Compress(QByteArray(64 * 1024 * 1024, '\0'), 31);
    ASSERT_LT(bomb.size(), 100 * 1024);
    EXPECT_FALSE(qvr::gzipInflate(bomb, 1024 * 1024).has_value());

    const QByteArray exact = Compress(QByteArray(4096, 'x'), 31);
    EXPECT_EQ(qvr::gzipInflate(exact, 4096), QByteArray(4096, 'x'));
    EXPECT_FALSE(qvr::gzipInflate(exact, 4095).has_value());
}

TEST(MD5, Vectors)
{
    const std::pair<QByteArray, QString> cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    for (const auto& [data, digest] : cases)
    {
        EXPECT_EQ(MMD5::SimpleGetString(data), digest);
        EXPECT_EQ(qvr::md5(data).toHex().toUpper(), digest.toLatin1());
    }
    // d41d8cd98f00b204 e9800998ecf8427e, each read little-endian, xored.
    EXPECT_EQ(qvr::md5i64(QByteArray()), 0x04b2008fd98c1dd4ull ^ 0x7e42f8ec980980e9ull);

    const QString path = TestSupport::TestRoot() + "/md5.bin";
    QByteArray large(200000, '\0');
    for (int i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>(i % 251);
    ASSERT_TRUE(TestSupport::WriteFile(path, large));
    EXPECT_EQ(MMD5::SimpleGetFile(path), MMD5::SimpleGetString(large));
    EXPECT_FALSE(MMD5::SimpleGetFile(path + ".missing").has_value());
    EXPECT_FALSE(MMD5::SimpleGetFile(TestSupport::TestRoot()).has_value()); // a folder cannot be read
}

TEST(DataExtension, CompareData)
{
    struct Case
    {
        QByteArray a;
        QByteArray b;
        int result;
    };
    const Case cases[] = {
        {Bytes({1, 2}), Bytes({1, 3}), 1},  {Bytes({1, 3}), Bytes({1, 2}), -1}, {Bytes({1}), Bytes({1, 0}), -1},
        {Bytes({1, 0}), Bytes({1}), 1},     {Bytes({1, 2}), Bytes({1, 2}), 0},  {Bytes({0x80}), Bytes({0x7F}), -1},
        {QByteArray(), QByteArray(), 0},    {QByteArray(), Bytes({0}), -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qvr::compareData(c.a, c.b), c.result) << c.a.toHex().toStdString() << " " << c.b.toHex().toStdString();

    const QByteArray some("x");
    EXPECT_EQ(qvr::compareData(some, nullptr), 1);
    EXPECT_EQ(qvr::compareData(&some, static_cast<const QByteArray*>(nullptr)), 1);
    EXPECT_EQ(qvr::compareData(static_cast<const QByteArray*>(nullptr), &some), -1);
    EXPECT_EQ(qvr::compareData(static_cast<const QByteArray*>(nullptr), static_cast<const QByteArray*>(nullptr)), 0);

    QByteArray seen;
    qvr::doWithBlock(Bytes({3, 200, 0}), [&](uint8_t byte) { seen.append(static_cast<char>(byte)); });
    EXPECT_EQ(seen, Bytes({3, 200, 0}));
    EXPECT_EQ(NonNullData(nullptr), QByteArray());
}

TEST(HTMLEntities, Encode)
{
    const QString text = QString::fromUtf8("a<b & é");
    EXPECT_EQ(XHTMLEntities::GetEncoded(text), "a&lt;b &amp; &eacute;");
    EXPECT_EQ(XHTMLEntities::GetNonASCIIEncoded(text), "a<b & &eacute;");
    EXPECT_EQ(XHTMLEntities::GetEncodedNumeric(text), "a&#60;b &#38; &#233;");
    // No names for the apostrophe, for 128-159 or for characters outside the table.
    const QString plain = QString::fromUtf8("it's \u0085 \u4E2D 😀");
    EXPECT_EQ(XHTMLEntities::GetEncoded(plain), plain);
    EXPECT_EQ(XHTMLEntities::GetEncoded(QString::fromUtf8("\u00A0\u00FF\u0152\u2666\u20AC")),
              "&nbsp;&yuml;&OElig;&diams;&euro;");
    EXPECT_EQ(XHTMLEntities::GetEncoded(QString::fromUtf8("\u03D2\u2287")), "&upsih;&supe;");
}

TEST(HTMLEntities, Decode)
{
    const std::pair<QString, QString> cases[] = {
        {"&lt;&#65;&#x42;&bogus;&AMP;", "<AB&bogus;&AMP;"},
        {"&&amp;;", "&&;"},
        {"&#X6a;&#x;&#;&;&lt", "j&#x;&#;&;&lt"},
        {"&thetasym;&alefsym;", QString::fromUtf8("\u03D1\u2135")},
        {"&#128512;", QString(QChar(static_cast<char16_t>(128512 & 0xFFFF)))},
        {"&#xFFFFFFFFF;", "&#xFFFFFFFFF;"}, // below 0 as a 32-bit number: unchanged
        {"&#99999999999;", QString(QChar(static_cast<char16_t>(0xFFFF)))},
        {"&lt&gt;x", "&lt>x"},
        {"no references", "no references"},
    };
    for (const auto& [text, decoded] : cases)
        EXPECT_EQ(XHTMLEntities::GetDecoded(text), decoded) << text.toStdString();

    // Every name round-trips.
    QString all;
    for (char16_t c = 1; c < 10000; ++c)
        all += QChar(c);
    EXPECT_EQ(XHTMLEntities::GetDecoded(XHTMLEntities::GetEncoded(all)), all);
    EXPECT_EQ(XHTMLEntities::GetDecoded(XHTMLEntities::GetEncodedNumeric(all)), all);
    EXPECT_EQ(XHTMLEntities::GetEncoded(all).count(QLatin1Char(';')) - all.count(QLatin1Char(';')), 252);
}

namespace
{
// The published vectors give blocks as big-endian words; this cipher reads each word
// little-endian, so the bytes of each word are swapped on the way in and out.
QByteArray SwapWords(QByteArray block)
{
    for (int i = 0; i < block.size(); i += 4)
        std::reverse(block.begin() + i, block.begin() + i + 4);
    return block;
}
} // namespace

TEST(Blowfish, PublishedVectors)
{
    struct Case
    {
        QByteArray key;
        const char* plain;
        const char* cipher;
    };
    const Case cases[] = {
        {QByteArray::fromHex("FFFFFFFFFFFFFFFF"), "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
        {QByteArray::fromHex("1111111111111111"), "1111111111111111", "2466DD878B963C9D"},
        {QByteArray::fromHex("FEDCBA9876543210"), "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
        {"abcdefghijklmnop", "424C4F5746495348", "D0C2D029EB474542"},
    };
    for (const Case& c : cases)
    {
        Blowfish cipher;
        ASSERT_TRUE(cipher.Set_Passwd(c.key.constData()));
        QByteArray block = SwapWords(QByteArray::fromHex(c.plain));
        ASSERT_TRUE(cipher.Encrypt(block.data(), 8));
        EXPECT_EQ(SwapWords(block).toHex().toUpper(), QByteArray(c.cipher)) << c.key.toHex().toStdString();
        ASSERT_TRUE(cipher.Decrypt(block.data(), 8));
        EXPECT_EQ(SwapWords(block).toHex().toUpper(), QByteArray(c.plain));
    }
}

TEST(Blowfish, Framing)
{
    Blowfish cipher;
    ASSERT_TRUE(cipher.SetQVPasswd(QStringLiteral("remote-password"), Blowfish::kDefaultPassPhrase));
    for (const int length : {0, 1, 3, 4, 5, 11, 12, 13, 100})
    {
        const QByteArray plain(length, 'p');
        const std::optional<QByteArray> framed = cipher.Encrypt(plain);
        ASSERT_TRUE(framed.has_value());
        EXPECT_EQ(framed->size(), (length + 4 + 7) / 8 * 8);
        EXPECT_EQ(cipher.Decrypt(*framed), plain);
    }

    // Frames whose length field does not fit.
    const auto frame = [&](uint32_t claimed, int total) {
        QByteArray bytes(total, '\0');
        bytes[0] = static_cast<char>(claimed >> 24);
        bytes[1] = static_cast<char>(claimed >> 16);
        bytes[2] = static_cast<char>(claimed >> 8);
        bytes[3] = static_cast<char>(claimed);
        cipher.Encrypt(bytes.data(), static_cast<unsigned>(total));
        return bytes;
    };
    EXPECT_EQ(cipher.Decrypt(frame(4, 8)), QByteArray(4, '\0'));
    EXPECT_FALSE(cipher.Decrypt(frame(5, 8)).has_value());   // claims more than it holds
    EXPECT_FALSE(cipher.Decrypt(frame(4, 16)).has_value());  // 8 bytes of padding
    EXPECT_FALSE(cipher.Decrypt(frame(0xFFFFFFFF, 16)).has_value());
    EXPECT_FALSE(cipher.Decrypt(QByteArray()).has_value());
    EXPECT_FALSE(cipher.Decrypt(QByteArray(12, 'x')).has_value());

    // Another key does not decrypt it, and the same text gives the same key again.
    const QByteArray secret = *cipher.Encrypt("login");
    Blowfish other;
    other.SetQVPasswd(QStringLiteral("another"), Blowfish::kDefaultPassPhrase);
    EXPECT_NE(other.Decrypt(secret), std::optional<QByteArray>("login"));
    other.SetQVPasswd(QStringLiteral("remote-password"), Blowfish::kDefaultPassPhrase);
    EXPECT_EQ(other.Decrypt(secret), QByteArray("login"));
}

TEST(Blowfish, BadLengthsAreRefused)
{
    Blowfish cipher;
    const QByteArray tooLong(57, 'k');
    EXPECT_FALSE(cipher.Set_Passwd(tooLong.constData()));
    EXPECT_TRUE(cipher.Set_Passwd(QByteArray(56, 'k').constData()));
    char block[12] = "abcdefghijk";
    EXPECT_FALSE(cipher.Encrypt(block, 12));
    EXPECT_FALSE(cipher.Decrypt(block, 12));
    EXPECT_STREQ(block, "abcdefghijk");

    // An empty key leaves the initial tables: the same result as a fresh object.
    Blowfish fresh;
    ASSERT_TRUE(cipher.Set_Passwd(""));
    Blowfish::Word l1 = 1, r1 = 2, l2 = 1, r2 = 2;
    cipher.BF_En(&l1, &r1);
    fresh.BF_En(&l2, &r2);
    EXPECT_EQ(l1, l2);
    EXPECT_EQ(r1, r2);
}

TEST(Blowfish, PassPhraseIsPartOfTheKey)
{
    const QByteArray phrase(Blowfish::kDefaultPassPhrase);
    ASSERT_EQ(phrase.size(), Blowfish::kPassPhraseLength);
    Blowfish byDefault;
    ASSERT_TRUE(byDefault.SetQVPasswd(QStringLiteral("remote-password"), phrase));
    const QByteArray secret = *byDefault.Encrypt("login");

    // Bytes past the pass phrase's length do not count; any byte within it does.
    Blowfish longer;
    ASSERT_TRUE(longer.SetQVPasswd(QStringLiteral("remote-password"), phrase + "ignored"));
    EXPECT_EQ(longer.Decrypt(secret), QByteArray("login"));
    QByteArray other = phrase;
    other[Blowfish::kPassPhraseLength - 1] = 'x';
    Blowfish changed;
    ASSERT_TRUE(changed.SetQVPasswd(QStringLiteral("remote-password"), other));
    EXPECT_NE(changed.Decrypt(secret), std::optional<QByteArray>("login"));
}
