// The mounted volumes a user would see, by name or by path, in mount order.
#pragma once

#include "Collections/CBaseCollection.h"
#include "XCAF/XPlistFields.h"

class CVolumesCollection : public CBaseCollection
{
public:
    CVolumesCollection() = default;
    CVolumesCollection(const CVolumesCollection& other) : CBaseCollection(other), mAsPath(other.mAsPath) {}

    void SaveSubclassToDictionary(QVariantMap& dictionary) const override;
    void LoadSubclassFromDictionary(const QVariantMap& dictionary) override;
    int CompareWithSame(const CBaseCollection& other) const override;
    std::unique_ptr<CBaseCollection> Clone() const override
    {
        return std::make_unique<CVolumesCollection>(*this);
    }
    CollectionType GetCollectionType() const override { return CollectionType::Volumes; }
    QStringList CollectionTestGetResults() override;
    QString GetDescription() const override;

    bool mAsPath = false;

private:
    static const PlistFields<CVolumesCollection>& Fields();
};
