// The insert-token list read from its resource text, and the Ask fields of snippets.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "FreshVariableStoreTest.h"
#include "Defines/QVVariables.h"
#include "TestSupport.h"
#include "Utility/Text/StringSearcher.h"
#include "Utility/Tokens/TokenEntry.h"
#include "Utility/Tokens/TokenText.h"

namespace
{

TEST(TokenEntry, ParsesCategoriesTokensAndTheEndMark)
{
    const auto entries = TokenEntry::TokensFromText(QStringLiteral(
        "%Early%:Before any category\n\nClocks\n%ICUDateTime%h;;;mm%:Hours and minutes\n%A%B%:Name: with colon\n"
        "###\n%Late%:After the end"));
    ASSERT_TRUE(entries.has_value());
    ASSERT_EQ(entries->size(), 3u);
    EXPECT_EQ((*entries)[0].category(), QString());
    EXPECT_EQ((*entries)[1].category(), QStringLiteral("Clocks"));
    EXPECT_EQ((*entries)[1].token(), QStringLiteral("%ICUDateTime%h:mm%"));
    EXPECT_EQ((*entries)[1].name(), QStringLiteral("Hours and minutes"));
    EXPECT_EQ((*entries)[2].token(), QStringLiteral("%A%B%"));
    EXPECT_EQ((*entries)[2].name(), QStringLiteral("Name: with colon"));

    // A line with a colon but no "%:" cannot be split: nothing is kept.
    EXPECT_FALSE(TokenEntry::TokensFromText(QStringLiteral("Heading\n%Fine%:ok\nno token: here")).has_value());
    EXPECT_FALSE(TokenEntry::TokensFromText(QString()).has_value());
    EXPECT_FALSE(TokenEntry::TokensFromText(QStringLiteral("kInsertToken")).has_value());
}

TEST(TokenEntry, ResourceListsTokensTheScannerKnows)
{
    const auto entries = TokenEntry::tokens();
    ASSERT_TRUE(entries.has_value());
    ASSERT_GT(entries->size(), 50u);
    bool sawSnippetDefault = false;
    for (const TokenEntry& entry : *entries)
    {
        SCOPED_TRACE(entry.token().toStdString());
        EXPECT_FALSE(entry.category().isEmpty());
        EXPECT_TRUE(entry.token().startsWith(u'%'));
        EXPECT_FALSE(entry.token().contains(QStringLiteral("iTunes")));
        sawSnippetDefault = sawSnippetDefault || entry.token() == u"%Ask1:Default%";
    }
    EXPECT_TRUE(sawSnippetDefault);
}

TEST(TokenEntry, WikiNamesComparatorsAndSearch)
{
    const std::pair<const char*, const char*> names[] = {
        {"%Variable%VarName%", "Variable"}, {"%|%", "VBAR"}, {"%Hex8%255%", "Hex"},
        {"%Hexagon%", "Hexagon"},           {"%%", ""},      {"%LongDate%", "LongDate"},
    };
    for (const auto& [token, wiki] : names)
        EXPECT_EQ(TokenEntry(QString(), QString::fromUtf8(token), QString()).wikiName(), QString::fromUtf8(wiki))
            << token;
    // The wiki name is encoded as a URL field under the page kind "token".
    EXPECT_EQ(TokenEntry(QString(), QStringLiteral("%|%"), QString()).wikiURL(),
              QStringLiteral("https://www.example.com/action/wikilink?token-VBAR"));

    const TokenEntry variable = TokenEntry::variableTokenEntry();
    const TokenEntry dictionary = TokenEntry::dictionaryTokenEntry();
    EXPECT_EQ(variable.category(), QStringLiteral("Variables"));
    EXPECT_EQ(dictionary.token(), QStringLiteral("%Dictionary[Dictionary,Key]%"));
    EXPECT_LT(dictionary.compareCategoryToken(variable), 0);
    EXPECT_LT(dictionary.compareToken(variable), 0);
    // Numbers compare by value, case is ignored.
    EXPECT_LT(TokenEntry({}, {}, QStringLiteral("item 9")).compareName(TokenEntry({}, {}, QStringLiteral("Item 10"))), 0);
    EXPECT_EQ(variable.byNameText(), variable.token());
    EXPECT_EQ(variable.byNameInfo(), variable.name());

    StringSearcher searchVariables(QStringLiteral("variables"));
    EXPECT_TRUE(variable.matches(searchVariables));
    StringSearcher searchDictionary(QStringLiteral("Dictionary"));
    EXPECT_FALSE(variable.matches(searchDictionary));
}

class SnippetFields : public FreshVariableStoreTest
{
protected:
};

TEST_F(SnippetFields, NumbersAndDefaults)
{
    ASSERT_TRUE(QVVariables::Set(VariableInstanceInformation(), QStringLiteral("Greeting"), QStringLiteral("Hi"),
                                 QVVariables::kFromEngineUnitTest));
    const std::tuple<const char*, int64_t, const char*> cases[] = {
        {"%Ask%", 0, ""},
        {"%Ask3:Hello%", 3, "Hello"},
        {"%Ask:%", 0, ""},
        {"%Ask2:a\\tb%", 2, "a\tb"},
        {"%Ask=Greeting%", 0, "Hi"},
        {"%Ask4=Missing%", 4, ""},
        {"%Ask=1st%", 0, "1st"},
        {"no field", 0, "no field"},
    };
    for (const auto& [field, number, defaultValue] : cases)
    {
        SCOPED_TRACE(field);
        const auto [gotNumber, gotDefault] = TokenText::SnippetAskInfo(QString::fromUtf8(field));
        EXPECT_EQ(gotNumber, number);
        EXPECT_EQ(gotDefault, QString::fromUtf8(defaultValue));
    }
    EXPECT_EQ(TokenText::SnippetAskRegex(), QStringLiteral("%Ask\\d*(:[^%]*|=[^%]+|)%"));
}

} // namespace
