#include "Utility/Text/TypeAhead.h"

#include <algorithm>
#include <cstring>

#include <QHash>

#include "Platform/Clock.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVRegexExtension.h"

namespace
{
// Keys typed further apart than this start a new text.
constexpr double kTypeAheadWindow = 1.5;

// What a typed space stands for: the rest of the word and the separators after it, or (case
// significant) the rest of a lower-case run up to the next capital of a camel-case word.
const QString kSpaceStandIn = QStringLiteral(
    "\\E([[:Letter:][:Number:]]*[^[:Letter:][:Number:]]+|(?-i:[[:LowercaseLetter:][:Number:]]*(?![[:"
    "LowercaseLetter:]])))\\Q");
} // namespace

bool TypeAhead::checkClearModifiers(uint64_t flags)
{
    if (!(flags & mClearModifiers))
        return false;
    mTypeAhead.clear();
    return true;
}

bool TypeAhead::addCharacterIgnoringModifiers(char16_t character)
{
    const double now = Platform::Clock::Current()->AbsoluteTime();
    if (now - mLastTypeAheadTime > kTypeAheadWindow)
        mTypeAhead.clear();
    const bool nonPrinting =
        character < 32 || character == 127 || (character >= 0xF700 && character <= 0xF8FF);
    if (nonPrinting || (character == u' ' && mTypeAhead.isEmpty()))
    {
        mTypeAhead.clear();
    }
    else
    {
        mTypeAhead.append(QChar(character));
        mLastTypeAheadTime = now;
    }
    return !mTypeAhead.isEmpty();
}

std::optional<QString> TypeAhead::SpaceMagicPattern(const QString& typed)
{
    if (!typed.contains(u' '))
        return std::nullopt;
    QString body = typed;
    // A typed \E would end the literal quoting early: it is quoted as a backslash and an E.
    body.replace(QStringLiteral("\\E"), QStringLiteral("\\E\\\\\\QE"));
    body.replace(u' ', kSpaceStandIn);
    return QStringLiteral("^(?i:\\Q%1\\E)").arg(body);
}

std::optional<size_t>
TypeAhead::bestMatchIndex(size_t count, const std::function<std::optional<QString>(size_t)>& textOf) const
{
    const std::optional<QString> pattern = mSpaceMagic ? SpaceMagicPattern(mTypeAhead) : std::nullopt;
    std::optional<size_t> expression, following, last;
    QString expressionText, followingText, lastText;
    for (size_t i = 0; i < count; ++i)
    {
        const std::optional<QString> text = textOf(i);
        if (!text)
            continue;
        if (pattern && qvr::isMatchedByRegex(*text, *pattern) &&
            (!expression || QVLocalizedCaseInsensitiveCompare(*text, expressionText) < 0))
        {
            expression = i;
            expressionText = *text;
        }
        if (QVLocalizedCaseInsensitiveCompare(*text, mTypeAhead) >= 0 &&
            (!following || QVLocalizedCaseInsensitiveCompare(*text, followingText) < 0))
        {
            following = i;
            followingText = *text;
        }
        // The last name serves only when none follows the typed text.
        if (!following && (!last || QVLocalizedCaseInsensitiveCompare(*text, lastText) >= 0))
        {
            last = i;
            lastText = *text;
        }
    }
    if (expression)
        return expression;
    if (following)
        return following;
    return last;
}

namespace
{
// Sort keys order by their bytes, a key that is the start of another first.
int CompareKeys(const QByteArray& a, const QByteArray& b)
{
    const qsizetype common = std::min(a.size(), b.size());
    if (const int bytes = common > 0 ? std::memcmp(a.constData(), b.constData(), size_t(common)) : 0)
        return bytes;
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

// The same names come back each time a list is shown again (the launcher's applications): their
// keys are kept, up to a bound, so a list shown again is not collated again.
constexpr qsizetype kKeptKeys = 16384;

QByteArray KeptSortKey(const QString& text)
{
    static QHash<QString, QByteArray> kept;
    if (const auto found = kept.constFind(text); found != kept.cend())
        return *found;
    if (kept.size() >= kKeptKeys)
        kept.clear();
    return *kept.insert(text, QVLocalizedCaseInsensitiveSortKey(text));
}
} // namespace

TypeAheadNames::TypeAheadNames(size_t count, const std::function<std::optional<QString>(size_t)>& textOf)
    : mCount(count)
{
    mSorted.reserve(count);
    for (size_t i = 0; i < count; ++i)
        if (std::optional<QString> text = textOf(i))
            mSorted.push_back(Entry{KeptSortKey(*text), i, std::move(*text)});
    std::sort(mSorted.begin(), mSorted.end(),
              [](const Entry& a, const Entry& b)
              {
                  const int order = CompareKeys(a.key, b.key);
                  return order < 0 || (order == 0 && a.index < b.index);
              });
}

std::optional<size_t> TypeAhead::bestMatchIndex(const TypeAheadNames& names) const
{
    if (names.mSorted.empty())
        return std::nullopt;
    // The lowest name the expression matches, the first of equal ones: the first in order.
    if (const std::optional<QString> pattern = mSpaceMagic ? SpaceMagicPattern(mTypeAhead) : std::nullopt)
        for (const TypeAheadNames::Entry& entry : names.mSorted)
            if (qvr::isMatchedByRegex(entry.text, *pattern))
                return entry.index;
    // The lowest name not before the typed text, the first of equal ones; else the highest name,
    // the last of equal ones.
    const QByteArray typed = QVLocalizedCaseInsensitiveSortKey(mTypeAhead);
    const auto following =
        std::lower_bound(names.mSorted.begin(), names.mSorted.end(), typed,
                         [](const TypeAheadNames::Entry& entry, const QByteArray& key)
                         { return CompareKeys(entry.key, key) < 0; });
    if (following != names.mSorted.end())
        return following->index;
    return names.mSorted.back().index;
}
