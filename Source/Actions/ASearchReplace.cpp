#include "Actions/ASearchReplace.h"

#include "Utility/Tokens/TokenText.h"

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

QString ASearchReplace::SearchAndReplaceForAppleScript(const QString& text, const QString& search,
                                                       const QString& replace, bool regex, bool caseSensitive,
                                                       bool processTokens, bool first, bool last)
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
        return SearchAndReplaceProcessed(text, expandedSearch, replacement, which, options, nullptr, processTokens);
    return SearchAndReplaceStringProcessed(text, expandedSearch, replacement, which, options);
}

QString ASearchReplace::SearchAndReplaceProcessed(const QString& text, const QString& pattern, const QString& replace,
                                                  SearchReplaceWhichType which, QVRegexOptions options, float* credit,
                                                  bool processTokens)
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
        return text.left(range.location) + replacementFor(match, range) + text.mid(range.end());
    }
    return qvr::qvr_stringByReplacingOccurrencesOfRegex(
        text, pattern, options, [&](const QString&, const QVRegexMatch& match, QVRange range, bool& stop) {
            stop = which == kSearchReplaceFirst;
            return std::optional<QString>(replacementFor(match, range));
        });
}

QString ASearchReplace::SearchAndReplaceStringProcessed(const QString& text, const QString& search,
                                                        const QString& replace, SearchReplaceWhichType which,
                                                        QVRegexOptions options)
{
    if (search.isEmpty())
        return text;
    const Qt::CaseSensitivity sensitivity =
        (options & kQVRegexCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    QString result = text;
    switch (which)
    {
    case kSearchReplaceFirst:
        if (const qsizetype at = result.indexOf(search, 0, sensitivity); at >= 0)
            result.replace(at, search.size(), replace);
        break;
    case kSearchReplaceLast:
        if (const qsizetype at = result.lastIndexOf(search, -1, sensitivity); at >= 0)
            result.replace(at, search.size(), replace);
        break;
    case kSearchReplaceAll:
        result.replace(search, replace, sensitivity);
        break;
    }
    return result;
}
