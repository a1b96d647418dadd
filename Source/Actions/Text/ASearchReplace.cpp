#include "Actions/Text/ASearchReplace.h"

#include "Utility/Tokens/TokenText.h"
#include "XCAF/XErrorHandler.h"

#include <QVariantMap>

namespace
{
// A search the time limit ended may have missed matches: its answer would be wrong.
QVFailure GaveUp()
{
    return QVFailure(QStringLiteral("The regular expression took longer than its time limit on this text"));
}
} // namespace

QVFailure ASearchReplace::TooLong(qsizetype maxLength)
{
    return QVFailure(
        QVFormat("The result of search and replace would be longer than %lld characters", (long long)maxLength));
}

QVResult<QString> ASearchReplace::SearchAndReplaceForAppleScript(const QString& text, const QString& search,
                                                                 const QString& replace, bool regex,
                                                                 bool caseSensitive, bool processTokens, bool first,
                                                                 bool last, qsizetype maxLength, qsizetype* replaced)
{
    const SearchReplaceWhichType which = first ? kSearchReplaceFirst : last ? kSearchReplaceLast : kSearchReplaceAll;
    const QVRegexOptions options = caseSensitive ? kQVRegexNoOptions : kQVRegexCaseInsensitive;
    QString expandedSearch = search;
    QString replacement = replace;
    if (processTokens)
    {
        expandedSearch = TokenText::GetResult(search, nullptr, true, kYes);
        if (!regex)
            replacement = TokenText::GetResult(replace, nullptr, true, kYes);
    }
    if (regex)
        return SearchAndReplaceProcessed(text, expandedSearch, replacement, which, options, nullptr, processTokens,
                                         maxLength, kYes, replaced);
    return SearchAndReplaceStringProcessed(text, expandedSearch, replacement, which, options, maxLength, replaced);
}

QVResult<QString> ASearchReplace::SearchAndReplaceProcessed(const QString& text, const QString& pattern,
                                                            const QString& replace, SearchReplaceWhichType which,
                                                            QVRegexOptions options, float* credit, bool processTokens,
                                                            qsizetype maxLength, ConcealPasswords conceal,
                                                            qsizetype* replaced)
{
    if (replaced)
        *replaced = 0;
    if (pattern.isEmpty())
        return text;
    const QVRegularExpressionPtr expression = NSStringRegularExpressions::RegularExpressionWithPattern(pattern, options);
    if (!expression)
        return text;
    // Used as typed, the replacement is quoted so that the scanner gives back all of it but the
    // capture references. The scanner reads those itself, so the values it puts in are not read
    // again.
    const QString tokens = processTokens ? replace : TokenText::Quote(replace, true);
    const bool asTyped = !processTokens && !credit && !replace.contains(u'$');
    auto replacementFor = [&](const QVRegexMatch& match, QVRange) {
        if (asTyped)
            return replace;
        const QVariantMap context = TokenText::ContextForRegexResult(text, match, expression->groupNames());
        float saved = 0;
        const QString expanded = TokenText::GetResult(tokens, &saved, true, conceal, &context);
        if (credit)
            *credit += saved;
        return expanded;
    };
    bool gaveUp = false;
    if (which == kSearchReplaceLast)
    {
        std::optional<std::pair<QVRegexMatch, QVRange>> lastMatch;
        qvr::qvr_enumerateOccurrencesOfRegex(
            text, pattern, options,
            [&](const QVRegexMatch& match, QVRange range, bool&) { lastMatch.emplace(match, range); }, &gaveUp);
        if (gaveUp)
            return GaveUp();
        if (!lastMatch)
            return text;
        if (replaced)
            *replaced = 1;
        const auto& [match, range] = *lastMatch;
        const QString replacement = replacementFor(match, range);
        if (text.size() - range.length > maxLength - replacement.size())
            return TooLong(maxLength);
        return text.left(range.location) + replacement + text.mid(range.end());
    }
    // The length the result has reached at the end of the previous match, and where that match
    // ended: with the text still to come, whether the result would pass the bound is known at
    // each match, before anything past it is built.
    qsizetype built = 0;
    qsizetype copiedUpTo = 0;
    qsizetype count = 0;
    bool tooLong = false;
    QString result = qvr::qvr_stringByReplacingOccurrencesOfRegex(
        text, pattern, options,
        [&](const QString&, const QVRegexMatch& match, QVRange range, bool& stop) {
            stop = which == kSearchReplaceFirst;
            ++count;
            QString replacement = replacementFor(match, range);
            built += range.location - copiedUpTo;
            copiedUpTo = range.end();
            if (replacement.size() > maxLength - built || text.size() - copiedUpTo > maxLength - built - replacement.size())
            {
                tooLong = stop = true;
                return std::optional<QString>();
            }
            built += replacement.size();
            return std::optional<QString>(std::move(replacement));
        },
        &gaveUp);
    if (tooLong)
        return TooLong(maxLength);
    if (gaveUp)
        return GaveUp();
    if (replaced)
        *replaced = count;
    return result;
}

QVResult<QString> ASearchReplace::SearchAndReplaceStringProcessed(const QString& text, const QString& search,
                                                                  const QString& replace, SearchReplaceWhichType which,
                                                                  QVRegexOptions options, qsizetype maxLength,
                                                                  qsizetype* replaced)
{
    if (replaced)
        *replaced = 0;
    if (search.isEmpty())
        return text;
    const Qt::CaseSensitivity sensitivity =
        (options & kQVRegexCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // Each replacement changes the length by the same amount, so counting the matches (until
    // the bound is passed) tells the result's length before it is built.
    const qsizetype growth = replace.size() - search.size();
    const auto fits = [&](qsizetype replacements) { return text.size() + growth * replacements <= maxLength; };
    QString result = text;
    qsizetype count = 0;
    switch (which)
    {
    case kSearchReplaceFirst:
        if (const qsizetype at = result.indexOf(search, 0, sensitivity); at >= 0)
        {
            if (!fits(1))
                return TooLong(maxLength);
            result.replace(at, search.size(), replace);
            count = 1;
        }
        break;
    case kSearchReplaceLast:
        if (const qsizetype at = result.lastIndexOf(search, -1, sensitivity); at >= 0)
        {
            if (!fits(1))
                return TooLong(maxLength);
            result.replace(at, search.size(), replace);
            count = 1;
        }
        break;
    case kSearchReplaceAll:
        if (replaced || growth > 0 || !fits(0))
        {
            for (qsizetype at = text.indexOf(search, 0, sensitivity); at >= 0;
                 at = text.indexOf(search, at + search.size(), sensitivity))
                if (++count; growth > 0 && !fits(count))
                    return TooLong(maxLength);
            if (!fits(count))
                return TooLong(maxLength);
        }
        result.replace(search, replace, sensitivity);
        break;
    }
    if (replaced)
        *replaced = count;
    return result;
}
