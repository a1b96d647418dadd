#include "Collections/CDictionaryKeysCollection.h"

#include "Utility/Text/QVCaseFolding.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Tokens/QVDictionary.h"
#include "XCAF/XErrorHandler.h"

CDictionaryKeysCollection::CDictionaryKeysCollection(const CDictionaryKeysCollection& other)
    : CBaseCollection(other), mDictionary(other.mDictionary)
{
}

const PlistFields<CDictionaryKeysCollection>& CDictionaryKeysCollection::Fields()
{
    static const PlistFields<CDictionaryKeysCollection> fields{
        PlistKey<&CDictionaryKeysCollection::mDictionary>(
            QStringLiteral("Dictionary"), QStringLiteral("DictionaryName"), PlistWrite::Always),
    };
    return fields;
}

void CDictionaryKeysCollection::SaveSubclassToDictionary(QVariantMap& dictionary) const
{
    Fields().Save(*this, dictionary);
}

void CDictionaryKeysCollection::LoadSubclassFromDictionary(const QVariantMap& dictionary)
{
    Fields().Load(*this, dictionary);
}

int CDictionaryKeysCollection::CompareWithSame(const CBaseCollection& base) const
{
    const int order = QVCaseInsensitiveCompare(
        mDictionary, static_cast<const CDictionaryKeysCollection&>(base).mDictionary);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

QStringList CDictionaryKeysCollection::CollectionTestGetResults()
{
    const QString expanded = CollectionSupport::ExpandTokens(mDictionary, kNormal);
    const std::optional<QString> name = QVDictionary::ValidDictionaryName(expanded);
    if (!name)
    {
        QVLog("display", "Invalid dictionary name %@ (from %@)", expanded, mDictionary);
        return {};
    }
    return QVDictionary::Keys(*name);
}

QString CDictionaryKeysCollection::GetDescription() const
{
    return CollectionSupport::LocalizedFormat("clDictionaryKeys_LongDescription", mDictionary);
}

void CDictionaryKeysCollection::AddMatchStrings(StringSearchee& searchee) const
{
    CBaseCollection::AddMatchStrings(searchee);
    searchee.Add(mDictionary);
}
