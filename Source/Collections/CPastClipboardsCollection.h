// The plain texts of the clipboard history, newest first; clipboards without text are skipped.
#pragma once

#include "Collections/CBaseCollection.h"

class CPastClipboardsCollection : public CBaseCollection
{
public:
    CPastClipboardsCollection() = default;
    CPastClipboardsCollection(const CPastClipboardsCollection& other) : CBaseCollection(other) {}

    std::unique_ptr<CBaseCollection> Clone() const override
    {
        return std::make_unique<CPastClipboardsCollection>(*this);
    }
    CollectionType GetCollectionType() const override { return CollectionType::PastClipboards; }
    QStringList CollectionTestGetResults() override;
    QString GetDescription() const override;
};
