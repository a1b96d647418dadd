// Colours arbitrary texts as AppleScript and JavaScript source, line by line with the block-
// comment state carried from one line to the next, and each line again from the states a line
// can start in. The bytes are read as UTF-8 and as raw UTF-16. Checked: every unit of a line is
// marked, the state stays within its language's range, a %Token% span begins and ends with "%",
// and a line inside a block comment with nothing that could end it stays all comment; any
// crash, hang or undefined behaviour is a finding.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <QList>

#include "EditorFields/Scripts/ScriptSyntaxScanner.h"
#include "FuzzSupport.h"

namespace
{
void CheckLine(ScriptSyntaxLanguage language, QStringView line, int startState, int endState,
               const std::vector<ScriptSyntaxSpan>& spans)
{
    if (spans.size() != size_t(line.size()) || endState < 0)
        std::abort();
    if (language == ScriptSyntaxLanguage::JavaScript && endState > 1)
        std::abort();
    for (size_t i = 0; i < spans.size(); ++i)
    {
        if (spans[i] != ScriptSyntaxSpan::Token || (i > 0 && spans[i - 1] == ScriptSyntaxSpan::Token))
            continue;
        size_t end = i;
        while (end + 1 < spans.size() && spans[end + 1] == ScriptSyntaxSpan::Token)
            ++end;
        if (line[qsizetype(i)] != u'%' || line[qsizetype(end)] != u'%' || end == i)
            std::abort();
    }
    const bool canEnd = language == ScriptSyntaxLanguage::JavaScript
                            ? line.contains(u"*/")
                            : line.contains(u"*)") || line.contains(u"(*");
    if (startState > 0 && !canEnd)
    {
        if (endState != startState)
            std::abort();
        for (const ScriptSyntaxSpan span : spans)
            if (span != ScriptSyntaxSpan::Comment)
                std::abort();
    }
}

void Scan(const QString& text)
{
    std::vector<ScriptSyntaxSpan> spans;
    for (const ScriptSyntaxLanguage language : {ScriptSyntaxLanguage::AppleScript, ScriptSyntaxLanguage::JavaScript})
    {
        int state = 0;
        for (const QStringView line : QStringView(text).split(u'\n'))
        {
            const int startState = state;
            state = ScriptSyntaxScanner::ScanLine(language, line, startState, spans);
            CheckLine(language, line, startState, state, spans);
            for (const int other : {-1, 1, 3})
            {
                const int end = ScriptSyntaxScanner::ScanLine(language, line, other, spans);
                // A JavaScript comment does not nest: every state inside one is 1.
                const int normal = language == ScriptSyntaxLanguage::JavaScript ? std::clamp(other, 0, 1)
                                                                                 : std::max(other, 0);
                CheckLine(language, line, normal, end, spans);
            }
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QVFuzzTexts(data, size, Scan);
    return 0;
}
