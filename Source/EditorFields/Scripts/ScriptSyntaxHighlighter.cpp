#include "EditorFields/Scripts/ScriptSyntaxHighlighter.h"

#include <algorithm>
#include <array>
#include <optional>

#include <QTextCharFormat>
#include <QTextDocument>

#include "EditorFields/Scripts/ScriptSyntaxScanner.h"
#include "Utility/Colors/NamedColors.h"

namespace
{
using Span = ScriptSyntaxHighlighter::Span;
using Language = ScriptSyntaxHighlighter::Language;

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
    std::vector<Span> spans;
    const int state = ScriptSyntaxScanner::ScanLine(language, line, startState, spans);
    if (endState)
        *endState = state;
    return spans;
}

void ScriptSyntaxHighlighter::highlightBlock(const QString& text)
{
    // The marks go into the highlighter's own buffer: no allocation for each line coloured.
    std::vector<Span>& spans = mSpans;
    setCurrentBlockState(ScriptSyntaxScanner::ScanLine(mLanguage, text, previousBlockState(), spans));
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
