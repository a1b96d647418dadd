// Stand-in: the Search and Replace action. Only its text routines are here, as the engine's
// scripting commands use them. Replacements are token-expanded through TokenText; capture
// references "$N" (and, with tokens processed, "\N", "\$" and "\\") are applied here, while the
// case conversions of the token language (\U, \L, \u, \l, \E) arrive with it.
#pragma once

#include <cstdint>

#include <QString>

#include "Platform/QVResult.h"
#include "Utility/Text/QVRegexExtension.h"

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
    // without, both are used as typed (in regular-expression mode "$N" still refers to a
    // capture). Fails, as soon as it knows, when the result would be longer than `maxLength`.
    static QVResult<QString> SearchAndReplaceForAppleScript(const QString& text, const QString& search,
                                                            const QString& replace, bool regex, bool caseSensitive,
                                                            bool processTokens, bool first, bool last,
                                                            qsizetype maxLength = kMaxResultLength);
    // Regular-expression replacement; a pattern that does not compile, or matches nothing,
    // gives the text unchanged. `credit` (may be null) adds the expansions' time saved.
    static QVResult<QString> SearchAndReplaceProcessed(const QString& text, const QString& pattern,
                                                       const QString& replace, SearchReplaceWhichType which,
                                                       QVRegexOptions options, float* credit, bool processTokens = true,
                                                       qsizetype maxLength = kMaxResultLength);
    // Literal replacement; `options` ignores case with kQVRegexCaseInsensitive.
    static QVResult<QString> SearchAndReplaceStringProcessed(const QString& text, const QString& search,
                                                             const QString& replace, SearchReplaceWhichType which,
                                                             QVRegexOptions options,
                                                             qsizetype maxLength = kMaxResultLength);
    // The failure of a result longer than `maxLength`.
    static QVFailure TooLong(qsizetype maxLength);
};
