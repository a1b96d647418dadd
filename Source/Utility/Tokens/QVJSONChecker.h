// A quick test of whether loosely typed input is meant as JSON: a push-down automaton over the
// UTF-8 bytes that accepts exactly one JSON array or object, with no leading whitespace. It
// never builds a value, so it is cheap enough to run on every text that might be JSON before
// deciding whether to parse it.
#pragma once

#include <QString>

class QVJSONChecker
{
public:
    // At most this many arrays and objects may be open at once.
    static constexpr int kMaxOpenContainers = 999;

    // True when the text begins with "[" or "{", ends with its closing partner followed only by
    // whitespace, and every byte in between is accepted by the automaton.
    static bool LooksLikeJSON(const QString& text);
    // The automaton alone, over UTF-8 bytes (the fuzz target compares it with a full parser).
    static bool AcceptsBytes(const char* bytes, qsizetype length);
};
