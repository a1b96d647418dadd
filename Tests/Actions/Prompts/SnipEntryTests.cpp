// Splitting a snippet into text and fields: where a field is multi-line, which line feed it
// takes, the size numbers and their limits, the defaults (a "=Name" default reads the variable
// store), and the first and last marks.
#include <gtest/gtest.h>

#include "Actions/Prompts/QVSnipEntry.h"
#include "Defines/QVVariables.h"

namespace
{
class SnipEntry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QVVariables::Finish();
        QVVariables::Start();
    }
    void TearDown() override { QVVariables::Finish(); }
};

// Each entry written as a description, so a case reads as the expected split.
QStringList Describe(const QString& snippet)
{
    QStringList described;
    for (const QVSnipEntry& entry : QVSnipEntry::Snips(snippet))
        described << entry.description();
    return described;
}

TEST_F(SnipEntry, SplitsTextAndFields)
{
    ASSERT_TRUE(QVVariables::Set(VariableInstanceInformation(), QStringLiteral("SnipName"), QStringLiteral("Ada"),
                                 QVVariables::kFromEngineUnitTest));
    struct Case
    {
        const char* snippet;
        QStringList entries;
    } cases[] = {
        {"", {}},
        {"no fields here\n", {"<QVSnipEntry Text 'no fields here\n'>"}},
        // Alone on its line: multi-line, and the line feed after it goes with it.
        {"%Ask%", {"<QVSnipEntry Multiline:0 ''>"}},
        {"Dear\n%Ask3:body%\nBye",
         {"<QVSnipEntry Text 'Dear\n'>", "<QVSnipEntry Multiline:3 'body'>", "<QVSnipEntry Text 'Bye'>"}},
        {"%Ask%\n%Ask%\n", {"<QVSnipEntry Multiline:0 ''>", "<QVSnipEntry Multiline:0 ''>"}},
        // Text on the same line, before or after: one-line.
        {"Hi %Ask:you%\n", {"<QVSnipEntry Text 'Hi '>", "<QVSnipEntry Inline:0 'you'>", "<QVSnipEntry Text '\n'>"}},
        {"%Ask:you%!", {"<QVSnipEntry Inline:0 'you'>", "<QVSnipEntry Text '!'>"}},
        {"%Ask%%Ask%", {"<QVSnipEntry Inline:0 ''>", "<QVSnipEntry Inline:0 ''>"}},
        // Only the line feed counts as a line break.
        {"a\r%Ask%\rb", {"<QVSnipEntry Text 'a\r'>", "<QVSnipEntry Inline:0 ''>", "<QVSnipEntry Text '\rb'>"}},
        // Size limits: 100 one-line, 20 multi-line.
        {"x%Ask150%", {"<QVSnipEntry Text 'x'>", "<QVSnipEntry Inline:100 ''>"}},
        {"%Ask30%", {"<QVSnipEntry Multiline:20 ''>"}},
        {"x%Ask1%", {"<QVSnipEntry Text 'x'>", "<QVSnipEntry Inline:1 ''>"}},
        // Defaults: a valid variable name reads its value, anything else is the text itself.
        {"To %Ask=SnipName%.", {"<QVSnipEntry Text 'To '>", "<QVSnipEntry Inline:0 'Ada'>", "<QVSnipEntry Text '.'>"}},
        {"To %Ask=1 not a name%.",
         {"<QVSnipEntry Text 'To '>", "<QVSnipEntry Inline:0 '1 not a name'>", "<QVSnipEntry Text '.'>"}},
        // Not fields: no closing "%", "=" with nothing after it, letters after Ask.
        {"%Ask=% and %Askme% and %Ask", {"<QVSnipEntry Text '%Ask=% and %Askme% and %Ask'>"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.snippet);
        EXPECT_EQ(Describe(QString::fromUtf8(c.snippet)), c.entries);
    }
}

TEST_F(SnipEntry, MarksFirstAndLast)
{
    const std::vector<QVSnipEntry> three = QVSnipEntry::Snips(QStringLiteral("a %Ask% b"));
    ASSERT_EQ(three.size(), 3u);
    EXPECT_TRUE(three[0].isFirst());
    EXPECT_FALSE(three[0].isLast());
    EXPECT_FALSE(three[1].isFirst());
    EXPECT_FALSE(three[1].isLast());
    EXPECT_TRUE(three[2].isLast());

    const std::vector<QVSnipEntry> one = QVSnipEntry::Snips(QStringLiteral("%Ask%"));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_TRUE(one[0].isFirst());
    EXPECT_TRUE(one[0].isLast());
}

TEST_F(SnipEntry, ConstructorsClampAndReadNullAsEmpty)
{
    const QVSnipEntry inlineField = QVSnipEntry::SnipWithInline(1000, std::nullopt);
    EXPECT_EQ(inlineField.state(), QVSnipEntry::kInline);
    EXPECT_EQ(inlineField.siz(), 100u);
    EXPECT_FALSE(inlineField.text().isNull());
    EXPECT_TRUE(inlineField.text().isEmpty());
    EXPECT_EQ(QVSnipEntry::SnipWithMultiline(21, QStringLiteral("d")).siz(), 20u);
    EXPECT_EQ(QVSnipEntry::SnipWithMultiline(20, QStringLiteral("d")).siz(), 20u);
    EXPECT_EQ(QVSnipEntry::SnipWithText(QStringLiteral("t")).state(), QVSnipEntry::kText);
}
} // namespace
