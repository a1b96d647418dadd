// The texts the editor's menus and fields are built from, on the model side: quoting for a
// processing mode, the tokens the insert menus insert, calculation colours, the filter menu's
// order, the cron schedule in words and the variable store's change fingerprint.
#include <gtest/gtest.h>

#include "Defines/QVVariables.h"
#include "FreshVariableStoreTest.h"
#include "Utility/Colors/NamedColors.h"
#include "Utility/Text/FilterText.h"
#include "Utility/Tokens/Calculate.h"
#include "Utility/Tokens/CronParser.h"
#include "Utility/Tokens/TokenText.h"

TEST(EditorMenuText, QuotingAndInsertedTokens)
{
    const QString text = QStringLiteral("a\\b%c");
    EXPECT_EQ(TokenText::Quote(text, kNormal), QStringLiteral("a\\\\b%%c"));
    EXPECT_EQ(TokenText::Quote(text, kTextTokensOnly), QStringLiteral("a\\b%%c"));
    EXPECT_EQ(TokenText::Quote(text, kNothing), text);
    // Quoted text expands back to itself.
    EXPECT_EQ(TokenText::GetResult(TokenText::Quote(text, kNormal), {.conceal = kYes}), text);

    EXPECT_EQ(TokenText::GetDictionaryToken(QStringLiteral("Fruit"), QStringLiteral("apple")),
              QStringLiteral("%Dictionary[Fruit,apple]%"));
    EXPECT_EQ(TokenText::GetNamedClipboardToken(QStringLiteral("Notes")), QStringLiteral("%NamedClipboard%Notes%"));
    EXPECT_EQ(TokenText::GetVariableToken(QStringLiteral("VarName")), QStringLiteral("%Variable%VarName%"));
}

TEST(EditorMenuText, CalculationCompletionsAndColours)
{
    EXPECT_EQ(Calculate::CoordinateCompletions(),
              (QStringList{"x", "y", "left", "right", "top", "bottom", "width", "height", "MidX", "MidY", "fuzz"}));
    struct Case
    {
        CalculateErrorType type;
        bool dull;
        QVColor expected;
    };
    const Case cases[] = {
        {CalculateErrorType::kNone, false, NamedColors::textNormal()},
        {CalculateErrorType::kNone, true, NamedColors::textDull()},
        {CalculateErrorType::kSyntaxError, true, NamedColors::textError()},
        {CalculateErrorType::kTokenTextError, false, NamedColors::textWarning()},
        {CalculateErrorType::kUndefinedVariable, false, NamedColors::textWarning()},
        // A notice colours like no error.
        {CalculateErrorType::kUndefinedLocalVariable, false, NamedColors::textNormal()},
        {CalculateErrorType::kUndefinedLocalVariable, true, NamedColors::textDull()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.type) * 10 + int(c.dull));
        EXPECT_EQ(Calculate::ColorForError(c.type, c.dull).Resolve(), c.expected.Resolve());
    }
}

TEST(EditorMenuText, TheFilterMenuHoldsEveryFilterOnceInItsOrder)
{
    const QStringList menu = FilterText::GetMenu();
    QStringList names;
    int separators = 0;
    for (const QString& line : menu)
    {
        if (line.isEmpty())
        {
            ++separators;
            continue;
        }
        const qsizetype colon = line.indexOf(u':');
        ASSERT_GT(colon, 0) << line.toStdString();
        names << line.left(colon);
    }
    EXPECT_EQ(names.size(), FilterText::kCount);
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), FilterText::kCount);
    EXPECT_EQ(separators, 15) << "fifteen groups, each followed by a separator";
    EXPECT_TRUE(menu.last().isEmpty());
    // The JSON filters follow the quoting ones; the path group deletes first.
    EXPECT_EQ(names.indexOf(QStringLiteral("JSONCompact")), names.indexOf(QStringLiteral("QuoteForProcessTokens")) + 1);
    EXPECT_LT(names.indexOf(QStringLiteral("DeleteLastPathComponent")), names.indexOf(QStringLiteral("LastPathComponent")));
    EXPECT_LT(names.indexOf(QStringLiteral("BaseName")), names.indexOf(QStringLiteral("PathExtension")));
    EXPECT_EQ(menu.first(), QStringLiteral("RemoveStyles:") + FilterText::GetDescription(FilterText::Action(0)));
}

namespace
{
// A full entry with the given fields replaced.
CronParser::Entry FullCronEntry()
{
    CronParser::Entry entry;
    entry.minutes = (uint64_t(1) << 60) - 1;
    entry.hours = (uint32_t(1) << 24) - 1;
    entry.days = (uint32_t(1) << 31) - 1;
    entry.months = (uint16_t(1) << 12) - 1;
    entry.weekdays = 0xFF;
    entry.years.set();
    entry.matchEither = false;
    return entry;
}
} // namespace

TEST(EditorMenuText, CronSchedulesInWords)
{
    struct Case
    {
        const char* name;
        CronParser::Entry entry;
        const char* expected;
    };
    std::vector<Case> cases;
    {
        CronParser::Entry e = FullCronEntry();
        e.minutes = 1;
        e.hours = 1 << 9;
        e.weekdays = 0b0111110;
        cases.push_back({"weekday mornings", e, "At 9:00 on Mon-Fri in every month"});
    }
    {
        CronParser::Entry e = FullCronEntry();
        e.minutes = (uint64_t(1) << 0) | (uint64_t(1) << 15) | (uint64_t(1) << 30) | (uint64_t(1) << 45);
        cases.push_back({"quarter hours", e, "At *:00,15,30,45 every day in every month"});
    }
    {
        CronParser::Entry e = FullCronEntry();
        e.minutes = uint64_t(1) << 30;
        cases.push_back({"half past", e, "Every hour at \u201cx:30\u201d every day in every month"});
    }
    cases.push_back({"everything", FullCronEntry(), "Every minute every day in every month"});
    {
        CronParser::Entry e = FullCronEntry();
        e.hours = 1 << 7;
        cases.push_back({"one hour", e, "Every minute of \u201c7:xx\u201d every day in every month"});
    }
    {
        CronParser::Entry e = FullCronEntry();
        e.minutes = 1;
        e.hours = 1 << 12;
        e.days = 1 | (1 << 14);
        e.weekdays = 0b0000010;
        e.matchEither = true;
        cases.push_back({"either", e, "At 12:00 on Mon or day 1,15 in every month"});
        e.matchEither = false;
        cases.push_back({"both", e, "At 12:00 on Mon which is also day 1,15 in every month"});
        e.daysFromEnd = true;
        e.weekdays = 0xFF;
        e.months = 0b11;
        e.years.reset();
        e.years.set(26);
        cases.push_back({"from the end", e, "At 12:00 on day 1,15 from end of month in Jan-Feb in 2026"});
    }
    {
        CronParser::Entry e = FullCronEntry();
        e.weekdays = 0b1000001; // Sunday and Saturday
        e.days = 1 << 4;
        e.matchEither = true;
        cases.push_back({"either with all hours", e, "Every minute on Sun,Sat or day 5 in every month"});
        e.days = (uint32_t(1) << 31) - 1;
        cases.push_back({"either with all days", e, "Every minute every day in every month"});
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CronParser::DisplayEntryValue(c.entry), QString::fromUtf8(c.expected));
    }
}

class EditorMenuVariables : public FreshVariableStoreTest
{
};

TEST_F(EditorMenuVariables, TheChangeHashMovesWithEachWriterAndCanLeaveOneOut)
{
    const QString before = QVVariables::ChangeHash();
    ASSERT_TRUE(QVVariables::Set(QVVariables::kNullInstance, QStringLiteral("Hashed"), QStringLiteral("1"),
                                 QVVariables::kFromEngineUnitTest));
    const QString afterOne = QVVariables::ChangeHash();
    EXPECT_NE(afterOne, before);
    const QHash<QString, int64_t> counts = QVVariables::ChangeCounts();
    ASSERT_TRUE(counts.contains(QVVariables::kFromEngineUnitTest));
    EXPECT_TRUE(afterOne.contains(QVVariables::kFromEngineUnitTest + u':' +
                                  QString::number(counts.value(QVVariables::kFromEngineUnitTest)) + u':'));
    // Writes of the left-out writer do not change its fingerprint.
    const QString leftOut = QVVariables::ChangeHash(QVVariables::kFromEngineUnitTest);
    ASSERT_TRUE(QVVariables::Set(QVVariables::kNullInstance, QStringLiteral("Hashed"), QStringLiteral("2"),
                                 QVVariables::kFromEngineUnitTest));
    EXPECT_EQ(QVVariables::ChangeHash(QVVariables::kFromEngineUnitTest), leftOut);
    EXPECT_NE(QVVariables::ChangeHash(), afterOne);
}
