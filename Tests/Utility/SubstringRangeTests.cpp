// Range specifications on a text, and the line and substring iterators.
#include <gtest/gtest.h>

#include "Utility/Text/LinesIn.h"
#include "Utility/Text/StringRange.h"
#include "Utility/Text/SubstringsIn.h"

namespace
{
using K = StringRangeType;

// The picked text, or "(false)" when FindMatch refuses.
QString Pick(K type, const char* first = nullptr, const char* second = nullptr,
             const QString& source = QStringLiteral("abcdefgh"))
{
    QVRange range(77, 77);
    const auto text = [](const char* t)
    { return t ? std::optional<QString>(QString::fromUtf8(t)) : std::nullopt; };
    if (!StringRange::FindMatch(range, type, source, text(first), text(second)))
        return range == QVRange(77, 77) ? QStringLiteral("(false)") : QStringLiteral("(changed)");
    if (range.length == 0 && range.location != 0)
        return QStringLiteral("(empty away from 0)");
    return source.mid(range.location, range.length);
}

QStringList Lines(const QString& text, bool includeBlank = false)
{
    LinesIn lines(text);
    lines.setIncludeBlank(includeBlank);
    QStringList result;
    while (std::optional<QString> line = lines.nextObject())
        result << *line;
    return result;
}

QStringList Substrings(const QString& text, const QString& search, SubstringsInSearchKind kind,
                       SubstringsInResultType result = SubstringsInResultType::kString)
{
    SubstringsIn substrings(text, search, kind, result);
    QStringList items;
    for (int i = 0; i < 1000; ++i)
    {
        std::optional<QString> next = substrings.nextObject();
        if (!next)
            return items;
        items << *next;
    }
    ADD_FAILURE() << "the iterator does not end";
    return items;
}
} // namespace

TEST(StringRange, PicksAndClampsEveryKind)
{
    const struct
    {
        K type;
        const char* first;
        const char* second;
        const char* expected;
    } cases[] = {
        {K::kAll, nullptr, nullptr, "abcdefgh"},
        {K::kTo, "3", nullptr, "abc"},
        {K::kFrom, "5", nullptr, "efgh"},
        {K::kLast, "3", nullptr, "fgh"},
        {K::kRange, "3", "4", "cdef"},
        {K::kFromTo, "3", "4", "cd"},
        {K::kFrom, "LENGTH-1", nullptr, "gh"},
        {K::kTo, "0", nullptr, ""},
        {K::kLast, "0", nullptr, ""},
        {K::kRange, "2", "-3", ""},
        {K::kFrom, "0", nullptr, "abcdefgh"},
        {K::kLast, "20", nullptr, "abcdefgh"},
        {K::kFrom, "20", nullptr, ""},
        {K::kFromTo, "5", "3", ""},
        {K::kRange, "-1", "4", "ab"},
        {K::kRange, "-5", "4", ""},
        {K::kRange, "6", "100", "fgh"},
        {K::kTo, "2.5", nullptr, "abc"},
        {K::kFrom, "-0.5", nullptr, "abcdefgh"},
        {K::kRange, "-0.5", "3", "a"},
        {K::kTo, "9999999999999999999999", nullptr, "abcdefgh"},
        {K::kLast, "-9999999999999999999999", nullptr, ""},
        {K::kTo, "1+", nullptr, "(false)"},
        {K::kRange, "1", "nope(", "(false)"},
        {K::kTo, nullptr, nullptr, "(false)"},
        {K::kRange, "1", nullptr, "(false)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3")
                         .arg(kStringRangeTypes.StoredName(c.type),
                              QString::fromUtf8(c.first ? c.first : "-"),
                              QString::fromUtf8(c.second ? c.second : "-"))
                         .toStdString());
        EXPECT_EQ(Pick(c.type, c.first, c.second), QString::fromUtf8(c.expected));
    }
    QVRange range;
    EXPECT_FALSE(StringRange::FindMatch(range, K::kAll, std::nullopt, std::nullopt, std::nullopt));
    // Lengths count UTF-16 code units.
    EXPECT_EQ(Pick(K::kLast, "2", nullptr, QString::fromUtf8("ab\U0001F600")),
              QString::fromUtf8("\U0001F600"));
}

TEST(LinesIn, SplitsAtEveryKindOfLineBreak)
{
    EXPECT_EQ(Lines(QStringLiteral("one\r\ntwo\rthree")),
              (QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}));
    EXPECT_EQ(Lines(QStringLiteral("a\n\nb\n")), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(Lines(QStringLiteral("a\n\nb\n"), true),
              (QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")}));
    // A CR LF pair is one break; LF CR is two.
    EXPECT_EQ(Lines(QStringLiteral("a\n\rb"), true),
              (QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")}));
    EXPECT_EQ(Lines(QStringLiteral("  \n\r\n"), true), (QStringList{QStringLiteral("  "), QString()}));
    EXPECT_EQ(Lines(QString()), QStringList());
    EXPECT_EQ(Lines(QStringLiteral("\n\n\r\n"), false), QStringList());

    LinesIn none(std::nullopt);
    EXPECT_FALSE(none.nextLine());
    EXPECT_FALSE(none.nextObject());
}

TEST(SubstringsIn, FindsMatchesAndThePiecesBetweenThem)
{
    using S = SubstringsInSearchKind;
    using R = SubstringsInResultType;
    const QString csv = QStringLiteral(",a,,b,");
    EXPECT_EQ(Substrings(csv, QStringLiteral(","), S::kCaseSensitiveBetween),
              (QStringList{QString(), QStringLiteral("a"), QString(), QStringLiteral("b")}));
    EXPECT_EQ(Substrings(QStringLiteral("no commas"), QStringLiteral(","), S::kCaseSensitiveBetween),
              QStringList{QStringLiteral("no commas")});
    EXPECT_EQ(Substrings(QStringLiteral("aXbxc"), QStringLiteral("x"), S::kCaseInsensitiveBetween),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(Substrings(QStringLiteral("aXbxc"), QStringLiteral("x"), S::kCaseSensitiveBetween),
              (QStringList{QStringLiteral("aXb"), QStringLiteral("c")}));
    EXPECT_EQ(Substrings(QStringLiteral("a1b22c333"), QStringLiteral("\\d+"), S::kMatchBetween),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));

    EXPECT_EQ(Substrings(QStringLiteral("Cat cat CAT"), QStringLiteral("cat"), S::kCaseSensitive),
              QStringList{QStringLiteral("cat")});
    EXPECT_EQ(Substrings(QStringLiteral("Cat cat CAT"), QStringLiteral("cat"), S::kCaseInsensitive),
              (QStringList{QStringLiteral("Cat"), QStringLiteral("cat"), QStringLiteral("CAT")}));
    EXPECT_EQ(Substrings(QStringLiteral("ab12cd345"), QStringLiteral("\\d+"), S::kMatch, R::kRange),
              (QStringList{QStringLiteral("3,2"), QStringLiteral("7,3")}));
    EXPECT_EQ(Substrings(QStringLiteral("xyx"), QStringLiteral("x"), S::kCaseSensitive, R::kPosition),
              (QStringList{QStringLiteral("1"), QStringLiteral("3")}));

    // An empty match moves on by one code unit: one empty item per position, then the end.
    EXPECT_EQ(Substrings(QStringLiteral("abc"), QStringLiteral("x*"), S::kMatch, R::kRange),
              (QStringList{QStringLiteral("1,0"), QStringLiteral("2,0"), QStringLiteral("3,0")}));
    EXPECT_EQ(Substrings(QStringLiteral("a,b"), QStringLiteral(",?"), S::kMatchBetween),
              (QStringList{QString(), QString(), QString()}));
    // Anchors and look-behind see the whole text, not only what is left of it.
    EXPECT_EQ(Substrings(QStringLiteral("aaa"), QStringLiteral("^a"), S::kMatch),
              QStringList{QStringLiteral("a")});
    EXPECT_EQ(Substrings(QStringLiteral("xaxa"), QStringLiteral("(?<=x)a"), S::kMatch, R::kPosition),
              (QStringList{QStringLiteral("2"), QStringLiteral("4")}));

    // Nothing to find: no matches, and the whole text as the one piece.
    EXPECT_EQ(Substrings(QStringLiteral("abc"), QString(), S::kCaseSensitive), QStringList());
    EXPECT_EQ(Substrings(QStringLiteral("abc"), QString(), S::kCaseInsensitiveBetween),
              QStringList{QStringLiteral("abc")});
    EXPECT_EQ(Substrings(QStringLiteral("abc"), QStringLiteral("(unclosed"), S::kMatch), QStringList());
    EXPECT_EQ(Substrings(QStringLiteral("abc"), QStringLiteral("(unclosed"), S::kMatchBetween),
              QStringList{QStringLiteral("abc")});
    EXPECT_EQ(Substrings(QString(), QStringLiteral(","), S::kCaseSensitiveBetween), QStringList());
}
