// The names of the persistent dictionaries.
#pragma once

#include "Collections/CBaseCollection.h"

class CDictionariesCollection : public CBaseCollection
{
public:
    CDictionariesCollection() = default;
    CDictionariesCollection(const CDictionariesCollection& other) : CBaseCollection(other) {}

    std::unique_ptr<CBaseCollection> Clone() const override
    {
        return std::make_unique<CDictionariesCollection>(*this);
    }
    CollectionType GetCollectionType() const override { return CollectionType::Dictionaries; }
    QStringList CollectionTestGetResults() override;
    QString GetDescription() const override;
};
