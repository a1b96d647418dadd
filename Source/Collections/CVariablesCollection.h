// The names of the variables the running macro can see, its local and instance variables
// included. Only names are items, never values.
#pragma once

#include "Collections/CBaseCollection.h"

class CVariablesCollection : public CBaseCollection
{
public:
    CVariablesCollection() = default;
    CVariablesCollection(const CVariablesCollection& other) : CBaseCollection(other) {}

    std::unique_ptr<CBaseCollection> Clone() const override
    {
        return std::make_unique<CVariablesCollection>(*this);
    }
    CollectionType GetCollectionType() const override { return CollectionType::Variables; }
    QStringList CollectionTestGetResults() override;
    QString GetDescription() const override;
};
