#include "Collections/CJSONCollection.h"

#include "Utility/Text/QVDisplayText.h"
#include "Utility/Text/StringSearchee.h"

CJSONCollection::CJSONCollection(const CJSONCollection& other) : CBaseCollection(other)
{
    Fields().Copy(other, *this);
}

const PlistFields<CJSONCollection>& CJSONCollection::Fields()
{
    static const PlistFields<CJSONCollection> fields{
        PlistKey<&CJSONCollection::mText>(QStringLiteral("Text"), QString(""), PlistWrite::Always),
        PlistKey<&CJSONCollection::mResultType>(QStringLiteral("ResultType"), kJSONCollectionResultTypes,
                                                PlistWrite::Always),
    };
    return fields;
}

void CJSONCollection::SaveSubclassToDictionary(QVariantMap& dictionary) const
{
    Fields().Save(*this, dictionary);
}

void CJSONCollection::LoadSubclassFromDictionary(const QVariantMap& dictionary)
{
    Fields().Load(*this, dictionary);
}

int CJSONCollection::CompareWithSame(const CBaseCollection& base) const
{
    const auto& other = static_cast<const CJSONCollection&>(base);
    if (const int order = CollectionSupport::CompareText(mText, other.mText))
        return order;
    return CollectionSupport::CompareValue(mResultType, other.mResultType);
}

QStringList CJSONCollection::CollectionTestGetResults()
{
    return QVJSON::Collection(CollectionSupport::ExpandTokens(mText, kNormal), mResultType);
}

QString CJSONCollection::GetDescription() const
{
    return CollectionSupport::LocalizedFormat("clJSON_LongDescription", qvr::qvr_summaryText(mText, 50));
}

void CJSONCollection::AddMatchStrings(StringSearchee& searchee) const
{
    CBaseCollection::AddMatchStrings(searchee);
    searchee.Add(mText);
}
