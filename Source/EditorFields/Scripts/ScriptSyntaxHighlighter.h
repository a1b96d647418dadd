// Colours AppleScript and JavaScript source in a script text view. Neither language compiles on
// this system, so the editor's colour comes from a rule table per language: keywords, strings,
// comments (block comments carry their state from line to line), numbers and %Token% spans, each
// in its "Script …" named colour of the current appearance. It changes formats only, never the
// text, so the view reports no change and keeps its selection. Main thread only.
#pragma once

#include <vector>

#include <QSyntaxHighlighter>

#include "EditorFields/Scripts/ScriptSyntaxScanner.h"

class QTextDocument;

class ScriptSyntaxHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    using Language = ScriptSyntaxLanguage;
    using Span = ScriptSyntaxSpan;

    ScriptSyntaxHighlighter(Language language, QTextDocument* document);

    Language language() const { return mLanguage; }
    // Colours the whole document again when the language changes.
    void setLanguage(Language language);

    // The colour a span of that kind takes now (none for plain text).
    static QColor ColorForSpan(Span span);
    // The span kinds of one line in isolation, starting outside any block comment: what the
    // highlighter applies, for callers that colour without a document.
    static std::vector<Span> SpansOfLine(Language language, const QString& line, int* endState = nullptr,
                                         int startState = 0);

protected:
    void highlightBlock(const QString& text) override;

private:
    Language mLanguage;
    std::vector<Span> mSpans;
};
