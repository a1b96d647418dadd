// Regular expressions on texts: match tests, ranges, captures, all matches, splitting,
// replacement by template or callback, in-place replacement and escaping. Patterns use ICU
// syntax and the option bits below; compiled patterns live in three process-wide caches.
//
// A pattern that does not compile is logged once (category "RegEx") and then behaves as if
// nothing matched. Matching has a time limit per match attempt, because patterns come from
// users and from outside text: a pattern that runs past it counts as no match (further matches
// are not looked for) and is logged. The operations that take a `gaveUp` flag set it when that
// happened, for callers that must not answer a search cut short as if it had found everything.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "Utility/Text/QVRange.h"

// Pattern options, numbered as stored in saved settings.
enum QVRegexOptions : uint32_t
{
    kQVRegexNoOptions = 0,
    kQVRegexCaseInsensitive = 1,
    kQVRegexAllowCommentsAndWhitespace = 2,
    kQVRegexIgnoreMetacharacters = 4,
    kQVRegexDotMatchesLineSeparators = 8,
    kQVRegexAnchorsMatchLines = 16,
    kQVRegexUseUnixLineSeparators = 32,
    kQVRegexUseUnicodeWordBoundaries = 64,
};
constexpr QVRegexOptions operator|(QVRegexOptions a, QVRegexOptions b)
{
    return QVRegexOptions(uint32_t(a) | uint32_t(b));
}

// Matching options, a separate set of bits accepted only by the general range operation.
enum QVMatchingOptions : uint32_t
{
    kQVMatchingNoOptions = 0,
    kQVMatchingReportProgress = 1,
    kQVMatchingReportCompletion = 2,
    kQVMatchingAnchored = 4,
    kQVMatchingWithTransparentBounds = 8,
    kQVMatchingWithoutAnchoringBounds = 16,
};
constexpr QVMatchingOptions operator|(QVMatchingOptions a, QVMatchingOptions b)
{
    return QVMatchingOptions(uint32_t(a) | uint32_t(b));
}

// One match: the whole match (range 0) and each capture group; a group that did not take
// part has kQVNoRange.
class QVRegexMatch
{
public:
    QVRegexMatch() = default;
    QVRegexMatch(std::vector<QVRange> ranges, bool hitEnd) : mRanges(std::move(ranges)), mHitEnd(hitEnd) {}

    qsizetype numberOfRanges() const { return qsizetype(mRanges.size()); }
    QVRange range() const { return rangeAt(0); }
    QVRange rangeAt(qsizetype index) const
    {
        return index >= 0 && index < numberOfRanges() ? mRanges[size_t(index)] : kQVNoRange;
    }
    // Whether finding this match looked at the end of the input.
    bool hitEnd() const { return mHitEnd; }
    // The same match with every found range moved by `offset`.
    QVRegexMatch shifted(qsizetype offset) const;

private:
    std::vector<QVRange> mRanges;
    bool mHitEnd = false;
};

// A compiled pattern. Immutable and shared between threads.
class QVRegularExpression
{
public:
    struct Private;
    explicit QVRegularExpression(std::unique_ptr<Private> d);
    ~QVRegularExpression();
    QVRegularExpression(const QVRegularExpression&) = delete;
    QVRegularExpression& operator=(const QVRegularExpression&) = delete;

    const QString& pattern() const;
    QVRegexOptions options() const;
    int captureCount() const;
    // The named groups, "(?<name>…)", with their numbers.
    const std::map<QString, qsizetype>& groupNames() const;

    Private& d() const { return *mD; }

private:
    std::unique_ptr<Private> mD;
};
using QVRegularExpressionPtr = std::shared_ptr<const QVRegularExpression>;

// Replacement callback: (matched text, match, its range, stop flag) -> replacement text;
// nullopt counts as the empty text.
using QVRegexReplacementBlock = std::function<std::optional<QString>(
    const QString& matched, const QVRegexMatch& match, QVRange range, bool& stop)>;
// Enumeration callback: (match, its range, stop flag).
using QVRegexEnumerationBlock = std::function<void(const QVRegexMatch& match, QVRange range, bool& stop)>;
// In-place callback: (match shifted to the current text, its range, in-out end position, stop
// flag). A callback that edits the text itself sets `end` to where the edited match now ends.
using QVRegexEditBlock =
    std::function<void(const QVRegexMatch& match, QVRange range, qsizetype& end, bool& stop)>;

namespace NSStringRegularExpressions
{
// The compiled pattern for `pattern` with `options`, or nullptr for an empty or invalid one.
QVRegularExpressionPtr RegularExpressionWithPattern(const QString& pattern, QVRegexOptions options);

// Entries in the cache that `options` selects (tests).
qsizetype CacheCountForTesting(QVRegexOptions options);
void EmptyCachesForTesting();

// The time limit of one match attempt, in ICU's match-engine steps (roughly 0.1 ms each on a
// current machine). 0 means no limit.
void SetMatchTimeLimit(int32_t steps);
int32_t MatchTimeLimit();
} // namespace NSStringRegularExpressions

namespace qvr
{

bool isMatchedByRegex(const QString& text, const QString& pattern);
bool isMatchedByRegex(const QString& text, const QString& pattern, QVRegexOptions options);

QVRange rangeOfRegex(const QString& text, const QString& pattern);
QVRange rangeOfRegex(const QString& text, const QString& pattern, QVRegexOptions options);
QVRange rangeOfRegex(const QString& text, const QString& pattern, QVRange range);
QVRange rangeOfRegex(const QString& text, const QString& pattern, QVRegexOptions options, QVRange range);
QVRange rangeOfRegex(const QString& text, const QString& pattern, QVRegexOptions options, QVRange range,
                     int capture);
QVRange rangeOfRegex(const QString& text, const QString& pattern, QVRegexOptions options,
                     QVMatchingOptions matchingOptions, QVRange range, int capture);

// The first match within `range`, with every group; the matching options as for rangeOfRegex.
std::optional<QVRegexMatch> firstMatchOfRegex(const QString& text, const QString& pattern, QVRegexOptions options,
                                              QVMatchingOptions matchingOptions, QVRange range);

std::optional<QString> stringByMatching(const QString& text, const QString& pattern);
std::optional<QString> stringByMatching(const QString& text, const QString& pattern, QVRegexOptions options);
std::optional<QString> stringByMatching(const QString& text, const QString& pattern, int capture);
// Options held in a plain unsigned would silently pick the capture form: say which is meant.
std::optional<QString> stringByMatching(const QString& text, const QString& pattern, uint32_t) = delete;
std::optional<QString> stringByMatching(const QString& text, const QString& pattern, QVRegexOptions options,
                                        int capture);

std::optional<QStringList> stringsMatchedByRegex(const QString& text, const QString& pattern);
std::optional<QStringList> stringsMatchedByRegex(const QString& text, const QString& pattern,
                                                 QVRegexOptions options);

std::optional<QStringList> captureComponentsMatchedByRegex(const QString& text, const QString& pattern);
std::optional<QStringList> captureComponentsMatchedByRegex(const QString& text, const QString& pattern,
                                                           QVRegexOptions options);

std::optional<QStringList> componentsSeparatedByRegex(const QString& text, const QString& pattern);
std::optional<QStringList> componentsSeparatedByRegex(const QString& text, const QString& pattern,
                                                      QVRegexOptions options);

QString stringByReplacingOccurrencesOfRegex(const QString& text, const QString& pattern,
                                            const QString& replacement);
QString stringByReplacingOccurrencesOfRegex(const QString& text, const QString& pattern,
                                            const QString& replacement, QVRegexOptions options);

QString qvr_stringByReplacingOccurrencesOfRegex(const QString& text, const QString& pattern,
                                                const QVRegexReplacementBlock& block);
QString qvr_stringByReplacingOccurrencesOfRegex(const QString& text, const QString& pattern,
                                                QVRegexOptions options, const QVRegexReplacementBlock& block,
                                                bool* gaveUp = nullptr);

void qvr_enumerateOccurrencesOfRegex(const QString& text, const QString& pattern,
                                     const QVRegexEnumerationBlock& block);
void qvr_enumerateOccurrencesOfRegex(const QString& text, const QString& pattern, QVRegexOptions options,
                                     const QVRegexEnumerationBlock& block, bool* gaveUp = nullptr);

QString qvr_stringByEscapingForRegularExpression(const QString& text);

// In place; each returns the number of replacements.
qsizetype qvr_slow_replaceOccurrencesOfRegex(QString& text, const QString& pattern,
                                             const QString& replacement);
qsizetype qvr_slow_replaceOccurrencesOfRegex(QString& text, const QString& pattern,
                                             const QString& replacement, QVRegexOptions options);
qsizetype qvr_slow_replaceOccurrencesOfRegex(QString& text, const QString& pattern,
                                             const QString& replacement, QVRegexOptions options,
                                             QVRange range);
qsizetype qvr_slow_replaceOccurrencesOfRegex(QString& text, const QString& pattern,
                                             const QVRegexEditBlock& block);
qsizetype qvr_slow_replaceOccurrencesOfRegex(QString& text, const QString& pattern, QVRegexOptions options,
                                             const QVRegexEditBlock& block);
qsizetype qvr_slow_replaceOccurrencesOfRegex(QString& text, const QString& pattern,
                                             const QVRegexReplacementBlock& block);
qsizetype qvr_slow_replaceOccurrencesOfRegex(QString& text, const QString& pattern, QVRegexOptions options,
                                             const QVRegexReplacementBlock& block);

} // namespace qvr
