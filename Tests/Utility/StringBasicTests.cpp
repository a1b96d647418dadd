#include <gtest/gtest.h>

#include <memory>
#include <random>

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <QLocale>

#include "Utility/Text/UTF8Check.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVRegexExtension.h"
#include "TestSupport.h"

using namespace qvr;

namespace
{
// The collator the standard order stands for, made here on its own.
class ReferenceOrder
{
public:
    ReferenceOrder()
    {
        const QString name = QLocale().name();
        UErrorCode status = U_ZERO_ERROR;
        mCollator.reset(icu::Collator::createInstance(
            name == QLatin1String("C") ? icu::Locale::getRoot() : icu::Locale(name.toLatin1().constData()), status));
        mCollator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    }
    int Compare(const QString& a, const QString& b) const
    {
        UErrorCode status = U_ZERO_ERROR;
        const UCollationResult result =
            mCollator->compare(reinterpret_cast<const UChar*>(a.utf16()), int32_t(a.size()),
                               reinterpret_cast<const UChar*>(b.utf16()), int32_t(b.size()), status);
        return result == UCOL_LESS ? -1 : result == UCOL_GREATER ? 1 : 0;
    }

private:
    std::unique_ptr<icu::Collator> mCollator;
};

int Sign(int value)
{
    return value < 0 ? -1 : value > 0 ? 1 : 0;
}
} // namespace

TEST(StringBasic, UUIDIsUpperCaseAndNew)
{
    const QString a = QVUUIDString();
    const QString b = QVUUIDString();
    EXPECT_TRUE(
        isMatchedByRegex(a, QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$")))
        << a.toStdString();
    EXPECT_NE(a, b);
}

TEST(StringBasic, LocalizedFallsBackToTheKey)
{
    EXPECT_EQ(localized(QStringLiteral("kCheckLocalizedStrings")), QStringLiteral("GOOD"));
    EXPECT_EQ(localized(QStringLiteral("NoSuchKeyAnywhere")), QStringLiteral("NoSuchKeyAnywhere"));
    EXPECT_EQ(localized(QString()), QString());
    // Keys are kept by where their characters are: characters changed in place are another key.
    char16_t characters[] = u"kCheckLocalizedStrings";
    const QString raw = QString::fromRawData(reinterpret_cast<const QChar*>(characters), 22);
    EXPECT_EQ(localized(raw), QStringLiteral("GOOD"));
    characters[0] = u'x';
    EXPECT_EQ(localized(raw), QStringLiteral("xCheckLocalizedStrings"));
    EXPECT_EQ(localized(QStringLiteral("kCheckLocalizedStrings")), QStringLiteral("GOOD"));
}

TEST(StringBasic, CaseInsensitivePrefixAndSuffix)
{
    const QString text = QStringLiteral("abcde.png2.png");
    struct Case
    {
        const char* other;
        bool prefix;
        bool suffix;
    } cases[] = {
        {"abc", true, false},
        {"ABC", true, false},
        {"abcde.png2.png", true, true},
        {"ABCDE.PNG2.PNG", true, true},
        {"bcd", false, false},
        {".png", false, true},
        {".PNG", false, true},
        {"abcde.png2.pngx", false, false},
        {"xabcde.png2.png", false, false},
        {"", false, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(qvr_caseInsensitiveHasPrefix(text, S(c.other)), c.prefix) << c.other;
        EXPECT_EQ(qvr_caseInsensitiveHasSuffix(text, S(c.other)), c.suffix) << c.other;
    }
    EXPECT_FALSE(qvr_caseInsensitiveHasPrefix(QStringLiteral(""), QStringLiteral("x")));
    EXPECT_FALSE(qvr_caseInsensitiveHasSuffix(QStringLiteral(""), QStringLiteral("x")));
}

TEST(StringBasic, CaseInsensitiveTests)
{
    EXPECT_TRUE(qvr_caseInsensitiveIsEqualToString(S("ÉTÉ"), S("été")));
    EXPECT_TRUE(qvr_caseInsensitiveIsEqualToString(S("Σίσυφος"), S("ΣΊΣΥΦΟΣ")));
    EXPECT_FALSE(qvr_caseInsensitiveIsEqualToString(S("abc"), S("abd")));
    EXPECT_TRUE(qvr_caseInsensitiveIsEqualToString(S(""), S("")));
    EXPECT_TRUE(qvr_caseInsensitiveContainsString(S("Die STRAẞE hier"), S("straße")));
    EXPECT_TRUE(qvr_caseInsensitiveContainsString(S("Hello World"), S("o w")));
    EXPECT_FALSE(qvr_caseInsensitiveContainsString(S("Hello"), S("")));
    EXPECT_TRUE(qvr_caseInsensitiveHasPrefix(S("Éclair"), S("éCL")));
    EXPECT_TRUE(qvr_caseInsensitiveHasSuffix(S("CAFÉ"), S("fé")));
    EXPECT_TRUE(qvr_localizedCaseInsensitiveIsEqualToString(S("Ärger"), S("äRGER")));
    EXPECT_FALSE(qvr_localizedCaseInsensitiveIsEqualToString(S("Arger"), S("Ärger")));
}

TEST(StringBasic, EncodeHTML)
{
    struct Case
    {
        QString input;
        bool layout;
        const char* expected;
    } cases[] = {
        // Flag off: white space and line breaks pass, everything else outside the safe set is a reference.
        {S("a b\tc\r\nd"), false, "a b\tc\r\nd"},
        {S("<a href=\"x\">"), false, "&#60;a href&#61;&#34;x&#34;&#62;"},
        {S("1+2.3/4"), false, "1+2.3/4"},
        {S("é"), false, "&#233;"},
        // Flag on: line breaks, leading white space.
        {S("a\r\nb"), true, "a<br />\nb"},
        {S("a\nb"), true, "a<br />b"},
        {S("a\rb"), true, "a<br />b"},
        {S("a\n\nb"), true, "a<br /><br />b"},
        {S("  \tx"), true, "&nbsp;&nbsp;&nbsp;&nbsp;x"}, // tab stops every 4 columns
        {S("     \tx"), true, "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;x"},
        {S("\tx"), true, "&nbsp;&nbsp;&nbsp;&nbsp;x"},
        {S(" \tx"), true, "&nbsp;&nbsp;&nbsp;&nbsp;x"},
        {S("a b"), true, "a&#32;b"},
        {S("x\tb"), true, "x&#9;b"},
        {S("- x"), true, "&#45;&nbsp;x"},
        {S("a\n b"), true, "a<br />&nbsp;b"},
        // A reference between a return and a line feed cancels the pairing.
        {S("\r-\n"), true, "<br />&#45;<br />"},
        // Surrogates.
        {S("😀"), false, "&#128512;"},
        {S("😀"), true, "&#128512;"},
        {QString(QChar(0xD83D)) + QLatin1Char('a'), false, "?a"},
        {QString(QChar(0xD83D)), false, "&#55357;"},
        {QString(QChar(0xDE00)) + QLatin1Char('a'), false, "&#56832;a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(encodeHTML(c.input, c.layout), S(c.expected)) << c.input.toStdString();
    EXPECT_EQ(encodeXML(S("a<b")), S("a&#60;b"));
    EXPECT_EQ(HTMLString(S("  x")), S("&nbsp;&nbsp;x"));
}

TEST(StringBasic, ShownTextCutsLongTextsWithoutSplittingAPair)
{
    const QString pair = QStringLiteral(u"😀");
    const struct
    {
        QString text;
        QString shown;
    } cases[] = {
        {QString(), QString()},
        {QString(2000, u'a'), QString(2000, u'a')},
        {QString(2001, u'a'), QString(2000, u'a') + u'…'},
        {QString(1000000, u'a'), QString(2000, u'a') + u'…'},
        // The pair across the cut goes whole.
        {QString(1999, u'a') + pair + u'b', QString(1999, u'a') + u'…'},
        {QString(1998, u'a') + pair + u'b', QString(1998, u'a') + pair + u'…'},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShownText(c.text), c.shown) << c.text.size();
}

TEST(StringBasic, URLFieldEncodingAndDecoding)
{
    EXPECT_EQ(encodeURLField(S("a b~c-d.e_f/é")), S("a%20b%7Ec-d.e_f%2F%C3%A9"));
    struct Case
    {
        const char* input;
        const char* expected;
    } decodes[] = {
        {"a%20b", "a b"}, {"%C3%A9t%c3%a9", "été"}, {"1+1", "1+1"},     {"100%", "100%"},
        {"%4", "%4"},     {"%zz%41", "%zzA"},       {"%E9t%E9", "été"}, // not UTF-8: read as Latin 1
        {"", ""},
    };
    for (const Case& c : decodes)
        EXPECT_EQ(decodePercentEncodedUTF8Field(S(c.input)), S(c.expected)) << c.input;
    const QString sample = S("Grüße & “quotes” 😀");
    EXPECT_EQ(decodeURLField(encodeURLField(sample)), sample);
}

TEST(StringBasic, SmallTransforms)
{
    struct Case
    {
        const char* input;
        const char* expected;
    } sorting[] = {
        {"01)Name", "Name"}, {"(a)Name", "(a)Name"}, {"1)Name", "1)Name"}, {"01)", "01)"}, {"ab)c", "c"},
    };
    for (const Case& c : sorting)
        EXPECT_EQ(stringWithoutSortingCharacters(S(c.input)), S(c.expected)) << c.input;

    EXPECT_EQ(qvr_stringByTrimmingWhitespace(S(" \t\n x y \r\n")), S("x y"));
    EXPECT_EQ(stringByRemovingPrefix(S("prefix-rest"), S("prefix-")), S("rest"));
    EXPECT_EQ(stringByRemovingPrefix(S("prefix-rest"), S("Prefix-")), S("prefix-rest"));
    EXPECT_EQ(stringByRemovingSuffix(S("name.txt"), S(".txt")), S("name"));
    EXPECT_EQ(stringByRemovingSuffix(S("name.txt"), S(".TXT")), S("name.txt"));
    EXPECT_EQ(stringByRepeating(S("ab"), 3), S("ababab"));
    EXPECT_EQ(stringByRepeating(S("ab"), 0), S(""));
    EXPECT_EQ(stringByRepeating(S(""), 5), S(""));
    EXPECT_EQ(qvr_capitalizeFirstString(S("élan vital")), S("Élan vital"));
    EXPECT_EQ(qvr_capitalizeFirstString(S("e\u0301lan")), S("E\u0301lan"));
    EXPECT_EQ(qvr_capitalizeFirstString(S("x")), S("X"));
    EXPECT_EQ(qvr_capitalizeFirstString(S("")), S(""));

    QVCharacterSet digits(S("0123456789"));
    EXPECT_TRUE(entirelyCharactersInSet(S("2024"), digits));
    EXPECT_FALSE(entirelyCharactersInSet(S("20x4"), digits));
    EXPECT_TRUE(entirelyCharactersInSet(S(""), digits));
    EXPECT_TRUE(entirelyCharactersInSet(S("😀😀"), QVCharacterSet(S("😀"))));
}

TEST(StringBasic, NumberAndSizeTexts)
{
    EXPECT_EQ(qvr_stringWithUInt64(18446744073709551615ull), S("18446744073709551615"));
    EXPECT_EQ(stringWithLongInt(-42), S("-42"));
    EXPECT_EQ(stringWithCharacter(u'é'), S("é"));
    QString text = S("ab");
    qvr_appendCharacter(text, u'☆');
    EXPECT_EQ(text, S("ab☆"));

    struct Case
    {
        uint64_t bytes;
        const char* expected;
    } sizes[] = {
        {0, "0 B"},
        {123, "123 B"},
        {999, "999 B"},
        {1000, "1.0 KB"},
        {1230, "1.2 KB"},
        {10239, "10.0 KB"},
        {10240, "10 KB"},
        {12300, "12 KB"},
        {123000, "120 KB"},
        {1048575, "1024 KB"},
        {1048576, "1.0 MB"},
        {1230000, "1.2 MB"},
        {12300000, "12 MB"},
        {123000000, "117 MB"},
        {1230000000, "1.1 GB"},
        {10737418239ull, "10.0 GB"},
        {10737418240ull, "10 GB"},
        {12300000000ull, "11 GB"},
        {123000000000ull, "115 GB"},
    };
    for (const Case& c : sizes)
        EXPECT_EQ(qvr_stringWithSize(c.bytes), S(c.expected)) << c.bytes;
}

// Plain ASCII texts are ordered without the collator: every answer must be the collator's.
TEST(StringBasic, StandardOrderOfPlainTextIsTheCollators)
{
    const ReferenceOrder reference;
    const auto expectSame = [&](const QString& a, const QString& b)
    {
        EXPECT_EQ(Sign(QVLocalizedStandardCompare(a, b)), reference.Compare(a, b))
            << QString(a).toUtf8().toPercentEncoding().constData() << " vs "
            << QString(b).toUtf8().toPercentEncoding().constData();
    };
    // Each ASCII character alone and between letters, against every other.
    QStringList singles;
    for (char16_t c = 0; c < 0x80; ++c)
    {
        singles << QString(QChar(c)) << QStringLiteral("a") + QChar(c) + QStringLiteral("B");
    }
    for (const QString& a : singles)
        for (const QString& b : singles)
            expectSame(a, b);

    const char* const pairs[][2] = {
        {"My Var", "My_Var"},     {"My Var", "my var"},     {"a", "A"},          {"aB", "Ab"},
        {"file2", "file10"},      {"file02", "file2"},      {"x0", "x00"},       {"x0", "x"},
        {"1.5", "1.10"},          {"9", "a"},               {"9", "$"},          {"~", "0"},
        {"a\x01" "b", "ab"},      {"1\x01" "2", "12"},      {"1\x01" "2", "1 2"}, {"\x7f", ""},
        {"", " "},                {"\t", " "},              {"a-b", "a_b"},      {"A1b", "a01B"},
        {"007", "7"},             {"Var 1", "Var_1"},       {"Z", "aa"},         {"0001", "01a"},
    };
    for (const auto& pair : pairs)
    {
        expectSame(QString::fromLatin1(pair[0]), QString::fromLatin1(pair[1]));
        expectSame(QString::fromLatin1(pair[1]), QString::fromLatin1(pair[0]));
    }
    // Long runs of digits, up to and past the plain order's limit.
    const QString big = QString(150, QLatin1Char('9'));
    const QString huge = QString(300, QLatin1Char('7'));
    for (const QString& a : {big, big + QLatin1Char('8'), QStringLiteral("0") + big, huge, huge + QLatin1Char('1'), huge + QLatin1Char('a')})
        for (const QString& b : {big, huge, huge + QLatin1Char('A'), QString(299, QLatin1Char('7')) + QLatin1Char('8')})
            expectSame(a, b);
    // Mixed cases, zeros, spaces and underscores, ignored controls.
    std::mt19937 random(108);
    const QString alphabet = QStringLiteral("aAbBzZ0019 _-.~$\x01\t");
    const auto text = [&]
    {
        QString result;
        for (int n = int(random() % 9); n > 0; --n)
            result += alphabet[qsizetype(random() % alphabet.size())];
        return result;
    };
    // The other text is the first with one change, so that most pairs agree up to late levels.
    const auto changed = [&](QString result)
    {
        const qsizetype at = result.isEmpty() ? 0 : qsizetype(random() % result.size());
        switch (random() % 4)
        {
        case 0:
            if (!result.isEmpty())
                result[at] = result[at].isUpper() ? result[at].toLower() : result[at].toUpper();
            break;
        case 1: result.insert(at, QLatin1Char('0')); break;
        case 2: result.insert(at, QLatin1Char('\x01')); break;
        default: result.replace(QLatin1Char(' '), QLatin1Char('_')); break;
        }
        return result;
    };
    for (int n = 0; n < 10000; ++n)
    {
        const QString a = text();
        expectSame(a, text());
        expectSame(a, changed(a));
    }
    // Text outside ASCII still goes to the collator.
    expectSame(QStringLiteral("\u00e9"), QStringLiteral("f"));
    expectSame(QStringLiteral("e"), QStringLiteral("\u00e9"));
}

// The ASCII run ends at the first byte with its high bit set, wherever it falls in the blocks
// the check steps over; the UTF-8 check accepts exactly what Qt's does.
TEST(UTF8Check, TheASCIIRunEndsAtTheFirstHighByte)
{
    for (qsizetype size : {0, 7, 8, 63, 64, 65, 127, 128, 129, 300})
    {
        const QByteArray ascii(size, 'a');
        EXPECT_EQ(qvr::ASCIIPrefixLength(ascii), size);
        EXPECT_TRUE(qvr::IsValidUTF8(ascii));
    }
    for (qsizetype at : {0, 7, 8, 15, 16, 48, 63, 64, 100, 127, 128, 160, 199, 255, 256, 290, 299})
    {
        SCOPED_TRACE(at);
        QByteArray bytes(300, 'a');
        bytes[at] = char(0xC3);
        EXPECT_EQ(qvr::ASCIIPrefixLength(bytes), at);
        EXPECT_FALSE(qvr::IsValidUTF8(bytes)) << "a lead byte followed by ASCII";
        if (at + 1 < bytes.size())
        {
            bytes[at + 1] = char(0xA9); // "é"
            EXPECT_TRUE(qvr::IsValidUTF8(bytes));
            EXPECT_EQ(qvr::IsValidUTF8(bytes), QByteArrayView(bytes).isValidUtf8());
        }
    }
}
