// The integers from a start to an end calculation, counting up or down.
#pragma once

#include <cstdint>

#include "Collections/CBaseCollection.h"
#include "XCAF/XPlistFields.h"

class CRangeCollection : public CBaseCollection
{
public:
    CRangeCollection() = default;
    CRangeCollection(const CRangeCollection& other);

    void SaveSubclassToDictionary(QVariantMap& dictionary) const override;
    void LoadSubclassFromDictionary(const QVariantMap& dictionary) override;
    int CompareWithSame(const CBaseCollection& other) const override;
    std::unique_ptr<CBaseCollection> Clone() const override
    {
        return std::make_unique<CRangeCollection>(*this);
    }
    CollectionType GetCollectionType() const override { return CollectionType::Range; }
    void CollectionTestStart() override;
    CollectionAnswer CollectionGetNext() override;
    void CollectionTestAbort() override {}
    QString GetDescription() const override;

    QString mStartExpression = QStringLiteral("1");
    QString mEndExpression = QStringLiteral("10");
    bool mUpwards = true;

private:
    static const PlistFields<CRangeCollection>& Fields();

    int64_t mCurrent = 0;
    int64_t mLast = -1;
    // Set once the last value is handed out, so that a range ending at either end of the 64-bit
    // range never steps past it.
    bool mFinished = true;
};
