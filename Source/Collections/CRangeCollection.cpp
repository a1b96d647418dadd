#include "Collections/CRangeCollection.h"

#include <cmath>

#include "Utility/Tokens/Calculate.h"
#include "Utility/Tokens/CheckedInteger.h"
#include "XCAF/XErrorHandler.h"

namespace
{
bool Evaluate(const QString& expression, int64_t& value)
{
    double result = 0;
    if (!Calculate::CalculateValue(expression, result))
    {
        QVLog("always", "Range Collection %@ failed", expression);
        return false;
    }
    value = CheckedInteger::FromDouble(std::round(result));
    return true;
}
} // namespace

CRangeCollection::CRangeCollection(const CRangeCollection& other) : CBaseCollection(other)
{
    Fields().Copy(other, *this);
}

const PlistFields<CRangeCollection>& CRangeCollection::Fields()
{
    static const PlistFields<CRangeCollection> fields{
        PlistKey<&CRangeCollection::mStartExpression>(QStringLiteral("StartExpression"), QStringLiteral("1"),
                                                      PlistWrite::Always),
        PlistKey<&CRangeCollection::mEndExpression>(QStringLiteral("EndExpression"), QStringLiteral("10"),
                                                    PlistWrite::Always),
        PlistKey<&CRangeCollection::mUpwards>(QStringLiteral("Upwards"), true, PlistWrite::Always),
    };
    return fields;
}

void CRangeCollection::SaveSubclassToDictionary(QVariantMap& dictionary) const
{
    Fields().Save(*this, dictionary);
}

void CRangeCollection::LoadSubclassFromDictionary(const QVariantMap& dictionary)
{
    Fields().Load(*this, dictionary);
}

int CRangeCollection::CompareWithSame(const CBaseCollection& base) const
{
    const auto& other = static_cast<const CRangeCollection&>(base);
    if (const int order = CollectionSupport::CompareText(mStartExpression, other.mStartExpression))
        return order;
    if (const int order = CollectionSupport::CompareText(mEndExpression, other.mEndExpression))
        return order;
    return CollectionSupport::CompareValue(mUpwards, other.mUpwards);
}

void CRangeCollection::CollectionTestStart()
{
    if (!Evaluate(mStartExpression, mCurrent))
        mCurrent = 1;
    if (!Evaluate(mEndExpression, mLast))
        mLast = mCurrent;
    mFinished = mUpwards ? mCurrent > mLast : mCurrent < mLast;
}

CollectionAnswer CRangeCollection::CollectionGetNext()
{
    if (mFinished)
        return CollectionAnswer::Nothing();
    const int64_t value = mCurrent;
    if (value == mLast)
        mFinished = true;
    else
        mCurrent += mUpwards ? 1 : -1;
    return CollectionAnswer::Item(QString::number(value));
}

QString CRangeCollection::GetDescription() const
{
    return CollectionSupport::LocalizedFormat(mUpwards ? "clRange_LongDescription"
                                                       : "clRangeDown_LongDescription",
                                              mStartExpression, mEndExpression);
}
