#include "EditorFields/Scripts/ScriptSyntaxHighlighter.h"

#include <algorithm>
#include <array>
#include <optional>

#include <QTextCharFormat>
#include <QTextDocument>

#include "Utility/Colors/NamedColors.h"

namespace
{
using Span = ScriptSyntaxHighlighter::Span;
using Language = ScriptSyntaxHighlighter::Language;

// Sorted, so a lookup is a binary search over views (no allocation per word).
constexpr std::array kAppleScriptKeywords = {
    u"about", u"above", u"after", u"against", u"and", u"apart", u"around", u"as", u"aside", u"at",
    u"back", u"before", u"beginning", u"behind", u"below", u"beneath", u"beside", u"between", u"but",
    u"by", u"considering", u"contain", u"contains", u"continue", u"copy", u"div", u"does", u"eighth",
    u"else", u"end", u"equal", u"equals", u"error", u"every", u"exit", u"false", u"fifth", u"first",
    u"for", u"fourth", u"from", u"front", u"get", u"given", u"global", u"if", u"ignoring", u"in",
    u"instead", u"into", u"is", u"it", u"its", u"last", u"local", u"me", u"middle", u"mod", u"my",
    u"ninth", u"not", u"of", u"on", u"onto", u"or", u"out", u"over", u"prop", u"property", u"put",
    u"ref", u"reference", u"repeat", u"return", u"returning", u"script", u"second", u"set", u"seventh",
    u"since", u"sixth", u"some", u"tell", u"tenth", u"that", u"the", u"then", u"third", u"through",
    u"thru", u"timeout", u"times", u"to", u"transaction", u"true", u"try", u"until", u"where", u"while",
    u"whose", u"with", u"without",
};
constexpr std::array kJavaScriptKeywords = {
    u"async", u"await", u"break", u"case", u"catch", u"class", u"const", u"continue", u"debugger",
    u"default", u"delete", u"do", u"else", u"export", u"extends", u"false", u"finally", u"for",
    u"function", u"if", u"import", u"in", u"instanceof", u"let", u"new", u"null", u"of", u"return",
    u"static", u"super", u"switch", u"this", u"throw", u"true", u"try", u"typeof", u"undefined", u"var",
    u"void", u"while", u"with", u"yield",
};
// Tokens whose name is followed by one more %-closed argument ("%Variable%Name%").
constexpr std::array kTokensWithArgument = {
    u"Calculate", u"Calculation", u"ICUDateTime", u"JSONValue", u"NamedClipboard", u"PastClipboard", u"Variable",
};

template <size_t N>
bool Contains(const std::array<const char16_t*, N>& table, QStringView word)
{
    return std::binary_search(table.begin(), table.end(), word,
                              [](auto a, auto b) { return QStringView(a) < QStringView(b); });
}

bool IsWordStart(QChar c)
{
    return c.isLetter() || c == u'_' || c == u'$';
}

bool IsWordPart(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// The length of a %Token% span starting at `at`, 0 when none starts there.
qsizetype TokenLength(QStringView line, qsizetype at)
{
    const qsizetype n = line.size();
    qsizetype i = at + 1;
    if (i >= n || !line[i].isLetter())
        return 0;
    while (i < n && (line[i].isLetterOrNumber() || line[i] == u'_'))
        ++i;
    const QStringView name = line.sliced(at + 1, i - at - 1);
    if (i < n && line[i] == u'[')
    {
        while (i < n && line[i] != u']')
            ++i;
        if (i >= n)
            return 0;
        ++i;
    }
    if (i >= n || line[i] != u'%')
        return 0;
    ++i;
    if (Contains(kTokensWithArgument, name))
    {
        qsizetype j = i;
        while (j < n && line[j] != u'%')
            ++j;
        if (j < n && j > i)
            i = j + 1;
    }
    return i - at;
}

struct Scanner
{
    Language language;
    QStringView line;
    std::vector<Span>& spans;
    int state; // JavaScript: 1 inside /* */; AppleScript: the nesting depth of (* *)

    void Mark(qsizetype from, qsizetype to, Span span)
    {
        std::fill(spans.begin() + from, spans.begin() + to, span);
    }

    // From inside a block comment at `i`: the index after it ends, or the line's end.
    qsizetype SkipBlockComment(qsizetype i)
    {
        const qsizetype n = line.size();
        const qsizetype start = i;
        while (i < n && state > 0)
        {
            if (language == Language::JavaScript)
            {
                if (line[i] == u'*' && i + 1 < n && line[i + 1] == u'/')
                {
                    state = 0;
                    i += 2;
                    continue;
                }
            }
            else if (line[i] == u'(' && i + 1 < n && line[i + 1] == u'*')
            {
                ++state;
                i += 2;
                continue;
            }
            else if (line[i] == u'*' && i + 1 < n && line[i + 1] == u')')
            {
                --state;
                i += 2;
                continue;
            }
            ++i;
        }
        Mark(start, i, Span::Comment);
        return i;
    }

    qsizetype SkipString(qsizetype i, QChar quote)
    {
        const qsizetype n = line.size();
        const qsizetype start = i++;
        while (i < n && line[i] != quote)
        {
            if (line[i] == u'\\' && i + 1 < n)
            {
                i += 2;
                continue;
            }
            ++i;
        }
        if (i < n)
            ++i;
        Mark(start, i, Span::String);
        // Tokens are expanded inside strings as anywhere else, so they show there too.
        for (qsizetype k = start + 1; k < i; ++k)
            if (line[k] == u'%')
                if (const qsizetype length = std::min(TokenLength(line, k), i - k); length > 0)
                {
                    Mark(k, k + length, Span::Token);
                    k += length - 1;
                }
        return i;
    }

    qsizetype SkipNumber(qsizetype i)
    {
        const qsizetype n = line.size();
        const qsizetype start = i;
        if (language == Language::JavaScript && line[i] == u'0' && i + 1 < n &&
            (line[i + 1] == u'x' || line[i + 1] == u'X'))
        {
            i += 2;
            while (i < n && (line[i].isDigit() || (line[i].toLower() >= u'a' && line[i].toLower() <= u'f')))
                ++i;
        }
        else
        {
            while (i < n && (line[i].isDigit() || line[i] == u'.'))
                ++i;
            if (i < n && (line[i] == u'e' || line[i] == u'E'))
            {
                qsizetype j = i + 1;
                if (j < n && (line[j] == u'+' || line[j] == u'-'))
                    ++j;
                if (j < n && line[j].isDigit())
                {
                    i = j;
                    while (i < n && line[i].isDigit())
                        ++i;
                }
            }
        }
        Mark(start, i, Span::Number);
        return i;
    }

    void Run()
    {
        const qsizetype n = line.size();
        qsizetype i = 0;
        if (state > 0)
            i = SkipBlockComment(0);
        const bool js = language == Language::JavaScript;
        while (i < n)
        {
            const QChar c = line[i];
            const QChar next = i + 1 < n ? line[i + 1] : QChar();
            if ((js && c == u'/' && next == u'/') || (!js && ((c == u'-' && next == u'-') || c == u'#')))
            {
                Mark(i, n, Span::Comment);
                return;
            }
            if (js && c == u'/' && next == u'*')
            {
                state = 1;
                Mark(i, i + 2, Span::Comment);
                i = SkipBlockComment(i + 2);
                continue;
            }
            if (!js && c == u'(' && next == u'*')
            {
                state = 1;
                Mark(i, i + 2, Span::Comment);
                i = SkipBlockComment(i + 2);
                continue;
            }
            if (c == u'"' || (js && (c == u'\'' || c == u'`')))
            {
                i = SkipString(i, c);
                continue;
            }
            if (c == u'%')
            {
                if (const qsizetype length = TokenLength(line, i); length > 0)
                {
                    Mark(i, i + length, Span::Token);
                    i += length;
                    continue;
                }
            }
            if (c.isDigit())
            {
                i = SkipNumber(i);
                continue;
            }
            if (IsWordStart(c))
            {
                qsizetype j = i + 1;
                while (j < n && IsWordPart(line[j]))
                    ++j;
                const QStringView word = line.sliced(i, j - i);
                // AppleScript's words are not case-sensitive; JavaScript's are.
                bool keyword = false;
                if (js)
                    keyword = Contains(kJavaScriptKeywords, word);
                else if (word.size() <= 16)
                {
                    char16_t lower[16];
                    for (qsizetype k = 0; k < word.size(); ++k)
                        lower[k] = word[k].toLower().unicode();
                    keyword = Contains(kAppleScriptKeywords, QStringView(lower, word.size()));
                }
                if (keyword)
                    Mark(i, j, Span::Keyword);
                i = j;
                continue;
            }
            ++i;
        }
    }
};

QTextCharFormat FormatFor(Span span)
{
    QTextCharFormat format;
    format.setForeground(ScriptSyntaxHighlighter::ColorForSpan(span));
    if (span == Span::Comment)
        format.setFontItalic(true);
    return format;
}
} // namespace

ScriptSyntaxHighlighter::ScriptSyntaxHighlighter(Language language, QTextDocument* document)
    : QSyntaxHighlighter(document), mLanguage(language)
{
}

void ScriptSyntaxHighlighter::setLanguage(Language language)
{
    if (language == mLanguage)
        return;
    mLanguage = language;
    rehighlight();
}

QColor ScriptSyntaxHighlighter::ColorForSpan(Span span)
{
    switch (span)
    {
    case Span::Plain:
        return QColor();
    case Span::Keyword:
        return NamedColors::scriptKeyword().Resolve();
    case Span::String:
        return NamedColors::scriptString().Resolve();
    case Span::Comment:
        return NamedColors::scriptComment().Resolve();
    case Span::Number:
        return NamedColors::scriptNumber().Resolve();
    case Span::Token:
        return NamedColors::scriptToken().Resolve();
    }
    return QColor();
}

std::vector<ScriptSyntaxHighlighter::Span> ScriptSyntaxHighlighter::SpansOfLine(Language language, const QString& line,
                                                                              int* endState, int startState)
{
    std::vector<Span> spans(size_t(line.size()), Span::Plain);
    Scanner scanner{language, QStringView(line), spans, std::max(startState, 0)};
    scanner.Run();
    if (endState)
        *endState = scanner.state;
    return spans;
}

void ScriptSyntaxHighlighter::highlightBlock(const QString& text)
{
    int endState = 0;
    const std::vector<Span> spans = SpansOfLine(mLanguage, text, &endState, previousBlockState());
    setCurrentBlockState(endState);
    // One format per kind for this line: the colours follow the appearance at each colouring.
    std::array<std::optional<QTextCharFormat>, 6> formats;
    qsizetype i = 0;
    const qsizetype n = qsizetype(spans.size());
    while (i < n)
    {
        const Span span = spans[size_t(i)];
        qsizetype j = i + 1;
        while (j < n && spans[size_t(j)] == span)
            ++j;
        if (span != Span::Plain)
        {
            std::optional<QTextCharFormat>& format = formats[size_t(span)];
            if (!format)
                format = FormatFor(span);
            setFormat(int(i), int(j - i), *format);
        }
        i = j;
    }
}
