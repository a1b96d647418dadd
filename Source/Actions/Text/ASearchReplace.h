// Stand-in: the Search and Replace action. Only its text routines are here, as the engine's
// scripting commands use them. Regular-expression replacements go through the token scanner
// with the match as its context, so capture references ("$N", "${N}", "${name}", "$$") and,
// with tokens processed, escapes and case conversions apply.
#pragma once

#include <cstdint>

#include <QString>

#include "Platform/QVResult.h"
#include "Utility/Text/QVRegexExtension.h"
#include "Utility/Tokens/TokenText.h"

enum SearchReplaceWhichType : int32_t
{
    kSearchReplaceAll = 0,
    kSearchReplaceFirst = 1,
    kSearchReplaceLast = 2,
};

class ASearchReplace
{
public:
    // The longest text one search and replace may build, in UTF-16 units. A few replacements of
    // every character can otherwise ask for gigabytes and minutes of work, and the result must
    // still fit in one bus reply (at most 96 MiB as UTF-8, under the bus's 128 MiB).
    static constexpr qsizetype kMaxResultLength = qsizetype(32) << 20;

    // Replaces the first match (`first`), else the last (`last`), else every match. With
    // `processTokens` the search text is token-expanded and the replacement is token text;
    // without, both are used as typed (in regular-expression mode capture references still
    // apply). Password variables are concealed: the callers answer outside the engine. Fails,
    // as soon as it knows, when the result would be longer than `maxLength`, and when the time
    // limit of regular expressions ended the search. `replaced` (may be null) receives the
    // number of replacements.
    static QVResult<QString> SearchAndReplaceForAppleScript(const QString& text, const QString& search,
                                                            const QString& replace, bool regex, bool caseSensitive,
                                                            bool processTokens, bool first, bool last,
                                                            qsizetype maxLength = kMaxResultLength,
                                                            qsizetype* replaced = nullptr);
    // Regular-expression replacement; a pattern that does not compile, or matches nothing,
    // gives the text unchanged, and one that the time limit ends fails. `credit` (may be null)
    // adds the expansions' time saved.
    static QVResult<QString> SearchAndReplaceProcessed(const QString& text, const QString& pattern,
                                                       const QString& replace, SearchReplaceWhichType which,
                                                       QVRegexOptions options, float* credit, bool processTokens = true,
                                                       qsizetype maxLength = kMaxResultLength,
                                                       ConcealPasswords conceal = kNo, qsizetype* replaced = nullptr);
    // Literal replacement; `options` ignores case with kQVRegexCaseInsensitive.
    static QVResult<QString> SearchAndReplaceStringProcessed(const QString& text, const QString& search,
                                                             const QString& replace, SearchReplaceWhichType which,
                                                             QVRegexOptions options,
                                                             qsizetype maxLength = kMaxResultLength,
                                                             qsizetype* replaced = nullptr);
    // The failure of a result longer than `maxLength`.
    static QVFailure TooLong(qsizetype maxLength);
};
