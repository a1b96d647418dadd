#include "Utility/Text/QVRegexExtension.h"

#include <unicode/regex.h>
#include <unicode/utext.h>

#include <atomic>
#include <cstring>
#include <mutex>

#include <QHash>

#include "XCAF/XErrorHandler.h"

// ---- Compiled patterns -----------------------------------------------------------------------

// Named, not anonymous: the expression's private part, a type with linkage, holds a matcher slot.
namespace QVRegexInternals
{
// About a second on a current machine: far beyond any reasonable match, short enough that a
// runaway pattern from a user or from outside text does not hang the main thread.
std::atomic<int32_t> gMatchTimeLimit{8000};

// A matcher with the text it reads, reused together so that a match sets neither up from
// nothing. The text is a read-only alias of the caller's buffer: the matcher's own text handle is
// then re-pointed in place, where a handle of ours would be cloned into it on every reset.
struct MatcherSlot
{
    explicit MatcherSlot(icu::RegexMatcher* m) : matcher(m) {}
    MatcherSlot(const MatcherSlot&) = delete;
    MatcherSlot& operator=(const MatcherSlot&) = delete;

    std::unique_ptr<icu::RegexMatcher> matcher;
    icu::UnicodeString alias;
    // Texts past what a UnicodeString can index go through a text handle instead.
    UText* longText = nullptr;
    // The settings last given to the matcher (see SettingsKey); a reset keeps them, so they are
    // set only when they change. A new matcher has no time limit and anchoring bounds.
    uint64_t settings = kAnchoringBounds;

    static constexpr uint64_t kTransparentBounds = uint64_t(1) << 32;
    static constexpr uint64_t kAnchoringBounds = uint64_t(1) << 33;

    ~MatcherSlot()
    {
        // The matcher refers to the text handle: it goes first.
        matcher.reset();
        if (longText)
            utext_close(longText);
    }

    // The time limit and the two bound settings in one word, compared in one step per match.
    static uint64_t SettingsKey(QVMatchingOptions matchingOptions)
    {
        const int32_t timeLimit = gMatchTimeLimit.load(std::memory_order_relaxed);
        const bool transparent = matchingOptions & kQVMatchingWithTransparentBounds;
        const bool anchoring = !(matchingOptions & kQVMatchingWithoutAnchoringBounds);
        return uint64_t(uint32_t(timeLimit)) | (transparent ? kTransparentBounds : 0) |
               (anchoring ? kAnchoringBounds : 0);
    }

    // Points the matcher at `length` characters at `buffer`, read in place, to search
    // [rangeStart, rangeEnd) with the bounds asked for and the time limit. False when the
    // engine refuses.
    bool Prepare(const char16_t* buffer, qsizetype length, qsizetype rangeStart, qsizetype rangeEnd,
                 QVMatchingOptions matchingOptions)
    {
        UErrorCode status = U_ZERO_ERROR;
        if (length <= INT32_MAX) [[likely]]
        {
            alias.setTo(false, buffer, int32_t(length));
            matcher->reset(alias);
        }
        else
        {
            longText = utext_openUChars(longText, buffer, length, &status);
            matcher->reset(longText);
        }
        const uint64_t wanted = SettingsKey(matchingOptions);
        if (wanted != settings) [[unlikely]]
            ApplySettings(wanted, status);
        if (rangeStart != 0 || rangeEnd != length)
            matcher->region(rangeStart, rangeEnd, status);
        return U_SUCCESS(status);
    }

    // The range of a group of the last match, kQVNoRange for a group that took no part.
    QVRange Group(int index) const
    {
        UErrorCode status = U_ZERO_ERROR;
        const int64_t start = matcher->start64(index, status);
        const int64_t end = matcher->end64(index, status);
        if (U_FAILURE(status) || start < 0)
            return kQVNoRange;
        return QVRange(qsizetype(start), qsizetype(end - start));
    }

private:
    [[gnu::noinline]] void ApplySettings(uint64_t wanted, UErrorCode& status)
    {
        const uint64_t changed = wanted ^ settings;
        if (changed & kTransparentBounds)
            matcher->useTransparentBounds((wanted & kTransparentBounds) != 0);
        if (changed & kAnchoringBounds)
            matcher->useAnchoringBounds((wanted & kAnchoringBounds) != 0);
        if (uint32_t(changed))
            matcher->setTimeLimit(int32_t(uint32_t(wanted)), status);
        settings = wanted;
    }
};

// The first attempt on a prepared matcher: at the start of the range only, or anywhere in it.
bool FirstAttempt(icu::RegexMatcher& matcher, bool anchored, UErrorCode& status)
{
    return anchored ? matcher.lookingAt(status) : matcher.find(status);
}
} // namespace QVRegexInternals
using namespace QVRegexInternals;

struct QVRegularExpression::Private
{
    QString pattern;
    QVRegexOptions options = kQVRegexNoOptions;
    std::unique_ptr<icu::RegexPattern> compiled;
    int captureCount = 0;
    std::map<QString, qsizetype> groupNames;
    // "\G" anchors at the previous match, which a per-attempt reset of the matcher forgets.
    bool anchorsAtPreviousMatch = false;
    // One matcher kept for reuse: creating one costs more than a short match. A second user at
    // the same time (another thread, or a callback using the same pattern) makes its own.
    mutable std::atomic<MatcherSlot*> spare{nullptr};

    ~Private() { delete spare.load(); }

    MatcherSlot* Borrow() const
    {
        if (MatcherSlot* slot = spare.exchange(nullptr, std::memory_order_acquire))
            return slot;
        return NewSlot();
    }

    MatcherSlot* NewSlot() const
    {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexMatcher> matcher(compiled->matcher(status));
        if (U_FAILURE(status) || !matcher)
            return nullptr;
        return new MatcherSlot(matcher.release());
    }

    void Return(MatcherSlot* slot) const
    {
        MatcherSlot* expected = nullptr;
        if (!spare.compare_exchange_strong(expected, slot, std::memory_order_release))
            delete slot;
    }
};

QVRegularExpression::QVRegularExpression(std::unique_ptr<Private> d) : mD(std::move(d)) {}
QVRegularExpression::~QVRegularExpression() = default;

const QString& QVRegularExpression::pattern() const
{
    return mD->pattern;
}

QVRegexOptions QVRegularExpression::options() const
{
    return mD->options;
}

int QVRegularExpression::captureCount() const
{
    return mD->captureCount;
}

const std::map<QString, qsizetype>& QVRegularExpression::groupNames() const
{
    return mD->groupNames;
}

QVRegexMatch QVRegexMatch::shifted(qsizetype offset) const
{
    QVRegexMatch result = *this;
    for (QVRange& range : result.mRanges)
        if (range.found())
            range.location += offset;
    return result;
}

namespace
{

constexpr qsizetype kCacheCapacity = 100;

struct PatternCache
{
    std::mutex mutex;
    QHash<QString, QVRegularExpressionPtr> entries; // nullptr is the marker of a bad pattern
};

// Counts emptyings of any cache, so that each thread's recent lookups (below) know when to ask
// again. One count for all three caches keeps a recent hit down to one load.
std::atomic<uint64_t> gCacheGeneration{0};

// The last few lookups of this thread: a hit skips the hash and the lock, which on a short text
// cost more than the match itself.
struct RecentLookup
{
    QString pattern;
    QVRegexOptions options = kQVRegexNoOptions;
    uint64_t generation = 0;
    QVRegularExpressionPtr expression;
    // This thread's own matcher for the pattern, for matches that call out to nothing: no other
    // thread sees it, so using it needs no atomic hand-over. Declared after the pattern, which
    // must outlive it.
    mutable std::unique_ptr<MatcherSlot> matcher;
    bool used = false;

    void Set(const QString& newPattern, QVRegexOptions newOptions, uint64_t newGeneration,
             QVRegularExpressionPtr newExpression)
    {
        matcher.reset();
        pattern = newPattern;
        options = newOptions;
        generation = newGeneration;
        expression = std::move(newExpression);
        used = true;
    }
};
constexpr int kRecentLookups = 4;
// What a lookup of an empty pattern answers.
const RecentLookup kNoLookup;
thread_local RecentLookup tRecent[kRecentLookups];
thread_local int tRecentNext = 0;

PatternCache& CacheFor(QVRegexOptions options)
{
    static PatternCache gRegularExpressionsNoOptions;
    static PatternCache gRegularExpressionsCaseInsensitive;
    static PatternCache gRegularExpressionsGeneral;
    if (options == kQVRegexNoOptions)
        return gRegularExpressionsNoOptions;
    if (options == kQVRegexCaseInsensitive)
        return gRegularExpressionsCaseInsensitive;
    return gRegularExpressionsGeneral;
}

uint32_t ICUFlags(QVRegexOptions options)
{
    uint32_t flags = 0;
    if (options & kQVRegexCaseInsensitive)
        flags |= UREGEX_CASE_INSENSITIVE;
    if (options & kQVRegexAllowCommentsAndWhitespace)
        flags |= UREGEX_COMMENTS;
    if (options & kQVRegexIgnoreMetacharacters)
        flags |= UREGEX_LITERAL;
    if (options & kQVRegexDotMatchesLineSeparators)
        flags |= UREGEX_DOTALL;
    if (options & kQVRegexAnchorsMatchLines)
        flags |= UREGEX_MULTILINE;
    if (options & kQVRegexUseUnixLineSeparators)
        flags |= UREGEX_UNIX_LINES;
    if (options & kQVRegexUseUnicodeWordBoundaries)
        flags |= UREGEX_UWORD;
    return flags;
}

// The engine can give a name's number but not list the names: every "(?<name>" of the pattern
// text is a candidate, and the engine confirms it (a candidate inside a class or after an escape
// names no group, or the group of that name elsewhere).
std::map<QString, qsizetype> GroupNames(const QString& pattern, const icu::RegexPattern& compiled)
{
    std::map<QString, qsizetype> names;
    const auto isLetter = [](QChar c) { return c.unicode() < 128 && c.isLetter(); };
    for (qsizetype at = pattern.indexOf(QLatin1String("(?<")); at >= 0;
         at = pattern.indexOf(QLatin1String("(?<"), at + 3))
    {
        qsizetype end = at + 3;
        if (end >= pattern.size() || !isLetter(pattern.at(end)))
            continue;
        while (end < pattern.size() &&
               (isLetter(pattern.at(end)) || (pattern.at(end).unicode() < 128 && pattern.at(end).isDigit())))
            ++end;
        if (end >= pattern.size() || pattern.at(end) != u'>')
            continue;
        const QString name = pattern.mid(at + 3, end - at - 3);
        UErrorCode status = U_ZERO_ERROR;
        const icu::UnicodeString text(reinterpret_cast<const UChar*>(name.constData()), int32_t(name.size()));
        const int32_t number = compiled.groupNumberFromName(text, status);
        if (U_SUCCESS(status) && number > 0)
            names.emplace(name, number);
    }
    return names;
}

QVRegularExpressionPtr Compile(const QString& pattern, QVRegexOptions options)
{
    const icu::UnicodeString source(reinterpret_cast<const UChar*>(pattern.constData()), int32_t(pattern.size()));
    UParseError parseError{};
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(source, ICUFlags(options), parseError, status));
    if (U_FAILURE(status) || !compiled)
    {
        QVLog(
            "RegEx", "Invalid regular expression %@ (error: %@)", pattern,
            QStringLiteral("%1 at offset %2").arg(QLatin1String(u_errorName(status))).arg(parseError.offset));
        return nullptr;
    }
    auto d = std::make_unique<QVRegularExpression::Private>();
    d->pattern = pattern;
    d->options = options;
    icu::RegexMatcher* first = compiled->matcher(status);
    if (U_FAILURE(status) || !first)
    {
        delete first;
        QVLog("RegEx", "Invalid regular expression %@ (error: %s)", pattern, u_errorName(status));
        return nullptr;
    }
    d->captureCount = first->groupCount();
    if (d->captureCount > 0 && !(options & kQVRegexIgnoreMetacharacters))
        d->groupNames = GroupNames(pattern, *compiled);
    d->spare.store(new MatcherSlot(first));
    d->anchorsAtPreviousMatch =
        !(options & kQVRegexIgnoreMetacharacters) && pattern.contains(QLatin1String("\\G"));
    d->compiled = std::move(compiled);
    return std::make_shared<const QVRegularExpression>(std::move(d));
}

bool RangeIsValid(const QString& text, QVRange range)
{
    return range.location >= 0 && range.length >= 0 && range.location <= text.size() &&
           range.length <= text.size() - range.location;
}

// A match attempt that ended in a time-out or an engine error, which counts as no match.
[[gnu::noinline, gnu::cold]] void ReportFailure(const QVRegularExpression::Private& expression,
                                                UErrorCode status, qsizetype length)
{
    if (status == U_REGEX_TIME_OUT || status == U_REGEX_STACK_OVERFLOW)
        QVLog("always",
              "Regular expression “%@” gave up (%s) on a text of %ld characters; treated as no match",
              expression.pattern, u_errorName(status), long(length));
    else
        QVLog("RegEx", "Regular expression “%@” failed: %s", expression.pattern, u_errorName(status));
}

// One pass of matching over a text (or a range of it) with a borrowed matcher. The text must
// stay unchanged while the session lives: ICU reads its buffer in place.
class Session
{
public:
    Session(const QVRegularExpression& expression, const QString& text, QVRange range,
            QVMatchingOptions matchingOptions = kQVMatchingNoOptions, MatcherSlot* own = nullptr)
        : mExpression(expression.d()), mRangeStart(range.location), mRangeEnd(range.end()), mBuffer(reinterpret_cast<const char16_t*>(text.constData())),
          mLength(text.size()), mBorrowed(!own)
    {
        mSlot = own ? own : mExpression.Borrow();
        if (!mSlot)
            return;
        mMatcher = mSlot->matcher.get();
        mAnchored = matchingOptions & kQVMatchingAnchored;
        if (!mSlot->Prepare(mBuffer, mLength, mRangeStart, mRangeEnd, matchingOptions))
            Finish();
    }

    ~Session() { Finish(); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Finds the next match. After a time-out or an engine error there are no more matches.
    bool Next()
    {
        if (!mMatcher || mDone)
            return false;
        UErrorCode status = U_ZERO_ERROR;
        if (!mStarted)
        {
            mStarted = true;
            const bool found = FirstAttempt(*mMatcher, mAnchored, status);
            if (U_FAILURE(status)) [[unlikely]]
                return Failed(status);
            mDone = !found;
            return found;
        }
        return Following();
    }

    QVRange Group(int index) const { return mSlot->Group(index); }
    // Whether the time limit or an engine error ended the matches.
    bool GaveUp() const { return mGaveUp; }

    QVRange Whole() const { return Group(0); }
    bool HitEnd() const { return mMatcher->hitEnd(); }

    QVRegexMatch Match() const
    {
        std::vector<QVRange> ranges;
        ranges.reserve(size_t(mExpression.captureCount) + 1);
        for (int i = 0; i <= mExpression.captureCount; ++i)
            ranges.push_back(Group(i));
        return QVRegexMatch(std::move(ranges), HitEnd());
    }

private:
    [[gnu::noinline]] bool Failed(UErrorCode status)
    {
        ReportFailure(mExpression, status, mLength);
        mDone = mGaveUp = true;
        return false;
    }

    // Every match after the first.
    [[gnu::noinline]] bool Following()
    {
        UErrorCode status = U_ZERO_ERROR;
        if (!mExpression.anchorsAtPreviousMatch)
        {
            // Restarting from the previous match's end (one character on after an empty match,
            // as the engine itself does) gives every attempt its own time limit, so a long text
            // with many matches is not cut short.
            qsizetype start = mMatcher->end(status);
            if (start == mMatcher->start(status))
            {
                if (start >= mRangeEnd)
                {
                    mDone = true;
                    return false;
                }
                const bool pair = start + 1 < mLength && QChar::isHighSurrogate(mBuffer[start]) &&
                                  QChar::isLowSurrogate(mBuffer[start + 1]);
                start += pair ? 2 : 1;
            }
            mMatcher->region(mRangeStart, mRangeEnd, start, status);
        }
        const bool found = U_SUCCESS(status) && mMatcher->find(status);
        if (U_FAILURE(status))
            return Failed(status);
        if (!found)
            mDone = true;
        return found;
    }

    void Finish()
    {
        if (mSlot && mBorrowed)
            mExpression.Return(mSlot);
        mSlot = nullptr;
        mMatcher = nullptr;
    }

    const QVRegularExpression::Private& mExpression;
    MatcherSlot* mSlot = nullptr;
    icu::RegexMatcher* mMatcher = nullptr;
    qsizetype mRangeStart;
    qsizetype mRangeEnd;
    const char16_t* mBuffer;
    qsizetype mLength;
    bool mBorrowed;
    bool mAnchored = false;
    bool mStarted = false;
    bool mDone = false;
    bool mGaveUp = false;
};

QVRange WholeRange(const QString& text)
{
    return QVRange(0, text.size());
}

QString Substring(const QString& text, QVRange range)
{
    return text.mid(range.location, range.length);
}

// A replacement template: "$n" names a group (as many digits as the largest group number
// has), a backslash makes the next character literal, any other "$" is itself.
class Template
{
public:
    Template(const QString& text, qsizetype numberOfRanges)
    {
        if (!text.contains(QLatin1Char('$')) && !text.contains(QLatin1Char('\\')))
        {
            mPieces.push_back({text, -1});
            return;
        }
        int numberOfDigits = 1;
        long long orderOfMagnitude = 10;
        while (orderOfMagnitude < numberOfRanges && numberOfDigits < 20)
        {
            ++numberOfDigits;
            orderOfMagnitude *= 10;
        }
        QString literal;
        const qsizetype n = text.size();
        for (qsizetype i = 0; i < n;)
        {
            const QChar c = text[i];
            if (c == QLatin1Char('\\'))
            {
                if (i + 1 < n)
                    literal += text[i + 1];
                i += 2;
                continue;
            }
            if (c == QLatin1Char('$'))
            {
                qsizetype j = i + 1;
                long long group = -1;
                while (j < n && j < i + 1 + numberOfDigits && text[j].isDigit() && text[j].unicode() <= '9')
                {
                    group = (group < 0 ? 0 : group * 10) + (text[j].unicode() - '0');
                    ++j;
                }
                if (group >= 0)
                {
                    if (!literal.isEmpty())
                        mPieces.push_back({literal, -1});
                    literal.clear();
                    mPieces.push_back({QString(), group < numberOfRanges ? qsizetype(group) : kGroupMissing});
                    i = j;
                    continue;
                }
            }
            literal += c;
            ++i;
        }
        if (!literal.isEmpty())
            mPieces.push_back({literal, -1});
    }

    void AppendExpansion(QString& out, const QString& text, const Session& session) const
    {
        for (const Piece& piece : mPieces)
        {
            if (piece.group < 0)
            {
                if (piece.group == -1)
                    out += piece.literal;
                continue;
            }
            const QVRange range = session.Group(int(piece.group));
            if (range.found())
                out += QStringView(text).mid(range.location, range.length);
        }
    }

private:
    static constexpr qsizetype kGroupMissing = -2;
    struct Piece
    {
        QString literal;
        qsizetype group; // -1 literal, kGroupMissing a group the pattern does not have
    };
    std::vector<Piece> mPieces;
};

// Replaces every match inside `range` by the expanded template; the text outside the range is
// copied. Returns the new text and the count.
QString ReplaceAll(const QVRegularExpression& expression, const QString& text, QVRange range,
                   const QString& replacement, qsizetype* count)
{
    Session session(expression, text, range);
    const Template expansion(replacement, expression.captureCount() + 1);
    QString out;
    qsizetype position = 0;
    qsizetype replaced = 0;
    while (session.Next())
    {
        const QVRange whole = session.Whole();
        if (replaced == 0)
            out.reserve(text.size() + replacement.size());
        out += QStringView(text).mid(position, whole.location - position);
        expansion.AppendExpansion(out, text, session);
        position = whole.end();
        ++replaced;
    }
    *count = replaced;
    if (replaced == 0)
        return text;
    out += QStringView(text).mid(position);
    return out;
}

// True when the time limit or an engine error ended the matches.
template <typename Callback>
bool EnumerateMatches(const QVRegularExpression& expression, const QString& text, Callback&& callback)
{
    Session session(expression, text, WholeRange(text));
    bool stop = false;
    while (!stop && session.Next())
        callback(session, stop);
    return session.GaveUp();
}

// The lookup LookupAny found last on this thread: loops match one pattern over and over.
thread_local const RecentLookup* tLastLookup = &kNoLookup;

// Whether `recent` is the lookup of `pattern` with `options` in the cache's current
// generation: the same text object, or (when `compareCharacters`) the same characters.
bool Answers(const RecentLookup& recent, const QString& pattern, QVRegexOptions options, uint64_t generation,
             bool compareCharacters)
{
    if (recent.options != options || recent.generation != generation ||
        recent.pattern.size() != pattern.size())
        return false;
    return recent.pattern.constData() == pattern.constData() ||
           (compareCharacters &&
            std::memcmp(recent.pattern.constData(), pattern.constData(), size_t(pattern.size()) * 2) == 0);
}

// Lookup beyond the last pattern of this thread.
[[gnu::noinline]] const RecentLookup& LookupAny(const QString& pattern, QVRegexOptions options)
{
    if (pattern.isEmpty())
        return kNoLookup;
    const uint64_t generation = gCacheGeneration.load(std::memory_order_acquire);
    // The same text object as last time (a pattern kept in a setting or a literal) is found
    // without comparing characters.
    for (const RecentLookup& recent : tRecent)
        if (recent.used && Answers(recent, pattern, options, generation, true))
        {
            tLastLookup = &recent;
            return recent;
        }

    PatternCache& cache = CacheFor(options);
    const bool general = options != kQVRegexNoOptions && options != kQVRegexCaseInsensitive;
    const QString key = general ? pattern + QStringLiteral("-%1").arg(long(options)) : pattern;
    QVRegularExpressionPtr expression;
    uint64_t storedGeneration;
    {
        std::lock_guard lock(cache.mutex);
        const auto it = cache.entries.constFind(key);
        if (it != cache.entries.constEnd())
            expression = it.value();
        else
        {
            expression = Compile(pattern, options);
            if (cache.entries.size() > kCacheCapacity)
            {
                cache.entries.clear();
                gCacheGeneration.fetch_add(1, std::memory_order_acq_rel);
            }
            cache.entries.insert(key, expression);
        }
        storedGeneration = gCacheGeneration.load(std::memory_order_relaxed);
    }
    RecentLookup& slot = tRecent[tRecentNext];
    tRecentNext = (tRecentNext + 1) % kRecentLookups;
    slot.Set(pattern, options, storedGeneration, std::move(expression));
    tLastLookup = &slot;
    return slot;
}

// This thread's recent lookup of the pattern (its expression nullptr for an empty or invalid
// one), valid until the thread's next lookup: callers that look up nothing else meanwhile use
// its expression without touching the reference count, and its matcher. The same text object
// as the last lookup's (a pattern kept in a setting or a literal) is found at once.
inline const RecentLookup& Lookup(const QString& pattern, QVRegexOptions options)
{
    const RecentLookup& last = *tLastLookup;
    // An empty pattern can only be current with kNoLookup, which is its answer anyway.
    if (Answers(last, pattern, options, gCacheGeneration.load(std::memory_order_acquire), false))
        return last;
    return LookupAny(pattern, options);
}

} // namespace

// ---- The pattern cache ----------------------------------------------------------------------------

namespace NSStringRegularExpressions
{

QVRegularExpressionPtr RegularExpressionWithPattern(const QString& pattern, QVRegexOptions options)
{
    return Lookup(pattern, options).expression;
}

qsizetype CacheCountForTesting(QVRegexOptions options)
{
    PatternCache& cache = CacheFor(options);
    std::lock_guard lock(cache.mutex);
    return cache.entries.size();
}

void EmptyCachesForTesting()
{
    for (QVRegexOptions options :
         {kQVRegexNoOptions, kQVRegexCaseInsensitive, kQVRegexAllowCommentsAndWhitespace})
    {
        PatternCache& cache = CacheFor(options);
        std::lock_guard lock(cache.mutex);
        cache.entries.clear();
    }
    gCacheGeneration.fetch_add(1, std::memory_order_acq_rel);
}

void SetMatchTimeLimit(int32_t steps)
{
    gMatchTimeLimit.store(std::max<int32_t>(0, steps));
}

int32_t MatchTimeLimit()
{
    return gMatchTimeLimit.load();
}

} // namespace NSStringRegularExpressions

using NSStringRegularExpressions::RegularExpressionWithPattern;

namespace qvr
{

// ---- Tests and ranges --------------------------------------------------------------------------

namespace
{
// The range as two plain numbers: a range passed by value goes through the stack, and reading
// it back whole stalls on the two halves just written, which showed in short matches.
QVRange RangeOf(const QString& text, const QString& pattern, QVRegexOptions options,
                QVMatchingOptions matchingOptions, qsizetype location, qsizetype length, int capture)
{
    const QVRange range(location, length);
    QVRange result = kQVNoRange;
    if (!RangeIsValid(text, range))
        QVAssertMessage(RangeIsValid(text, range), "range within the text");
    else if (const RecentLookup& found = Lookup(pattern, options);
             found.expression && capture >= 0 && capture <= found.expression->d().captureCount)
    {
        // Nothing below looks up another pattern or calls out, so the lookup's own reference
        // keeps the pattern alive and its matcher is free. One match needs none of a
        // session's bookkeeping.
        const QVRegularExpression::Private& expression = found.expression->d();
        if (!found.matcher) [[unlikely]]
            found.matcher.reset(expression.NewSlot());
        if (MatcherSlot* slot = found.matcher.get();
            slot && slot->Prepare(reinterpret_cast<const char16_t*>(text.constData()), text.size(), location,
                                  location + length, matchingOptions))
        {
            UErrorCode status = U_ZERO_ERROR;
            const bool matched = FirstAttempt(*slot->matcher, matchingOptions & kQVMatchingAnchored, status);
            if (U_FAILURE(status)) [[unlikely]]
                ReportFailure(expression, status, text.size());
            else if (matched)
                result = slot->Group(capture);
        }
    }
    QVLog("RegEx", "rangeOfRegex “%@” (%08X) on “%@” %@ capture %d -> %@", pattern, unsigned(options), text,
          QVRangeText(range), capture, QVRangeText(result));
    return result;
}
} // namespace

std::optional<QVRegexMatch> firstMatchOfRegex(const QString& text, const QString& pattern, QVRegexOptions options,
                                              QVMatchingOptions matchingOptions, QVRange range)
{
    if (!RangeIsValid(text, range))
    {
        QVAssertMessage(RangeIsValid(text, range), "range within the text");
        return std::nullopt;
    }
    const RecentLookup& found = Lookup(pattern, options);
    if (!found.expression)
        return std::nullopt;
    const QVRegularExpression& expression = *found.expression;
    if (!found.matcher)
        found.matcher.reset(expression.d().NewSlot());
    Session session(expression, text, range, matchingOptions, found.matcher.get());
    if (!session.Next())
        return std::nullopt;
    return session.Match();
}

QVRange rangeOfRegex(const QString& text, const QString& pattern, QVRegexOptions options,
                     QVMatchingOptions matchingOptions, QVRange range, int capture)
{
    return RangeOf(text, pattern, options, matchingOptions, range.location, range.length, capture);
}

QVRange rangeOfRegex(const QString& text, const QString& pattern, QVRegexOptions options, QVRange range,
                     int capture)
{
    return RangeOf(text, pattern, options, kQVMatchingNoOptions, range.location, range.length, capture);
}

QVRange rangeOfRegex(const QString& text, const QString& pattern, QVRegexOptions options, QVRange range)
{
    return RangeOf(text, pattern, options, kQVMatchingNoOptions, range.location, range.length, 0);
}

QVRange rangeOfRegex(const QString& text, const QString& pattern, QVRange range)
{
    return RangeOf(text, pattern, kQVRegexNoOptions, kQVMatchingNoOptions, range.location, range.length, 0);
}

QVRange rangeOfRegex(const QString& text, const QString& pattern, QVRegexOptions options)
{
    return RangeOf(text, pattern, options, kQVMatchingNoOptions, 0, text.size(), 0);
}

QVRange rangeOfRegex(const QString& text, const QString& pattern)
{
    return RangeOf(text, pattern, kQVRegexNoOptions, kQVMatchingNoOptions, 0, text.size(), 0);
}

bool isMatchedByRegex(const QString& text, const QString& pattern, QVRegexOptions options)
{
    return rangeOfRegex(text, pattern, options).found();
}

bool isMatchedByRegex(const QString& text, const QString& pattern)
{
    return rangeOfRegex(text, pattern, kQVRegexNoOptions).found();
}

// ---- Texts of matches ---------------------------------------------------------------------------

std::optional<QString> stringByMatching(const QString& text, const QString& pattern, QVRegexOptions options,
                                        int capture)
{
    const QVRange range = RangeOf(text, pattern, options, kQVMatchingNoOptions, 0, text.size(), capture);
    std::optional<QString> result;
    if (range.found())
        result = Substring(text, range);
    QVLog("RegEx", "stringByMatching “%@” (%08X) on “%@” capture %d -> %@", pattern, unsigned(options), text,
          capture, result ? *result : QStringLiteral("(null)"));
    return result;
}

std::optional<QString> stringByMatching(const QString& text, const QString& pattern, int capture)
{
    return stringByMatching(text, pattern, kQVRegexNoOptions, capture);
}

std::optional<QString> stringByMatching(const QString& text, const QString& pattern, QVRegexOptions options)
{
    return stringByMatching(text, pattern, options, 0);
}

std::optional<QString> stringByMatching(const QString& text, const QString& pattern)
{
    return stringByMatching(text, pattern, kQVRegexNoOptions, 0);
}

std::optional<QStringList> stringsMatchedByRegex(const QString& text, const QString& pattern,
                                                 QVRegexOptions options)
{
    std::optional<QStringList> result;
    if (const QVRegularExpressionPtr expression = RegularExpressionWithPattern(pattern, options))
    {
        result.emplace();
        EnumerateMatches(*expression, text,
                         [&](const Session& session, bool& stop)
                         {
                             result->append(Substring(text, session.Whole()));
                             stop = session.HitEnd();
                         });
    }
    QVLog("RegEx", "stringsMatchedByRegex “%@” (%08X) on “%@” -> %@", pattern, unsigned(options), text,
          result ? QVariant(*result) : QVariant());
    return result;
}

std::optional<QStringList> stringsMatchedByRegex(const QString& text, const QString& pattern)
{
    return stringsMatchedByRegex(text, pattern, kQVRegexNoOptions);
}

std::optional<QStringList> captureComponentsMatchedByRegex(const QString& text, const QString& pattern,
                                                           QVRegexOptions options)
{
    std::optional<QStringList> result;
    if (const QVRegularExpressionPtr expression = RegularExpressionWithPattern(pattern, options))
    {
        Session session(*expression, text, WholeRange(text));
        if (session.Next())
        {
            result.emplace();
            for (int i = 0; i <= expression->captureCount(); ++i)
            {
                const QVRange range = session.Group(i);
                result->append(range.found() ? Substring(text, range) : QString(QLatin1String("")));
            }
        }
    }
    QVLog("RegEx", "captureComponentsMatchedByRegex “%@” (%08X) on “%@” -> %@", pattern, unsigned(options),
          text, result ? QVariant(*result) : QVariant());
    return result;
}

std::optional<QStringList> captureComponentsMatchedByRegex(const QString& text, const QString& pattern)
{
    return captureComponentsMatchedByRegex(text, pattern, kQVRegexNoOptions);
}

std::optional<QStringList> componentsSeparatedByRegex(const QString& text, const QString& pattern,
                                                      QVRegexOptions options)
{
    std::optional<QStringList> result;
    if (const QVRegularExpressionPtr expression = RegularExpressionWithPattern(pattern, options))
    {
        result.emplace();
        qsizetype position = 0;
        EnumerateMatches(*expression, text,
                         [&](const Session& session, bool& stop)
                         {
                             const QVRange whole = session.Whole();
                             result->append(text.mid(position, whole.location - position));
                             position = whole.end();
                             stop = session.HitEnd();
                         });
        result->append(text.mid(position));
    }
    QVLog("RegEx", "componentsSeparatedByRegex “%@” (%08X) on “%@” -> %@", pattern, unsigned(options), text,
          result ? QVariant(*result) : QVariant());
    return result;
}

std::optional<QStringList> componentsSeparatedByRegex(const QString& text, const QString& pattern)
{
    return componentsSeparatedByRegex(text, pattern, kQVRegexNoOptions);
}

// ---- Replacement --------------------------------------------------------------------------------

QString stringByReplacingOccurrencesOfRegex(const QString& text, const QString& pattern,
                                            const QString& replacement, QVRegexOptions options)
{
    QString result = text;
    if (const QVRegularExpressionPtr expression = RegularExpressionWithPattern(pattern, options))
    {
        qsizetype count = 0;
        result = ReplaceAll(*expression, text, WholeRange(text), replacement, &count);
    }
    QVLog("RegEx", "stringByReplacingOccurrencesOfRegex “%@” (%08X) on “%@” with “%@” -> %@", pattern,
          unsigned(options), text, replacement, result);
    return result;
}

QString stringByReplacingOccurrencesOfRegex(const QString& text, const QString& pattern,
                                            const QString& replacement)
{
    return stringByReplacingOccurrencesOfRegex(text, pattern, replacement, kQVRegexNoOptions);
}

QString qvr_stringByReplacingOccurrencesOfRegex(const QString& text, const QString& pattern,
                                                QVRegexOptions options, const QVRegexReplacementBlock& block,
                                                bool* gaveUp)
{
    QVLog("RegEx", "stringByReplacingOccurrencesOfRegex “%@” (%08X) on “%@” with block", pattern,
          unsigned(options), text);
    // The copy keeps the text unchanged while the engine reads it, whatever the callback does.
    const QString copy = text;
    QString result;
    qsizetype position = 0;
    qsizetype count = 0;
    bool cutShort = false;
    if (const QVRegularExpressionPtr expression = RegularExpressionWithPattern(pattern, options))
    {
        cutShort = EnumerateMatches(*expression, copy,
                         [&](const Session& session, bool& stop)
                         {
                             const QVRange whole = session.Whole();
                             if (position < whole.location)
                                 result += QStringView(copy).mid(position, whole.location - position);
                             const std::optional<QString> replacement =
                                 block(Substring(copy, whole), session.Match(), whole, stop);
                             if (replacement)
                                 result += *replacement;
                             position = whole.end();
                             ++count;
                             if (session.HitEnd() && whole.end() == copy.size())
                                 stop = true;
                         });
    }
    if (gaveUp)
        *gaveUp = cutShort;
    if (position < copy.size())
        result += QStringView(copy).mid(position);
    QVLog("RegEx", "stringByReplacingOccurrencesOfRegex -> “%@” (%lu)", result,
          static_cast<unsigned long>(count));
    return result;
}

QString qvr_stringByReplacingOccurrencesOfRegex(const QString& text, const QString& pattern,
                                                const QVRegexReplacementBlock& block)
{
    return qvr_stringByReplacingOccurrencesOfRegex(text, pattern, kQVRegexNoOptions, block);
}

void qvr_enumerateOccurrencesOfRegex(const QString& text, const QString& pattern, QVRegexOptions options,
                                     const QVRegexEnumerationBlock& block, bool* gaveUp)
{
    QVLog("RegEx", "qvr_stringByEnumeratingOccurrencesOfRegex “%@” (%08X) on “%@” with block", pattern,
          unsigned(options), text);
    const QString copy = text;
    bool cutShort = false;
    if (const QVRegularExpressionPtr expression = RegularExpressionWithPattern(pattern, options))
    {
        cutShort = EnumerateMatches(*expression, copy,
                         [&](const Session& session, bool& stop)
                         {
                             const QVRegexMatch match = session.Match();
                             block(match, match.range(), stop);
                             if (match.hitEnd())
                                 stop = true;
                         });
    }
    if (gaveUp)
        *gaveUp = cutShort;
}

void qvr_enumerateOccurrencesOfRegex(const QString& text, const QString& pattern,
                                     const QVRegexEnumerationBlock& block)
{
    qvr_enumerateOccurrencesOfRegex(text, pattern, kQVRegexNoOptions, block);
}

QString qvr_stringByEscapingForRegularExpression(const QString& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    QString out;
    out.reserve(text.size() * 2);
    for (const QChar c : text)
    {
        const char16_t u = c.unicode();
        const bool letterOrDigit =
            (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
        if (u <= 0x7F && !letterOrDigit)
        {
            out += QLatin1String("\\x");
            out += QLatin1Char(kHex[u >> 4]);
            out += QLatin1Char(kHex[u & 15]);
        }
        else
            out += c;
    }
    return out;
}

// ---- In place -------------------------------------------------------------------------------------

qsizetype qvr_slow_replaceOccurrencesOfRegex(QString& text, const QString& pattern,
                                             const QString& replacement, QVRegexOptions options,
                                             QVRange range)
{
    QVLog("RegEx", "replaceOccurrencesOfRegex “%@” (%08X) on “%@” in ragen %@ with “%@”", pattern,
          unsigned(options), text, QVRangeText(range), replacement);
    qsizetype count = 0;
    if (!RangeIsValid(text, range))
        QVAssertMessage(RangeIsValid(text, range), "range within the text");
    else if (const QVRegularExpressionPtr expression = RegularExpressionWithPattern(pattern, options))
    {
        const QString copy = text;
        QString replaced = ReplaceAll(*expression, copy, range, replacement, &count);
        if (count > 0)
            text = std::move(replaced);
    }
    QVLog("RegEx", "replaceOccurrencesOfRegex -> “%@” (%lu)", text, static_cast<unsigned long>(count));
    return count;
}

qsizetype qvr_slow_replaceOccurrencesOfRegex(QString& text, const QString& pattern,
                                             const QString& replacement, QVRegexOptions options)
{
    return qvr_slow_replaceOccurrencesOfRegex(text, pattern, replacement, options, WholeRange(text));
}

qsizetype qvr_slow_replaceOccurrencesOfRegex(QString& text, const QString& pattern,
                                             const QString& replacement)
{
    return qvr_slow_replaceOccurrencesOfRegex(text, pattern, replacement, kQVRegexNoOptions,
                                              WholeRange(text));
}

qsizetype qvr_slow_replaceOccurrencesOfRegex(QString& text, const QString& pattern, QVRegexOptions options,
                                             const QVRegexEditBlock& block)
{
    QVLog("RegEx", "replaceOccurrencesOfRegex “%@” (%08X) on “%@” with block", pattern, unsigned(options),
          text);
    qsizetype count = 0;
    if (const QVRegularExpressionPtr expression = RegularExpressionWithPattern(pattern, options))
    {
        // Matches come from the text as it was; the callback edits the live text, and the
        // offset carries its edits forward to the later matches.
        const QString copy = text;
        qsizetype offset = 0;
        EnumerateMatches(*expression, copy,
                         [&](const Session& session, bool& stop)
                         {
                             const QVRegexMatch match = session.Match().shifted(offset);
                             const qsizetype before = match.range().end();
                             qsizetype end = before;
                             block(match, match.range(), end, stop);
                             offset += end - before;
                             ++count;
                             if (match.hitEnd())
                                 stop = true;
                         });
    }
    QVLog("RegEx", "replaceOccurrencesOfRegex -> “%@” (%lu)", text, static_cast<unsigned long>(count));
    return count;
}

qsizetype qvr_slow_replaceOccurrencesOfRegex(QString& text, const QString& pattern,
                                             const QVRegexEditBlock& block)
{
    return qvr_slow_replaceOccurrencesOfRegex(text, pattern, kQVRegexNoOptions, block);
}

qsizetype qvr_slow_replaceOccurrencesOfRegex(QString& text, const QString& pattern, QVRegexOptions options,
                                             const QVRegexReplacementBlock& block)
{
    return qvr_slow_replaceOccurrencesOfRegex(
        text, pattern, options,
        QVRegexEditBlock(
            [&](const QVRegexMatch& match, QVRange range, qsizetype& end, bool& stop)
            {
                const QString matched = Substring(text, range);
                const QString replacement = block(matched, match, range, stop).value_or(QString());
                text.replace(range.location, range.length, replacement);
                end += replacement.size() - range.length;
            }));
}

qsizetype qvr_slow_replaceOccurrencesOfRegex(QString& text, const QString& pattern,
                                             const QVRegexReplacementBlock& block)
{
    return qvr_slow_replaceOccurrencesOfRegex(text, pattern, kQVRegexNoOptions, block);
}

} // namespace qvr
