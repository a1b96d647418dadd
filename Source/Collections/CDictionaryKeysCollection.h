// The keys of one persistent dictionary, named by a text that may hold tokens.
#pragma once

#include "Collections/CBaseCollection.h"
#include "XCAF/XPlistFields.h"

class CDictionaryKeysCollection : public CBaseCollection
{
public:
    CDictionaryKeysCollection() = default;
    CDictionaryKeysCollection(const CDictionaryKeysCollection& other);

    void SaveSubclassToDictionary(QVariantMap& dictionary) const override;
    void LoadSubclassFromDictionary(const QVariantMap& dictionary) override;
    int CompareWithSame(const CBaseCollection& other) const override;
    std::unique_ptr<CBaseCollection> Clone() const override
    {
        return std::make_unique<CDictionaryKeysCollection>(*this);
    }
    CollectionType GetCollectionType() const override { return CollectionType::DictionaryKeys; }
    QStringList CollectionTestGetResults() override;
    QString GetDescription() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;

    QString mDictionary = QStringLiteral("DictionaryName");

private:
    static const PlistFields<CDictionaryKeysCollection>& Fields();
};
