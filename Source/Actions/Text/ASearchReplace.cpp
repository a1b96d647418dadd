#include "Actions/Text/ASearchReplace.h"

#include "Utility/Tokens/TokenText.h"
#include "XCAF/XErrorHandler.h"

#include <QVariantMap>

namespace
{
// The replacement for one match: capture references resolved. A reference to a group the
// pattern does not have stays as typed.
QString ResolveCaptures(const QString& replacement, const QString& text, const QVRegexMatch& match,
                        bool backslashReferences)
{
    const qsizetype groups = match.numberOfRanges();
    QString result;
    result.reserve(replacement.size());
    for (qsizetype i = 0; i < replacement.size(); ++i)
    {
        const QChar c = replacement[i];
        const bool reference = c == u'$' || (backslashReferences && c == u'\\');
        if (!reference || i + 1 >= replacement.size())
        {
            result += c;
            continue;
        }
        const QChar next = replacement[i + 1];
        if (backslashReferences && c == u'\\' && (next == u'\\' || next == u'$'))
        {
            result += next;
            ++i;
            continue;
        }
        if (!next.isDigit() || next.digitValue() >= groups)
        {
            result += c;
            continue;
        }
        // As many digits as still name a group.
        qsizetype number = next.digitValue();
        qsizetype end = i + 2;
        while (end < replacement.size() && replacement[end].isDigit() && number * 10 + replacement[end].digitValue() < groups)
            number = number * 10 + replacement[end++].digitValue();
        const QVRange range = match.rangeAt(number);
        if (range.found())
            result += QStringView(text).mid(range.location, range.length);
        i = end - 1;
    }
    return result;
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
                                                                 bool last, qsizetype maxLength)
{
    const SearchReplaceWhichType which = first ? kSearchReplaceFirst : last ? kSearchReplaceLast : kSearchReplaceAll;
    const QVRegexOptions options = caseSensitive ? kQVRegexNoOptions : kQVRegexCaseInsensitive;
    QString expandedSearch = search;
    QString replacement = replace;
    if (processTokens)
    {
        expandedSearch = TokenText::GetResult(search, nullptr, true, kNo);
        if (!regex)
            replacement = TokenText::GetResult(replace, nullptr, true, kNo);
    }
    if (regex)
        return SearchAndReplaceProcessed(text, expandedSearch, replacement, which, options, nullptr, processTokens,
                                         maxLength);
    return SearchAndReplaceStringProcessed(text, expandedSearch, replacement, which, options, maxLength);
}

QVResult<QString> ASearchReplace::SearchAndReplaceProcessed(const QString& text, const QString& pattern,
                                                            const QString& replace, SearchReplaceWhichType which,
                                                            QVRegexOptions options, float* credit, bool processTokens,
                                                            qsizetype maxLength)
{
    if (pattern.isEmpty())
        return text;
    auto replacementFor = [&](const QVRegexMatch& match, QVRange range) {
        if (!processTokens)
            return ResolveCaptures(replace, text, match, false);
        // The scanner reads the capture references itself, so its values are not read again.
        Q_UNUSED(range);
        const QVariantMap context = TokenText::ContextForRegexResult(text, match);
        float saved = 0;
        const QString expanded = TokenText::GetResult(replace, &saved, true, kNo, &context);
        if (credit)
            *credit += saved;
        return expanded;
    };
    if (which == kSearchReplaceLast)
    {
        std::optional<std::pair<QVRegexMatch, QVRange>> lastMatch;
        qvr::qvr_enumerateOccurrencesOfRegex(text, pattern, options, [&](const QVRegexMatch& match, QVRange range, bool&) {
            lastMatch.emplace(match, range);
        });
        if (!lastMatch)
            return text;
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
    bool tooLong = false;
    QString result = qvr::qvr_stringByReplacingOccurrencesOfRegex(
        text, pattern, options, [&](const QString&, const QVRegexMatch& match, QVRange range, bool& stop) {
            stop = which == kSearchReplaceFirst;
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
        });
    if (tooLong)
        return TooLong(maxLength);
    return result;
}

QVResult<QString> ASearchReplace::SearchAndReplaceStringProcessed(const QString& text, const QString& search,
                                                                  const QString& replace, SearchReplaceWhichType which,
                                                                  QVRegexOptions options, qsizetype maxLength)
{
    if (search.isEmpty())
        return text;
    const Qt::CaseSensitivity sensitivity =
        (options & kQVRegexCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // Each replacement changes the length by the same amount, so counting the matches (until
    // the bound is passed) tells the result's length before it is built.
    const qsizetype growth = replace.size() - search.size();
    const auto fits = [&](qsizetype replacements) { return text.size() + growth * replacements <= maxLength; };
    QString result = text;
    switch (which)
    {
    case kSearchReplaceFirst:
        if (const qsizetype at = result.indexOf(search, 0, sensitivity); at >= 0)
        {
            if (!fits(1))
                return TooLong(maxLength);
            result.replace(at, search.size(), replace);
        }
        break;
    case kSearchReplaceLast:
        if (const qsizetype at = result.lastIndexOf(search, -1, sensitivity); at >= 0)
        {
            if (!fits(1))
                return TooLong(maxLength);
            result.replace(at, search.size(), replace);
        }
        break;
    case kSearchReplaceAll:
        if (growth > 0 || !fits(0))
        {
            qsizetype count = 0;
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
    return result;
}
