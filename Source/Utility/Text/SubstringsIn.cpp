#include "Utility/Text/SubstringsIn.h"

#include <algorithm>

#include "Utility/Text/QVRegexExtension.h"

namespace
{
bool IsBetween(SubstringsInSearchKind kind)
{
    return kind >= SubstringsInSearchKind::kCaseSensitiveBetween;
}
} // namespace

SubstringsIn::SubstringsIn(QString text, QString search, SubstringsInSearchKind kind,
                           SubstringsInResultType resultType)
    : mText(std::move(text)), mSearch(std::move(search)), mKind(kind), mResultType(resultType)
{
}

QVRange SubstringsIn::Search() const
{
    const qsizetype length = mText.size();
    switch (mKind)
    {
    case SubstringsInSearchKind::kCaseSensitive:
    case SubstringsInSearchKind::kCaseSensitiveBetween:
    case SubstringsInSearchKind::kCaseInsensitive:
    case SubstringsInSearchKind::kCaseInsensitiveBetween:
    {
        if (mSearch.isEmpty())
            return kQVNoRange;
        const bool sensitive = mKind == SubstringsInSearchKind::kCaseSensitive ||
                               mKind == SubstringsInSearchKind::kCaseSensitiveBetween;
        const qsizetype found =
            mText.indexOf(mSearch, mPosition, sensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
        return found < 0 ? kQVNoRange : QVRange(found, mSearch.size());
    }
    case SubstringsInSearchKind::kMatch:
    case SubstringsInSearchKind::kMatchBetween:
        // Transparent bounds without anchoring bounds: anchors and look-behind see the whole
        // text, not only the part after the position.
        return qvr::rangeOfRegex(mText, mSearch, kQVRegexNoOptions,
                                 kQVMatchingWithTransparentBounds | kQVMatchingWithoutAnchoringBounds,
                                 QVRange(mPosition, length - mPosition), 0);
    }
    return kQVNoRange;
}

std::optional<QString> SubstringsIn::nextObject()
{
    const qsizetype length = mText.size();
    if (mPosition >= length)
        return std::nullopt;
    const QVRange match = Search();
    if (!match.found())
    {
        const qsizetype position = mPosition;
        mPosition = length;
        if (IsBetween(mKind))
            return resultForRange(QVRange(position, length - position));
        return std::nullopt;
    }
    const QVRange result = IsBetween(mKind) ? QVRange(mPosition, match.location - mPosition) : match;
    mPosition = std::max(match.end(), mPosition + 1);
    return resultForRange(result);
}

QString SubstringsIn::resultForRange(QVRange range) const
{
    switch (mResultType)
    {
    case SubstringsInResultType::kPosition:
        return QString::number(quint64(range.location + 1));
    case SubstringsInResultType::kRange:
        return QString::number(quint64(range.location + 1)) + QLatin1Char(',') +
               QString::number(quint64(range.length));
    case SubstringsInResultType::kString:
        break;
    }
    return mText.mid(range.location, range.length);
}
