#include "Actions/Text/ASearchReplace.h"

#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include <QVariantMap>

#include "Utility/Text/LocalizedNames.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XErrorHandler.h"

namespace
{
const QString kSearchReplaceActionKey = QStringLiteral("Action");
const QString kSearchReplaceSearchKey = QStringLiteral("Search");
const QString kReplaceKey = QStringLiteral("Replace");
const QString kWhichKey = QStringLiteral("Which");

// A search the time limit ended may have missed matches: its answer would be wrong.
QVFailure GaveUp()
{
    return QVFailure(QStringLiteral("The regular expression took longer than its time limit on this text"));
}

bool IsRegex(SearchReplaceActionType type)
{
    return type == kSearchReplaceCaseSensitiveRegEx || type == kSearchReplaceIgnoreCaseRegEx;
}

QVRegexOptions OptionsFor(SearchReplaceActionType type)
{
    return type == kSearchReplaceIgnoreCaseString || type == kSearchReplaceIgnoreCaseRegEx ? kQVRegexCaseInsensitive
                                                                                           : kQVRegexNoOptions;
}

// What the token scanner credits for a value it puts in (its own rule, for a value of `length`
// characters at 0.1 each): never less than 5.
float ValueCredit(qsizetype length)
{
    const double truncated = std::trunc(double(length) * 0.1);
    return truncated < 6 ? 5.0f : float(truncated);
}

// A replacement whose only special characters are capture references, read once in the token
// scanner's terms: "$N" (trailing digits dropped until N names a group), "${N}", "${name}" and
// "$$"; any other "$" stays as typed. Filling it in for each match gives what the scanner would,
// credit included, without expanding the text again per match.
class ReplacementTemplate
{
public:
    ReplacementTemplate(const QString& replace, qsizetype numberOfRanges,
                        const std::map<QString, qsizetype>& groupNames)
    {
        const qsizetype n = replace.size();
        auto isDigit = [&](qsizetype at) { return at < n && replace[at] >= u'0' && replace[at] <= u'9'; };
        QString literal;
        auto flush = [&]
        {
            if (!literal.isEmpty())
                mPieces.push_back(Piece{std::exchange(literal, QString()), kLiteral});
        };
        for (qsizetype c = 0; c < n; ++c)
        {
            if (replace[c] != u'$')
            {
                literal += replace[c];
                continue;
            }
            const qsizetype i = c + 1;
            std::optional<Piece> piece;
            qsizetype end = c + 1;
            if (isDigit(i))
            {
                qsizetype last = i;
                while (isDigit(last))
                    ++last;
                for (; last > i; --last)
                {
                    bool ok = false;
                    const qlonglong group = QStringView(replace).mid(i, last - i).toLongLong(&ok);
                    if (ok && group < numberOfRanges)
                    {
                        piece = Piece{QString(), qsizetype(group)};
                        end = last;
                        break;
                    }
                }
            }
            else if (i < n && replace[i] == u'{')
            {
                const qsizetype close = replace.indexOf(u'}', i + 1);
                if (close > i + 1)
                {
                    const QStringView inner = QStringView(replace).mid(i + 1, close - i - 1);
                    bool digits = true;
                    bool name = inner.front().unicode() < 128 && inner.front().isLetter();
                    for (QChar ch : inner)
                    {
                        const char16_t u = ch.unicode();
                        digits = digits && u >= u'0' && u <= u'9';
                        name = name && ((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z'));
                    }
                    if (digits)
                    {
                        bool ok = false;
                        const qlonglong group = inner.toLongLong(&ok);
                        if (ok && group < numberOfRanges)
                            piece = Piece{QString(), qsizetype(group)};
                    }
                    else if (name)
                    {
                        if (const auto found = groupNames.find(inner.toString()); found != groupNames.end())
                            piece = Piece{QString(), found->second};
                    }
                    end = close + 1;
                }
            }
            else if (i < n && replace[i] == u'$')
            {
                piece = Piece{QStringLiteral("$"), kDollar};
                end = i + 1;
            }
            if (!piece)
            {
                // Only the "$" is passed over.
                literal += u'$';
                continue;
            }
            flush();
            mPieces.push_back(std::move(*piece));
            c = end - 1;
        }
        flush();
    }

    QString Fill(const QString& source, const QVRegexMatch& match, float* credit) const
    {
        QString out;
        for (const Piece& piece : mPieces)
        {
            if (piece.group == kLiteral)
            {
                out += piece.text;
                continue;
            }
            qsizetype added = piece.text.size();
            if (piece.group == kDollar)
                out += piece.text;
            else
            {
                const QVRange range = match.rangeAt(piece.group);
                added = range.location == kQVNotFound || range.length == 0 || range.end() > source.size()
                            ? 0
                            : range.length;
                if (added > 0)
                    out += QStringView(source).mid(range.location, range.length);
            }
            if (credit)
                *credit += ValueCredit(added);
        }
        return out;
    }

private:
    static constexpr qsizetype kLiteral = -1;
    static constexpr qsizetype kDollar = -2;
    struct Piece
    {
        QString text;
        qsizetype group;
    };
    std::vector<Piece> mPieces;
};

// The replacement for each match of a pattern. Token text without "%", "\" or "$" expands to
// itself, so it is used as it is; with "$" alone it is read once into a template. Anything else
// goes through the token scanner per match.
class Replacer
{
public:
    Replacer(const QString& text, const QVRegularExpression& expression, const QString& replace, bool processTokens,
             ConcealPasswords conceal, float* credit)
        : mText(text), mExpression(expression), mConceal(conceal), mCredit(credit)
    {
        const bool noTokens = !replace.contains(u'%') && !replace.contains(u'\\');
        if (noTokens && !replace.contains(u'$'))
            mTokens = replace, mAsTyped = true;
        else if (noTokens)
            mTemplate.emplace(replace, qsizetype(expression.captureCount()) + 1, expression.groupNames());
        else if (!processTokens && !credit && !replace.contains(u'$'))
            mTokens = replace, mAsTyped = true;
        else
            mTokens = processTokens ? replace : TokenText::Quote(replace, true);
    }

    QString operator()(const QVRegexMatch& match) const
    {
        if (mAsTyped)
            return mTokens;
        if (mTemplate)
            return mTemplate->Fill(mText, match, mCredit);
        const QVariantMap context = TokenText::ContextForRegexResult(mText, match, mExpression.groupNames());
        float saved = 0;
        QString expanded =
            TokenText::GetResult(mTokens, {.conceal = mConceal, .timeSaved = &saved, .context = &context});
        if (mCredit)
            *mCredit += saved;
        return expanded;
    }

private:
    const QString& mText;
    const QVRegularExpression& mExpression;
    QString mTokens;
    std::optional<ReplacementTemplate> mTemplate;
    ConcealPasswords mConceal;
    float* mCredit;
    bool mAsTyped = false;
};

struct Edit
{
    QVRange range;
    QString text;
};

// The style a replacement takes: that of the first character it replaces, else of the one
// before it, else of the one after it.
const QVTextAttributes& StyleFor(const QVStyledText& text, QVRange range)
{
    if (range.length > 0 || range.location == 0)
        return text.AttributesAt(range.location);
    return text.AttributesAt(range.location - 1);
}

// The text with the edits (in order, not overlapping) made in one pass: the characters between
// them keep their runs, so a text with many matches is not copied once per match.
QVStyledText ApplyEdits(const QVStyledText& text, const std::vector<Edit>& edits, qsizetype resultLength)
{
    const QString& source = text.String();
    const std::vector<QVTextRun>& runs = text.Runs();
    QString out;
    out.reserve(resultLength);
    std::vector<QVTextRun> outRuns;
    outRuns.reserve(runs.size() + edits.size() * 2);
    size_t run = 0;
    auto copy = [&](qsizetype from, qsizetype to)
    {
        if (from >= to)
            return;
        const qsizetype base = out.size();
        out.append(QStringView(source).mid(from, to - from));
        while (run < runs.size() && runs[run].location + runs[run].length <= from)
            ++run;
        for (size_t r = run; r < runs.size() && runs[r].location < to; ++r)
        {
            const qsizetype start = std::max(from, runs[r].location);
            const qsizetype end = std::min(to, runs[r].location + runs[r].length);
            outRuns.push_back(QVTextRun{base + start - from, end - start, runs[r].attributes});
        }
    };
    qsizetype at = 0;
    for (const Edit& edit : edits)
    {
        copy(at, edit.range.location);
        if (!edit.text.isEmpty())
        {
            outRuns.push_back(QVTextRun{out.size(), edit.text.size(), StyleFor(text, edit.range)});
            out.append(edit.text);
        }
        at = edit.range.end();
    }
    copy(at, source.size());
    QVStyledText result = QVStyledText::FromRuns(out, std::move(outRuns));
    result.setWasPlainText(text.wasPlainText());
    result.setOnlyWantPlainText(text.onlyWantPlainText());
    return result;
}
} // namespace

QV_DEFINE_ACTION_MAKER(ASearchReplace)
{
    Q_UNUSED(kind);
    return std::make_unique<ASearchReplace>();
}

// ---------------------------------------------------------------------------------------------
// The action

ASearchReplace::ASearchReplace()
{
    TakeFieldDefaults();
}

const PlistFields<ASearchReplace>& ASearchReplace::Fields()
{
    static const PlistFields<ASearchReplace> fields{
        PlistKey<&ASearchReplace::mSearchType>(kSearchReplaceActionKey, kSearchReplaceActionTypes, PlistWrite::Always),
        PlistKey<&ASearchReplace::mSearch>(kSearchReplaceSearchKey, QString(), PlistWrite::Always),
        PlistKey<&ASearchReplace::mReplace>(kReplaceKey, QString(), PlistWrite::Always),
        PlistKey<&ASearchReplace::mWhich>(kWhichKey, kSearchReplaceWhichTypes, PlistWrite::Always),
    };
    return fields;
}

void ASearchReplace::SaveOtherKeys(QVariantMap& dictionary) const
{
    mSource.SaveToDictionary(dictionary, false);
    mDestination.SaveToDictionary(dictionary, false);
}

void ASearchReplace::LoadOtherKeys(const QVariantMap& dictionary)
{
    mSource.InitializeFromDictionary(dictionary, false);
    mDestination.InitializeFromDictionary(dictionary, false);
}

void ASearchReplace::CopyOtherMembers(const ASearchReplace& from)
{
    mSource = from.mSource;
    mDestination = from.mDestination;
}

float ASearchReplace::TryAction(std::optional<QVStyledText>& result, QString& message, bool forEditor) const
{
    result.reset();
    message.clear();
    const bool regex = IsRegex(mSearchType);
    float credit = 0;
    // A pattern keeps its backslashes: they are the pattern's own.
    const QString search =
        TokenText::GetResult(mSearch, {.mode = regex ? kTextTokensOnly : kNormal, .timeSaved = &credit});

    const bool wantsPlain = mDestination.WantsPlainText(mSource.GetSourceType());
    // The editor reads only what it may: no trigger clipboard, environment or password, and
    // files and clipboards in part.
    if (forEditor && mSource.AvailableInEditor() != ActionTextEither::EditorAvailability::kAvailable)
        return credit;
    const ActionTextResult source = forEditor ? mSource.SafeGetSourceResult(wantsPlain) : mSource.GetSourceResult(wantsPlain);
    if (!source.text || !source.attributedText)
    {
        if (!forEditor)
            message = QStringLiteral("Search & Replace failed to get source");
        return credit;
    }
    QVStyledText text = *source.attributedText;
    if (!search.isEmpty())
    {
        const QVRegexOptions options = OptionsFor(mSearchType);
        QVResult<void> done;
        if (!regex)
        {
            float saved = 0;
            const QString replace = TokenText::GetResult(mReplace, {.timeSaved = &saved});
            credit += saved;
            if (text.wasPlainText())
            {
                const QVResult<QString> replaced =
                    SearchAndReplaceStringProcessed(text.String(), search, replace, mWhich, options);
                if (replaced)
                    text = QVStyledText::FromPlain(*replaced);
                else
                    done = QVFailure(replaced.error());
            }
            else
                done = SearchAndReplaceProcessedString(text, search, replace, mWhich, options);
        }
        else if (text.wasPlainText())
        {
            const QVResult<QString> replaced =
                SearchAndReplaceProcessed(text.String(), search, mReplace, mWhich, options, &credit);
            if (replaced)
                text = QVStyledText::FromPlain(*replaced);
            else
                done = QVFailure(replaced.error());
        }
        else
            done = SearchAndReplaceProcessedSlow(text, search, mReplace, mWhich, options, &credit);
        if (!done)
        {
            message = QVFormat("Search & Replace failed with error %@", done.error());
            return credit;
        }
    }
    result = std::move(text);
    return credit + 5;
}

float ASearchReplace::DoAction()
{
    std::optional<QVStyledText> result;
    QString message;
    const float credit = TryAction(result, message);
    if (result)
    {
        const QVResult<void> set = mDestination.SetFromAttributedString(mSource, result);
        if (!set)
            ThisActionFailed(QVFormat("Search and Replace action failed to set result with error %@", set.error()));
    }
    else
        ThisActionFailed(message);
    return credit;
}

QString ASearchReplace::GetTransformationResult(float* credit, QString* message) const
{
    std::optional<QVStyledText> result;
    QString failure;
    const float saved = TryAction(result, failure);
    if (credit)
        *credit = saved;
    if (message)
        *message = failure;
    return result ? result->String() : QString();
}

std::optional<QString> ASearchReplace::GetTransformationResult(CalculateError* error, float* credit,
                                                               QString* message) const
{
    if (error)
        *error = CalculateError();
    std::optional<QVStyledText> result;
    QString failure;
    const float saved = TryAction(result, failure, true);
    if (credit)
        *credit = saved;
    if (message)
        *message = failure;
    if (!result)
        return std::nullopt;
    return result->String();
}

QString ASearchReplace::GetVariableValue() const
{
    // Shown in the editor beside the result: read the editor's safe way.
    if (mSource.AvailableInEditor() != ActionTextEither::EditorAvailability::kAvailable)
        return qvr::localized(QStringLiteral("kNotAvailableInEditor"));
    const ActionTextResult source = mSource.SafeGetSourceResult(mDestination.WantsPlainText(mSource.GetSourceType()));
    return source.text ? *source.text : QString();
}

QString ASearchReplace::InternalGetActionDescriptionString() const
{
    static const LocalizedNames<SearchReplaceActionType> formats("SearchReplace", kSearchReplaceActionTypes,
                                                                 "ActionType");
    const QString* format = formats.Find(mSearchType);
    return QVFormat(format ? *format
                           : qvr::localized(QStringLiteral("SearchReplace%1ActionType")
                                                .arg(kSearchReplaceActionTypes.StoredName(mSearchType))),
                    mSource.GetActionDescriptionString().value_or(QString()));
}

XIcon ASearchReplace::GetActionXIcon() const
{
    return mSource.GetXIcon();
}

QStringList ASearchReplace::GetAddActionByNameExtraSearchString() const
{
    return {QStringLiteral("regular"), QStringLiteral("expression")};
}

void ASearchReplace::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    mSource.AddMatchStrings(searchee);
    mDestination.AddMatchStrings(searchee);
    searchee.Add(mSearch);
    searchee.Add(mReplace);
}

// ---------------------------------------------------------------------------------------------
// The text routines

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
        expandedSearch = TokenText::GetResult(search, {.conceal = kYes});
        if (!regex)
            replacement = TokenText::GetResult(replace, {.conceal = kYes});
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
    const Replacer replacementFor(text, *expression, replace, processTokens, conceal, credit);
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
        const QString replacement = replacementFor(match);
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
        [&](const QString&, const QVRegexMatch& match, QVRange range, bool& stop)
        {
            stop = which == kSearchReplaceFirst;
            ++count;
            QString replacement = replacementFor(match);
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
        // Only counted when even the most matches the text could hold might pass the bound.
        if (replaced || !fits(0) || (growth > 0 && !fits(text.size() / search.size())))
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

QVResult<void> ASearchReplace::SearchAndReplaceProcessedString(QVStyledText& text, const QString& search,
                                                               const QString& replace, SearchReplaceWhichType which,
                                                               QVRegexOptions options, qsizetype maxLength)
{
    if (search.isEmpty())
        return {};
    const QString& plain = text.String();
    const Qt::CaseSensitivity sensitivity =
        (options & kQVRegexCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    std::vector<Edit> edits;
    switch (which)
    {
    case kSearchReplaceFirst:
        if (const qsizetype at = plain.indexOf(search, 0, sensitivity); at >= 0)
            edits.push_back(Edit{QVRange{at, search.size()}, replace});
        break;
    case kSearchReplaceLast:
        if (const qsizetype at = plain.lastIndexOf(search, -1, sensitivity); at >= 0)
            edits.push_back(Edit{QVRange{at, search.size()}, replace});
        break;
    case kSearchReplaceAll:
        for (qsizetype at = plain.indexOf(search, 0, sensitivity); at >= 0;
             at = plain.indexOf(search, at + search.size(), sensitivity))
        {
            edits.push_back(Edit{QVRange{at, search.size()}, replace});
            if (plain.size() + (replace.size() - search.size()) * qsizetype(edits.size()) > maxLength &&
                replace.size() >= search.size())
                return TooLong(maxLength);
        }
        break;
    }
    if (edits.empty())
        return {};
    const qsizetype length = plain.size() + (replace.size() - search.size()) * qsizetype(edits.size());
    if (length > maxLength)
        return TooLong(maxLength);
    text = ApplyEdits(text, edits, length);
    return {};
}

QVResult<void> ASearchReplace::SearchAndReplaceProcessedSlow(QVStyledText& text, const QString& pattern,
                                                             const QString& replace, SearchReplaceWhichType which,
                                                             QVRegexOptions options, float* credit,
                                                             qsizetype maxLength)
{
    if (pattern.isEmpty())
        return {};
    const QVRegularExpressionPtr expression = NSStringRegularExpressions::RegularExpressionWithPattern(pattern, options);
    if (!expression)
        return {};
    const QString plain = text.String();
    const Replacer replacementFor(plain, *expression, replace, true, kNo, credit);
    std::vector<Edit> edits;
    std::optional<QVRegexMatch> lastMatch;
    qsizetype length = plain.size();
    bool tooLong = false;
    bool gaveUp = false;
    qvr::qvr_enumerateOccurrencesOfRegex(
        plain, pattern, options,
        [&](const QVRegexMatch& match, QVRange range, bool& stop)
        {
            if (which == kSearchReplaceLast)
            {
                lastMatch = match;
                return;
            }
            QString replacement = replacementFor(match);
            length += replacement.size() - range.length;
            // As the plain routine does, the rest of the text counts as it stands: a growing
            // replacement that passes the bound ends the search before anything more is built.
            if (length > maxLength && replacement.size() >= range.length)
            {
                tooLong = stop = true;
                return;
            }
            edits.push_back(Edit{range, std::move(replacement)});
            stop = which == kSearchReplaceFirst;
        },
        &gaveUp);
    if (tooLong)
        return TooLong(maxLength);
    if (gaveUp)
        return GaveUp();
    if (lastMatch)
    {
        QString replacement = replacementFor(*lastMatch);
        length += replacement.size() - lastMatch->range().length;
        edits.push_back(Edit{lastMatch->range(), std::move(replacement)});
    }
    if (edits.empty())
        return {};
    if (length > maxLength)
        return TooLong(maxLength);
    text = ApplyEdits(text, edits, length);
    return {};
}

std::optional<QStringList> ASearchReplace::ActionCouldBeRegExStrings() const
{
    if (mSearchType == kSearchReplaceCaseSensitiveString || mSearchType == kSearchReplaceIgnoreCaseString)
        return QStringList{mSearch};
    return std::nullopt;
}

void ASearchReplace::UpdateToDefaultValues(bool forNewAction)
{
    UpdateActionUID();
    mSource.UpdateClipboardReference(forNewAction);
}
