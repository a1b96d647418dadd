// The rule tables behind the colouring of script text: one line at a time, AppleScript or
// JavaScript, each UTF-16 unit marked as plain, keyword, string, comment, number or %Token%.
// Block comments carry a state from one line to the next. Needs only Qt Core, so that what reads
// arbitrary text here can be exercised without a text view. Any thread.
#pragma once

#include <cstdint>
#include <vector>

#include <QStringView>

enum class ScriptSyntaxLanguage
{
    AppleScript,
    JavaScript,
};

// The kinds of span, in the order their colours are looked up.
enum class ScriptSyntaxSpan : uint8_t
{
    Plain,
    Keyword,
    String,
    Comment,
    Number,
    Token,
};

namespace ScriptSyntaxScanner
{
// Marks every unit of `line` in `spans` (resized to the line's length), starting in
// `startState`: 0 outside a block comment, for JavaScript 1 inside /* */, for AppleScript the
// depth of nested (* *); a negative state counts as 0. Answers the state at the line's end.
int ScanLine(ScriptSyntaxLanguage language, QStringView line, int startState, std::vector<ScriptSyntaxSpan>& spans);
} // namespace ScriptSyntaxScanner
