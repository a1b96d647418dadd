// The colouring of script text: the rule table of each language, block comments carried from
// line to line, and the highlighter on a live text view changing formats but never the text.
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include "EditorFields/ActionOnChangeTextView.h"
#include "EditorFields/Scripts/ScriptSyntaxHighlighter.h"
#include "FieldsTestSupport.h"
#include "UITestSupport.h"

using namespace FieldsTest;

namespace ScriptHighlighterTests
{
using Language = ScriptSyntaxHighlighter::Language;
using Span = ScriptSyntaxHighlighter::Span;

// The kind of span at the first occurrence of `part` in `line`, checked over the whole part.
std::optional<Span> SpanOf(Language language, const QString& line, const QString& part, int startState = 0)
{
    const std::vector<Span> spans = ScriptSyntaxHighlighter::SpansOfLine(language, line, nullptr, startState);
    const qsizetype at = line.indexOf(part);
    if (at < 0)
        return std::nullopt;
    for (qsizetype i = at; i < at + part.size(); ++i)
        if (spans[size_t(i)] != spans[size_t(at)])
            return std::nullopt;
    return spans[size_t(at)];
}

// The foreground the document shows at a character, from the layout's formats.
QColor ForegroundAt(QTextDocument* document, int position)
{
    const QTextBlock block = document->findBlock(position);
    const int inBlock = position - block.position();
    for (const QTextLayout::FormatRange& range : block.layout()->formats())
        if (inBlock >= range.start && inBlock < range.start + range.length)
            return range.format.foreground().color();
    return QColor();
}

class HighlighterDelegate : public ActionOnChangeTextViewDelegate
{
public:
    int changes = 0;
    void doTextChanged(ActionOnChangeTextView*) override { ++changes; }
};

class ScriptHighlighterViewTest : public FieldsFixture
{
};

TEST(ScriptHighlighterRules, EachLanguageColoursItsOwnSyntax)
{
    struct Case
    {
        Language language;
        QString line;
        QString part;
        Span expected;
    };
    const Case cases[] = {
        {Language::AppleScript, "-- comment", "-- comment", Span::Comment},
        {Language::AppleScript, "set x to 1 -- why", "-- why", Span::Comment},
        {Language::AppleScript, "# shell style", "# shell style", Span::Comment},
        {Language::AppleScript, "tell application \"Finder\"", "tell", Span::Keyword},
        {Language::AppleScript, "TELL application", "TELL", Span::Keyword},
        {Language::AppleScript, "tell application \"Finder\"", "\"Finder\"", Span::String},
        {Language::AppleScript, "set x to 42", "42", Span::Number},
        {Language::AppleScript, "set x to 1.5e3", "1.5e3", Span::Number},
        {Language::AppleScript, "set xyz to 1", "xyz", Span::Plain},
        {Language::AppleScript, "(* block *) set", "(* block *)", Span::Comment},
        {Language::AppleScript, "(* block *) set", "set", Span::Keyword},
        {Language::AppleScript, "return \"%Variable%A%\"", "%Variable%A%", Span::Token},
        {Language::AppleScript, "// not a comment", "not", Span::Keyword},
        {Language::JavaScript, "// x", "// x", Span::Comment},
        {Language::JavaScript, "var a = 1; // why", "// why", Span::Comment},
        {Language::JavaScript, "function f() { return 0x1F; }", "function", Span::Keyword},
        {Language::JavaScript, "function f() { return 0x1F; }", "0x1F", Span::Number},
        {Language::JavaScript, "let s = 'it''s';", "'it'", Span::String},
        {Language::JavaScript, "let s = `a ${b}`;", "`a ${b}`", Span::String},
        {Language::JavaScript, "let s = \"a\\\"b\";", "\"a\\\"b\"", Span::String},
        {Language::JavaScript, "If (x)", "If", Span::Plain},
        {Language::JavaScript, "/* a */ var", "/* a */", Span::Comment},
        {Language::JavaScript, "/* a */ var", "var", Span::Keyword},
        {Language::JavaScript, "-- not a comment", "not", Span::Plain},
        {Language::JavaScript, "%Variable%A%", "%Variable%A%", Span::Token},
        {Language::JavaScript, "x = '%CurrentUser%';", "%CurrentUser%", Span::Token},
        {Language::JavaScript, "x = %Dictionary[D,K]%;", "%Dictionary[D,K]%", Span::Token},
        {Language::JavaScript, "x = 5 % 3 % 2;", "%", Span::Plain},
        {Language::JavaScript, "x = 1; // %Variable%A%", "%Variable%A%", Span::Comment},
        // A token inside a string ends inside it: the closing quote stays part of the string.
        {Language::JavaScript, "s = \"%Variable%A\" % 2;", "A\"", Span::String},
        {Language::JavaScript, "s = \"%Variable%A\" % 2;", "%Variable%", Span::Token},
        {Language::AppleScript, "\"%Variable%A\" & \"%\"", "A\"", Span::String},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line.toStdString() + " / " + c.part.toStdString());
        EXPECT_EQ(SpanOf(c.language, c.line, c.part), c.expected);
    }
}

TEST(ScriptHighlighterRules, BlockCommentsCarryAcrossLines)
{
    struct Case
    {
        Language language;
        QString line;
        int startState;
        int endState;
        QString part;
        Span expected;
    };
    const Case cases[] = {
        {Language::JavaScript, "var a; /* open", 0, 1, "var", Span::Keyword},
        {Language::JavaScript, "still var", 1, 1, "still var", Span::Comment},
        {Language::JavaScript, "done */ var", 1, 0, "var", Span::Keyword},
        {Language::AppleScript, "(* outer (* inner *)", 0, 1, "(* outer (* inner *)", Span::Comment},
        {Language::AppleScript, "set *) set", 1, 0, "set *)", Span::Comment},
        {Language::AppleScript, "(* a (* b", 0, 2, "b", Span::Comment},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line.toStdString());
        int endState = -1;
        const std::vector<Span> spans = ScriptSyntaxHighlighter::SpansOfLine(c.language, c.line, &endState, c.startState);
        EXPECT_EQ(endState, c.endState);
        EXPECT_EQ(SpanOf(c.language, c.line, c.part, c.startState), c.expected);
        // The keyword after a closed comment is coloured, not the comment's text.
        if (c.endState == 0 && c.line.endsWith("set"))
        {
            EXPECT_EQ(spans.back(), Span::Keyword);
        }
    }
}

TEST_F(ScriptHighlighterViewTest, RecoloursWithoutChangingTextOrSelection)
{
    auto* view = new ActionOnChangeTextView(QRectF(10, 20, 300, 120));
    window->contentView()->addSubview(view);
    HighlighterDelegate delegate;
    view->setDelegate(&delegate);
    ASSERT_TRUE(TestSupport::ActivateForTest(window.get()));
    ASSERT_TRUE(window->makeFirstResponder(view));
    view->setActionStringValue("var a = 1;\n// note\nx");
    view->setSelectedRange({4, 1});
    QTextDocument* document = view->textEdit()->document();
    ScriptSyntaxHighlighter highlighter(Language::JavaScript, document);
    TestSupport::RunPendingEvents();

    EXPECT_EQ(view->actionStringValue(), "var a = 1;\n// note\nx");
    EXPECT_EQ(view->selectedRange().location, 4);
    EXPECT_EQ(view->selectedRange().length, 1);
    EXPECT_EQ(delegate.changes, 0);
    EXPECT_EQ(ForegroundAt(document, 0), ScriptSyntaxHighlighter::ColorForSpan(Span::Keyword));
    EXPECT_EQ(ForegroundAt(document, 12), ScriptSyntaxHighlighter::ColorForSpan(Span::Comment));
    EXPECT_EQ(ForegroundAt(document, 4), QColor());

    // Switching the language recolours: "//" is no comment in AppleScript.
    highlighter.setLanguage(Language::AppleScript);
    EXPECT_EQ(ForegroundAt(document, 12), QColor());
    EXPECT_EQ(delegate.changes, 0);

    // Typing is still reported once per edit, and the new text is coloured as it comes.
    view->setSelectedRange({20, 0});
    QTest::keyClicks(view->textEdit(), "-- c");
    EXPECT_EQ(view->actionStringValue(), "var a = 1;\n// note\nx-- c");
    EXPECT_EQ(ForegroundAt(document, 21), ScriptSyntaxHighlighter::ColorForSpan(Span::Comment));
    EXPECT_GT(delegate.changes, 0);
}

TEST_F(ScriptHighlighterViewTest, EditsOfTheSameLengthAreStillReported)
{
    auto* view = new ActionOnChangeTextView(QRectF(10, 20, 300, 120));
    window->contentView()->addSubview(view);
    HighlighterDelegate delegate;
    view->setDelegate(&delegate);
    ASSERT_TRUE(TestSupport::ActivateForTest(window.get()));
    ASSERT_TRUE(window->makeFirstResponder(view));
    view->setActionStringValue("var a = 1;\nlet b = 2;");
    ScriptSyntaxHighlighter highlighter(Language::JavaScript, view->textEdit()->document());
    TestSupport::RunPendingEvents();
    struct Case
    {
        const char* name;
        QVRange selection;
        QString typed;
        QString text;
    };
    // Each replaces exactly as many characters as it removes, which colouring alone also does.
    const Case cases[] = {
        {"one character over another", {4, 1}, "z", "var z = 1;\nlet b = 2;"},
        {"a whole line over a whole line", {11, 10}, "for(;;){};", "var z = 1;\nfor(;;){};"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int before = delegate.changes;
        view->setSelectedRange(c.selection);
        view->textEdit()->insertPlainText(c.typed);
        EXPECT_EQ(view->actionStringValue(), c.text);
        EXPECT_EQ(delegate.changes, before + 1);
    }
    // Colouring everything again still reports nothing.
    const int before = delegate.changes;
    highlighter.setLanguage(Language::AppleScript);
    EXPECT_EQ(delegate.changes, before);
}

} // namespace ScriptHighlighterTests
