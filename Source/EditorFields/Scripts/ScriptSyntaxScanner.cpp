#include "EditorFields/Scripts/ScriptSyntaxScanner.h"

#include <algorithm>
#include <array>
#include <limits>

namespace
{
using Span = ScriptSyntaxSpan;
using Language = ScriptSyntaxLanguage;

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
bool ScriptKeywordListed(const std::array<const char16_t*, N>& table, QStringView word)
{
    return std::binary_search(table.begin(), table.end(), word,
                              [](auto a, auto b) { return QStringView(a) < QStringView(b); });
}

bool IsScriptWordStart(QChar c)
{
    return c.isLetter() || c == u'_' || c == u'$';
}

bool IsScriptWordPart(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// The length of a %Token% span starting at `at`, 0 when none starts there.
qsizetype ScriptTokenLength(QStringView line, qsizetype at)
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
    if (ScriptKeywordListed(kTokensWithArgument, name))
    {
        qsizetype j = i;
        while (j < n && line[j] != u'%')
            ++j;
        if (j < n && j > i)
            i = j + 1;
    }
    return i - at;
}

struct ScriptScanner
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
        // Tokens are expanded inside strings as anywhere else, so they show there too; one
        // is read from the string's own characters, so it never takes in the closing quote.
        const QStringView inside = line.first(i);
        if (i < n)
            ++i;
        Mark(start, i, Span::String);
        for (qsizetype k = start + 1; k < inside.size(); ++k)
            if (inside[k] == u'%')
                if (const qsizetype length = ScriptTokenLength(inside, k); length > 0)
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
                if (const qsizetype length = ScriptTokenLength(line, i); length > 0)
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
            if (IsScriptWordStart(c))
            {
                qsizetype j = i + 1;
                while (j < n && IsScriptWordPart(line[j]))
                    ++j;
                const QStringView word = line.sliced(i, j - i);
                // AppleScript's words are not case-sensitive; JavaScript's are.
                bool keyword = false;
                if (js)
                    keyword = ScriptKeywordListed(kJavaScriptKeywords, word);
                else if (word.size() <= 16)
                {
                    char16_t lower[16];
                    for (qsizetype k = 0; k < word.size(); ++k)
                        lower[k] = word[k].toLower().unicode();
                    keyword = ScriptKeywordListed(kAppleScriptKeywords, QStringView(lower, word.size()));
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

} // namespace

int ScriptSyntaxScanner::ScanLine(ScriptSyntaxLanguage language, QStringView line, int startState,
                                  std::vector<ScriptSyntaxSpan>& spans)
{
    spans.assign(size_t(line.size()), Span::Plain);
    // JavaScript comments do not nest: any state inside one is the one state.
    const int state = std::clamp(startState, 0, language == Language::JavaScript ? 1 : std::numeric_limits<int>::max());
    ScriptScanner scanner{language, line, spans, state};
    scanner.Run();
    return scanner.state;
}
