// Styled text as a fragment of HTML: one <p> per paragraph and one <span> with an inline style
// per run, so the fragment keeps its look when pasted into any page (there is no head to hold
// a style sheet). Images become data URLs; files show their name.
#pragma once

#include <QString>

class QVStyledText;

class QVHTMLWriter
{
public:
    static QString Write(const QVStyledText& text);
};
