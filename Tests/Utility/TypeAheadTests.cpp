// Typing selects the item the typed characters point to: the nearest following text, words by
// their initial parts, and the last item past the end.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "Utility/Text/TypeAhead.h"

namespace
{
constexpr uint64_t kShift = 0x20000;
constexpr uint64_t kCommand = 0x100000;

void Type(TypeAhead& typeAhead, const QString& text)
{
    for (QChar c : text)
        typeAhead.addCharacterIgnoringModifiers(c.unicode());
}

std::optional<QString> Choose(const QString& typed, const std::vector<std::optional<QString>>& items)
{
    TestSupport::ScopedTestClock clock;
    clock->SetAbsoluteTime(1000);
    TypeAhead typeAhead;
    Type(typeAhead, typed);
    EXPECT_EQ(typeAhead.string(), typed);
    const auto index = typeAhead.bestMatchIndex(items.size(), [&](size_t i) { return items[i]; });
    // Names collated beforehand choose the same item.
    EXPECT_EQ(typeAhead.bestMatchIndex(TypeAheadNames(items.size(), [&](size_t i) { return items[i]; })), index);
    if (!index)
        return std::nullopt;
    return QString::number(*index) + u':' + items[*index].value_or(QString());
}

struct MatchCase
{
    const char* typed;
    std::vector<std::optional<QString>> items;
    std::optional<QString> chosen; // "index:text"
};

class TypeAheadMatch : public ::testing::TestWithParam<MatchCase>
{
};

TEST_P(TypeAheadMatch, ChoosesTheItemTheTypedTextPointsTo)
{
    const MatchCase& c = GetParam();
    EXPECT_EQ(Choose(QString::fromUtf8(c.typed), c.items), c.chosen);
}

const std::vector<std::optional<QString>> kAnimals = {u"Apple"_qs, u"Cat"_qs, u"Dog"_qs};
const std::vector<std::optional<QString>> kSetters = {u"Settings"_qs, u"SetVariable"_qs, u"Set Variable"_qs};

INSTANTIATE_TEST_SUITE_P(
    Cases, TypeAheadMatch,
    ::testing::Values(MatchCase{"ca", kAnimals, u"1:Cat"_qs},
                      // The nearest following item need not start with the typed text.
                      MatchCase{"cz", kAnimals, u"2:Dog"_qs}, MatchCase{"zz", kAnimals, u"2:Dog"_qs},
                      MatchCase{"CA", kAnimals, u"1:Cat"_qs}, MatchCase{"a", kAnimals, u"0:Apple"_qs},
                      // Both word forms match; the one sorting first wins, whatever the order.
                      MatchCase{"s v", kSetters, u"2:Set Variable"_qs},
                      MatchCase{"s v", {u"SetVariable"_qs, u"Settings"_qs}, u"0:SetVariable"_qs},
                      // Camel case: the space ends the lower-case run before the next capital.
                      MatchCase{"se va", {u"Settings"_qs, u"SetVariable"_qs}, u"1:SetVariable"_qs},
                      // Items without a text are never chosen.
                      MatchCase{"a", {std::nullopt, u"Bee"_qs, std::nullopt}, u"1:Bee"_qs},
                      MatchCase{"a", {std::nullopt, std::nullopt}, std::nullopt},
                      MatchCase{"a", {}, std::nullopt},
                      // Equal texts: the following candidate is the earlier, the last the later.
                      MatchCase{"b", {u"Bee"_qs, u"bee"_qs}, u"0:Bee"_qs},
                      MatchCase{"z", {u"Bee"_qs, u"bee"_qs}, u"1:bee"_qs},
                      // In any order: the nearest following item, else the last by sorting.
                      MatchCase{"b", {u"Zebra"_qs, u"Apple"_qs, u"Cat"_qs}, u"2:Cat"_qs},
                      MatchCase{"zz", {u"Dog"_qs, u"Apple"_qs, u"Cat"_qs}, u"0:Dog"_qs},
                      // Typed regular-expression syntax stays literal.
                      MatchCase{"a.* \\E(", {u"Abc"_qs, u"a.* \\E(x"_qs}, u"1:a.* \\E(x"_qs}));

// Over names that differ only in case, accents, digits or punctuation, repeat, are empty or
// missing, in any order, every typed text chooses through the collated names what comparing it
// with each name chooses, with space magic on and off.
TEST(TypeAhead, CollatedNamesChooseAsComparingEachName)
{
    TestSupport::ScopedTestClock clock;
    clock->SetAbsoluteTime(1000);
    const std::vector<std::optional<QString>> names = {
        u"résumé"_qs, u"Resume"_qs, u"resume"_qs, u"RESUME"_qs, u"Résumé"_qs, u"App 10"_qs, u"App 9"_qs,
        u"App10"_qs, u"app-9"_qs, u"App_9"_qs, u""_qs, std::nullopt, u"Zoë"_qs, u"zoe"_qs, u"ZOE"_qs,
        u"Ångström"_qs, u"Set Variable"_qs, u"SetVariable"_qs, u"Settings"_qs, u"日本語"_qs, u"a.b"_qs,
        u"A.B"_qs, u"ab"_qs, u"Œuvre"_qs, u"oeuvre"_qs, u"straße"_qs, u"STRASSE"_qs, u"1Password"_qs,
        u"10 Apps"_qs, u"!Bang"_qs, std::nullopt, u"zoë"_qs};
    const QStringList typed = {u"r"_qs,    u"re"_qs,  u"ré"_qs,   u"RÉS"_qs,   u"resume"_qs, u"résuméz"_qs,
                               u"app 1"_qs, u"app 9"_qs, u"app-"_qs, u"app_9"_qs, u"app10"_qs,  u"z"_qs,
                               u"zoe"_qs,   u"zoë"_qs,  u"zz"_qs,    u"ÿ"_qs,     u"日"_qs,     u"s v"_qs,
                               u"se va"_qs, u"set"_qs,  u"a."_qs,    u"1"_qs,     u"10"_qs,     u"!"_qs,
                               u"oe"_qs,    u"œ"_qs,    u"strass"_qs, u"straß"_qs, u"a b"_qs,    u"\\E"_qs};
    const std::vector<std::optional<QString>> reversed(names.rbegin(), names.rend());
    const std::vector<std::optional<QString>> noNames = {std::nullopt, std::nullopt};
    const std::vector<std::optional<QString>> maxTied = {u"Apple"_qs, u"zoe"_qs, u"ZOE"_qs, u"Zoe"_qs};
    const std::vector<std::pair<const char*, const std::vector<std::optional<QString>>*>> lists = {
        {"names", &names}, {"reversed", &reversed}, {"no names", &noNames}, {"tied last", &maxTied}};
    for (const auto& [listName, list] : lists)
    {
        const auto textOf = [list](size_t i) { return (*list)[i]; };
        const TypeAheadNames collated(list->size(), textOf);
        for (const bool spaceMagic : {true, false})
            for (const QString& text : typed)
            {
                SCOPED_TRACE(text.toStdString() + (spaceMagic ? " with" : " without") + " space magic, " + listName);
                TypeAhead typeAhead;
                typeAhead.setSpaceMagic(spaceMagic);
                Type(typeAhead, text);
                EXPECT_EQ(typeAhead.bestMatchIndex(collated), typeAhead.bestMatchIndex(list->size(), textOf));
            }
    }
}

TEST(TypeAhead, KeysMoreThanOneAndAHalfSecondsApartStartANewText)
{
    TestSupport::ScopedTestClock clock;
    clock->SetAbsoluteTime(1000);
    TypeAhead typeAhead;
    EXPECT_TRUE(typeAhead.addCharacterIgnoringModifiers(u'c'));
    clock.Advance(1.5);
    EXPECT_TRUE(typeAhead.addCharacterIgnoringModifiers(u'a'));
    EXPECT_EQ(typeAhead.string(), u"ca"_qs);
    clock.Advance(2);
    EXPECT_TRUE(typeAhead.addCharacterIgnoringModifiers(u'a'));
    EXPECT_EQ(typeAhead.string(), u"a"_qs);
}

TEST(TypeAhead, NonPrintingKeysAndALeadingSpaceClear)
{
    TestSupport::ScopedTestClock clock;
    clock->SetAbsoluteTime(1000);
    const char16_t clearing[] = {27, 13, 9, 8, 127, 0xF700, 0xF703, 0xF729, 0xF8FF};
    for (char16_t key : clearing)
    {
        SCOPED_TRACE(int(key));
        TypeAhead typeAhead;
        Type(typeAhead, u"ab"_qs);
        EXPECT_FALSE(typeAhead.addCharacterIgnoringModifiers(key));
        EXPECT_EQ(typeAhead.string(), QString());
    }
    TypeAhead typeAhead;
    EXPECT_FALSE(typeAhead.addCharacterIgnoringModifiers(u' '));
    EXPECT_TRUE(typeAhead.addCharacterIgnoringModifiers(u'a'));
    EXPECT_TRUE(typeAhead.addCharacterIgnoringModifiers(u' '));
    EXPECT_EQ(typeAhead.string(), u"a "_qs);
}

TEST(TypeAhead, CommandOrControlClearsShiftDoesNot)
{
    TestSupport::ScopedTestClock clock;
    clock->SetAbsoluteTime(1000);
    TypeAhead typeAhead;
    Type(typeAhead, u"ab"_qs);
    EXPECT_FALSE(typeAhead.checkClearModifiers(kShift));
    EXPECT_EQ(typeAhead.string(), u"ab"_qs);
    EXPECT_TRUE(typeAhead.checkClearModifiers(kCommand | kShift));
    EXPECT_EQ(typeAhead.string(), QString());
    Type(typeAhead, u"ab"_qs);
    EXPECT_TRUE(typeAhead.checkClearModifiers(0x40000));
    EXPECT_EQ(typeAhead.string(), QString());
}

TEST(TypeAhead, WithoutSpaceMagicASpaceIsPlainText)
{
    TestSupport::ScopedTestClock clock;
    clock->SetAbsoluteTime(1000);
    TypeAhead typeAhead;
    Type(typeAhead, u"s v"_qs);
    const std::vector<QString> items = {u"Settings"_qs, u"SetVariable"_qs};
    const std::function<std::optional<QString>(const QString&)> text = [](const QString& s) { return s; };
    EXPECT_EQ(typeAhead.bestMatch(items, text), u"SetVariable"_qs);
    // Off, "s v" is compared as text: Settings is the nearest following.
    typeAhead.setSpaceMagic(false);
    EXPECT_EQ(typeAhead.bestMatch(items, text), u"Settings"_qs);
}
} // namespace
