// Prompt With List's window: how a list text becomes entries, when an empty search lists them,
// and what a commit answers (values, typed text, modifiers) for the keys a user presses.
#include "ByNameWindowTestSupport.h"

#include "Defines/QVPreferences.h"
#include "Views/PromptWithListByName.h"

using namespace ByNameWindowTesting;

namespace PromptWithListByNameTests
{
struct Line
{
    QString title;
    QString value;
    bool operator==(const Line&) const = default;
};

std::vector<Line> Lines(const AddSimpleByNameEntries& entries)
{
    std::vector<Line> lines;
    for (const auto& entry : entries)
        lines.push_back({entry->byNameText(), static_cast<const PromptWithListByNameEntry&>(*entry).value()});
    return lines;
}

void PrintTo(const Line& line, std::ostream* out)
{
    *out << '"' << line.title.toStdString() << "\" = \"" << line.value.toStdString() << '"';
}

QString NumberedLines(int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("Line %1").arg(i);
    return lines.join(u'\n');
}

class PromptWithListTest : public ByNameWindowTest
{
protected:
    void TearDown() override
    {
        QVPreferences::Remove(QVPreferences::kPromptWithListShowAllLimitID);
        ByNameWindowTest::TearDown();
    }
    std::unique_ptr<HPromptWithListController> Open(HPromptWithListContents contents,
                                                    PromptWithListByName** shown = nullptr)
    {
        PromptWithListByName* window = Shown(PromptWithListByName::newPromptWithList(contents));
        if (shown)
            *shown = window;
        return window ? window->NewHandle() : nullptr;
    }
};

TEST(PromptWithListLines, EachLineIsSplitAtItsFirstDoubleUnderscoreAndTrimmedWhenAsked)
{
    struct Case
    {
        const char* name;
        QString list;
        bool trim;
        std::vector<Line> lines;
    } cases[] = {
        {"two separators split at the first", "a__b__c", true, {{"b__c", "a"}}},
        {"an empty value", "__Title only", true, {{"Title only", ""}}},
        {"no separator: value and title alike", "plain", true, {{"plain", "plain"}}},
        {"trimmed both sides", "  v  __  t  ", true, {{"t", "v"}}},
        {"untrimmed spaces stay", "  v__  t ", false, {{"  t ", "  v"}}},
        {"only a separator and spaces", "__   ", true, {}},
        {"only spaces with trimming", "   ", true, {}},
        {"only spaces without trimming", "   ", false, {{"   ", "   "}}},
        {"every line end", "a\rb\nc\u2028d\u2029e\u0085f\x0Bg\x0Ch", true,
         {{"a", "a"}, {"b", "b"}, {"c", "c"}, {"d", "d"}, {"e", "e"}, {"f", "f"}, {"g", "g"}, {"h", "h"}}},
        // CR LF ends two lines, the one between them empty, so nothing shows for it.
        {"CR LF", "one\r\ntwo\r\n", false, {{"one", "one"}, {"two", "two"}}},
        {"empty lines never show", "\n\nx\n\n", false, {{"x", "x"}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Lines(PromptWithListByName::EntriesOfList(c.list, c.trim)), c.lines);
    }
}

TEST_F(PromptWithListTest, AnEmptySearchListsEveryLineOnlyBelowTheLimitUnlessAskedAlways)
{
    struct Case
    {
        const char* name;
        int lines;
        std::optional<uint32_t> limit;
        bool always;
        bool listed;
    } cases[] = {
        {"99 lines under the default limit", 99, std::nullopt, false, true},
        {"100 lines under the default limit", 100, std::nullopt, false, false},
        {"100 lines, always shown", 100, std::nullopt, true, true},
        {"a limit of 0 shows any number", 300, 0u, false, true},
        {"a lower limit", 5, 5u, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.limit)
            QVPreferences::Set(QVPreferences::kPromptWithListShowAllLimitID, *c.limit);
        else
            QVPreferences::Remove(QVPreferences::kPromptWithListShowAllLimitID);
        HPromptWithListContents contents;
        contents.list = NumberedLines(c.lines);
        contents.alwaysShowAllEntries = c.always;
        contents.promptUID = QString::fromLatin1(c.name);
        PromptWithListByName* window = nullptr;
        auto handle = Open(contents, &window);
        ASSERT_TRUE(window);
        Settle();
        EXPECT_EQ(window->matchingEntries().size(), c.listed ? size_t(c.lines) : 0u);
        EXPECT_EQ(window->window()->frame().height() > AddSimpleByName::kCollapsedHeight, c.listed);
        handle->Abandon();
        ASSERT_TRUE(WaitComplete(handle));
        EXPECT_EQ(handle->Answer(), std::nullopt);
    }
}

TEST_F(PromptWithListTest, ACommitAnswersTheValuesTheTypedTextAndTheModifiersHeld)
{
    const QString list = QStringLiteral("1__apple\n2__apricot\n3__avocado\n4__banana");
    struct Case
    {
        const char* name;
        bool multiple;
        QString typed;
        int extend; // Shift-Down presses after typing
        Qt::KeyboardModifiers modifiers;
        QString answer;
        uint32_t carbon;
    } cases[] = {
        {"one line: no line feed", false, "ban", 0, Qt::NoModifier, "4", 0},
        {"three lines: a line feed after each", true, "a", 2, Qt::NoModifier, "1\n2\n3\n", 0},
        {"Command-Return commits like Return", false, "avo", 0, Qt::ControlModifier, "3", 0},
        {"Option-Return commits and reports Option", false, "apr", 0, Qt::AltModifier, "2", 0x0800},
        {"Shift-Return reports Shift", false, "apr", 0, Qt::ShiftModifier, "2", 0x0200},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        HPromptWithListContents contents;
        contents.list = list;
        contents.allowMultiple = c.multiple;
        contents.sort = false;
        contents.promptUID = QString::fromLatin1(c.name);
        PromptWithListByName* window = nullptr;
        auto handle = Open(contents, &window);
        ASSERT_TRUE(window);
        Type(window, c.typed);
        Settle();
        for (int i = 0; i < c.extend; ++i)
            Key(window, Qt::Key_Down, Qt::ShiftModifier);
        Key(window, Qt::Key_Return, c.modifiers);
        ASSERT_TRUE(WaitComplete(handle));
        EXPECT_EQ(handle->Answer(), std::optional<QString>(c.answer));
        EXPECT_EQ(handle->AnswerText(), c.typed);
        EXPECT_EQ(handle->AnswerModifiers(), c.carbon);
    }
}

TEST_F(PromptWithListTest, TheTitleOrSelectEntryShowsWhileTheFieldIsEmptyAndEscapeAnswersNothing)
{
    for (const QString& title : {QStringLiteral("Pick a fruit"), QString()})
    {
        HPromptWithListContents contents;
        contents.list = QStringLiteral("apple\npear");
        contents.title = title;
        PromptWithListByName* window = nullptr;
        auto handle = Open(contents, &window);
        ASSERT_TRUE(window);
        EXPECT_EQ(window->emptyLabel()->stringValue(), title.isEmpty() ? QStringLiteral("Select Entry") : title);
        Key(window, Qt::Key_Escape);
        ASSERT_TRUE(WaitComplete(handle));
        EXPECT_EQ(handle->Answer(), std::nullopt);
    }
}

TEST_F(PromptWithListTest, UntrimmedLeadingSpacesAreSearchedAsTyped)
{
    HPromptWithListContents contents;
    contents.list = QStringLiteral("  indented\nflush");
    contents.trimLines = false;
    PromptWithListByName* window = nullptr;
    auto handle = Open(contents, &window);
    ASSERT_TRUE(window);
    Type(window, QStringLiteral("  ind"));
    Settle();
    EXPECT_EQ(Names(window->matchingEntries()), QStringList{"  indented"});
    Key(window, Qt::Key_Return);
    ASSERT_TRUE(WaitComplete(handle));
    EXPECT_EQ(handle->Answer(), std::optional<QString>(QStringLiteral("  indented")));
}

} // namespace PromptWithListByNameTests
