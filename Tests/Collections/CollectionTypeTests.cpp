// The number, text and data collections: what each yields, in which order, and how each falls
// back on bad settings.
#include <gtest/gtest.h>

#include "Collections/CDictionaryKeysCollection.h"
#include "Collections/CJSONCollection.h"
#include "Collections/CLinesInCollection.h"
#include "Collections/CPastClipboardsCollection.h"
#include "Collections/CRangeCollection.h"
#include "Collections/CSubstringsInCollection.h"
#include "LogTestSupport.h"
#include "MFramework/XClipboardDataSet.h"
#include "MFramework/XClipboardHistory.h"
#include "Platform/MemoryPasteboard.h"
#include "TestSupport.h"
#include "Utility/Tokens/QVDictionary.h"
#include "XCAF/XPropertyList.h"

namespace
{
// Every item of a collection loaded from `stored`.
QStringList Items(const QVariantMap& stored)
{
    std::unique_ptr<CBaseCollection> collection = CBaseCollection::CreateFromPropertyList(stored);
    collection->CollectionTestStart();
    QStringList items;
    for (int i = 0; i < 1000; ++i)
    {
        CollectionAnswer answer = collection->CollectionGetNext();
        EXPECT_FALSE(answer.IsNotYet());
        if (!answer.IsItem())
            return items;
        items << answer.Text();
    }
    ADD_FAILURE() << "the collection does not end";
    return items;
}

QVariantMap Stored(const char* type, const QVariantMap& keys = {})
{
    QVariantMap stored = keys;
    stored.insert(QStringLiteral("CollectionType"), QString::fromLatin1(type));
    return stored;
}

QVariantMap Range(const char* start, const char* end, bool upwards = true)
{
    return Stored("Range", {{QStringLiteral("StartExpression"), QString::fromUtf8(start)},
                            {QStringLiteral("EndExpression"), QString::fromUtf8(end)},
                            {QStringLiteral("Upwards"), upwards}});
}

QVariantMap TextSource(const char* type, const QString& text, const QVariantMap& more = {})
{
    QVariantMap stored = Stored(type, more);
    stored.insert(QStringLiteral("Source"), QStringLiteral("Text"));
    stored.insert(QStringLiteral("Text"), text);
    return stored;
}
} // namespace

TEST(RangeCollection, CountsUpOrDownWithRoundedEnds)
{
    const struct
    {
        QVariantMap stored;
        QStringList expected;
    } cases[] = {
        {Stored("Range"), {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
        {Range("3", "5"), {"3", "4", "5"}},
        {Range("5", "3"), {}},
        {Range("5", "3", false), {"5", "4", "3"}},
        {Range("3", "5", false), {}},
        {Range("7", "7"), {"7"}},
        {Range("2.5", "3"), {"3"}},
        {Range("-2.5", "-3", false), {"-3"}},
        {Range("-1", "1"), {"-1", "0", "1"}},
        // Values beyond 64 bits saturate, and the range stops at the end instead of wrapping.
        {Range("99999999999999999999", "999999999999999999999"), {"9223372036854775807"}},
        {Range("-99999999999999999999", "-99999999999999999999", false), {"-9223372036854775808"}},
        // Keys of the wrong type keep their defaults.
        {Stored("Range",
                {{QStringLiteral("StartExpression"), 4}, {QStringLiteral("Upwards"), QStringLiteral("no")}}),
         {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(QVFormat("%@", c.stored).toStdString());
        EXPECT_EQ(Items(c.stored), c.expected);
    }
}

TEST(RangeCollection, FailingCalculationsFallBackAndAreLogged)
{
    ScopedLogPreferences log({});
    EXPECT_EQ(Items(Range("4", "4 +")), QStringList{QStringLiteral("4")});
    EXPECT_EQ(Items(Range("nope(", "2")), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    const QStringList lines = ScopedLogPreferences::Lines();
    EXPECT_TRUE(lines.contains(QStringLiteral("Range Collection 4 + failed")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Range Collection nope( failed")));
}

TEST(TextCollections, LinesAndSubstringsOfATextSource)
{
    EXPECT_EQ(Items(TextSource("LinesIn", QStringLiteral("one\r\ntwo\rthree\n\n  \nfour\n"))),
              (QStringList{"one", "two", "three", "  ", "four"}));
    EXPECT_EQ(Items(TextSource("LinesIn", QStringLiteral("a\n\nb\n"),
                               {{QStringLiteral("IncludeBlankLines"), true}})),
              (QStringList{"a", "", "b"}));
    // A legacy type name reads its source from the same dictionary.
    EXPECT_EQ(Items(TextSource("LinesInVariable", QStringLiteral("x\ny"))), (QStringList{"x", "y"}));

    const QVariantMap split{{QStringLiteral("SearchKind"), QStringLiteral("CaseSensitiveBetween")},
                            {QStringLiteral("Search"), QStringLiteral(",")}};
    EXPECT_EQ(Items(TextSource("SubstringsIn", QStringLiteral("red,green,,blue,"), split)),
              (QStringList{"red", "green", "", "blue"}));
    const QVariantMap ranges{{QStringLiteral("SearchKind"), QStringLiteral("Match")},
                             {QStringLiteral("Search"), QStringLiteral("[0-9]+")},
                             {QStringLiteral("ResultType"), QStringLiteral("Range")}};
    EXPECT_EQ(Items(TextSource("SubstringsIn", QStringLiteral("a 12 bc 345"), ranges)),
              (QStringList{"3,2", "9,3"}));
    // The regular expression keeps its backslashes; an unknown kind reads as "Match".
    const QVariantMap escaped{{QStringLiteral("SearchKind"), QStringLiteral("match")},
                              {QStringLiteral("Search"), QStringLiteral("\\d")}};
    EXPECT_EQ(Items(TextSource("SubstringsIn", QStringLiteral("a1b2"), escaped)), (QStringList{"1", "2"}));

    // Saved and read again, the settings are the same.
    const QVariantMap stored = TextSource("SubstringsIn", QStringLiteral("t"), ranges);
    const auto collection = CBaseCollection::CreateFromPropertyList(stored);
    const QVariantMap saved = collection->CopyToPropertyList();
    EXPECT_EQ(saved.value(QStringLiteral("ResultType")), QStringLiteral("Range"));
    EXPECT_EQ(saved.value(QStringLiteral("SearchKind")), QStringLiteral("Match"));
    EXPECT_EQ(saved.value(QStringLiteral("Search")), QStringLiteral("[0-9]+"));
    EXPECT_EQ(CBaseCollection::CreateFromPropertyList(saved)->Compare(*collection), 0);
}

TEST(TextCollections, NothingToReadYieldsNothing)
{
    EXPECT_EQ(Items(Stored("LinesIn", {{QStringLiteral("Source"), QStringLiteral("Nothing")}})),
              QStringList());
    EXPECT_EQ(Items(Stored("SubstringsIn", {{QStringLiteral("Source"), QStringLiteral("Nothing")},
                                            {QStringLiteral("SearchKind"), QStringLiteral("MatchBetween")}})),
              QStringList());
}

TEST(DataCollections, JSONKeysAndDictionaries)
{
    EXPECT_EQ(Items(Stored("JSON", {{QStringLiteral("Text"), QStringLiteral(R"({"b":1,"a":[2]})")}})),
              (QStringList{"a", "b"}));
    EXPECT_EQ(Items(Stored("JSON", {{QStringLiteral("Text"), QStringLiteral("not json")}})), QStringList());

    QVDictionary::SetValue(QStringLiteral("Fruit"), QStringLiteral("pear"), QStringLiteral("green"));
    QVDictionary::SetValue(QStringLiteral("Fruit"), QStringLiteral("apple"), QStringLiteral("red"));
    QVDictionary::SetValue(QStringLiteral("Trees"), QStringLiteral("oak"), QStringLiteral("old"));
    EXPECT_EQ(Items(Stored("Dictionaries")), (QStringList{"Fruit", "Trees"}));
    EXPECT_EQ(Items(Stored("DictionaryKeys", {{QStringLiteral("Dictionary"), QStringLiteral("Fruit")}})),
              (QStringList{"apple", "pear"}));

    ScopedLogPreferences log({});
    EXPECT_EQ(
        Items(Stored("DictionaryKeys", {{QStringLiteral("Dictionary"), QStringLiteral("%Calculate%1+1%")}})),
        QStringList());
    EXPECT_TRUE(ScopedLogPreferences::Lines().contains(
        QStringLiteral("Invalid dictionary name 2 (from %Calculate%1+1%)")));
}

TEST(DataCollections, PastClipboardsSkipThoseWithoutText)
{
    ASSERT_TRUE(TestSupport::PrivateBus());
    auto pasteboard = std::make_shared<Platform::MemoryPasteboard>();
    ASSERT_TRUE(pasteboard->Write({{Platform::Utf8TextMimeType(), "oldest"}}).ok());
    Platform::XPasteboard::Install(pasteboard);
    // A pasteboard newly installed is taken as it is.
    ASSERT_TRUE(XClipboardHistory::Get(0));
    XClipboardHistory::PlaceInClipboard(
        XClipboardDataSet::MakeShared(QVStyledText::FromPlain(QStringLiteral("middle"))), false);
    const QByteArray png =
        QByteArray::fromHex("89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c489"
                            "0000000d49444154789c63105030f80f00020401608dbcbb710000000049454e44ae426082");
    const auto image = QVImage::FromEncodedData(png);
    ASSERT_TRUE(image);
    XClipboardHistory::PlaceInClipboard(XClipboardDataSet::MakeShared(*image), false);
    EXPECT_EQ(Items(Stored("PastClipboards")), (QStringList{"middle", "oldest"}));
    Platform::XPasteboard::Install(nullptr);
}
