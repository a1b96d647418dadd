// The keys (or key and value pairs) of a JSON object, or the positions of a JSON array.
#pragma once

#include "Collections/CBaseCollection.h"
#include "Utility/Tokens/QVJSON.h"
#include "XCAF/XPlistFields.h"

inline constexpr const char* kJSONCollectionResultTypeNames[] = {"Key", "StrictKey", "JSON", "PrettyJSON"};
inline constexpr PlistEnum<QVJSON::JSONCollectionResultType> kJSONCollectionResultTypes{
    kJSONCollectionResultTypeNames, QVJSON::kKey};

class CJSONCollection : public CBaseCollection
{
public:
    CJSONCollection() = default;
    CJSONCollection(const CJSONCollection& other);

    void SaveSubclassToDictionary(QVariantMap& dictionary) const override;
    void LoadSubclassFromDictionary(const QVariantMap& dictionary) override;
    int CompareWithSame(const CBaseCollection& other) const override;
    std::unique_ptr<CBaseCollection> Clone() const override
    {
        return std::make_unique<CJSONCollection>(*this);
    }
    CollectionType GetCollectionType() const override { return CollectionType::JSON; }
    QStringList CollectionTestGetResults() override;
    QString GetDescription() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;

    QString mText;
    QVJSON::JSONCollectionResultType mResultType = QVJSON::kKey;

private:
    static const PlistFields<CJSONCollection>& Fields();
};
