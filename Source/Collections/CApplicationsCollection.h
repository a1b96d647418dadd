// The paths of the running foreground applications, most recently used first.
#pragma once

#include "Collections/CBaseCollection.h"

class CApplicationsCollection : public CBaseCollection
{
public:
    CApplicationsCollection() = default;
    CApplicationsCollection(const CApplicationsCollection& other) : CBaseCollection(other) {}

    std::unique_ptr<CBaseCollection> Clone() const override
    {
        return std::make_unique<CApplicationsCollection>(*this);
    }
    CollectionType GetCollectionType() const override { return CollectionType::Applications; }
    QStringList CollectionTestGetResults() override;
    QString GetDescription() const override;
};
