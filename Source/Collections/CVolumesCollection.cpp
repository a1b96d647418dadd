#include "Collections/CVolumesCollection.h"

#include "Platform/MountedVolumes.h"

const PlistFields<CVolumesCollection>& CVolumesCollection::Fields()
{
    static const PlistFields<CVolumesCollection> fields{
        PlistKey<&CVolumesCollection::mAsPath>(QStringLiteral("AsPath"), false, PlistWrite::Always),
    };
    return fields;
}

void CVolumesCollection::SaveSubclassToDictionary(QVariantMap& dictionary) const
{
    Fields().Save(*this, dictionary);
}

void CVolumesCollection::LoadSubclassFromDictionary(const QVariantMap& dictionary)
{
    Fields().Load(*this, dictionary);
}

int CVolumesCollection::CompareWithSame(const CBaseCollection& base) const
{
    return CollectionSupport::CompareValue(mAsPath, static_cast<const CVolumesCollection&>(base).mAsPath);
}

QStringList CVolumesCollection::CollectionTestGetResults()
{
    QStringList results;
    for (const Platform::MountedVolumes::Volume& volume : Platform::MountedVolumes::List())
        results.append(mAsPath || volume.name.isEmpty() ? volume.path : volume.name);
    return results;
}

QString CVolumesCollection::GetDescription() const
{
    return CollectionSupport::LocalizedText("clVolumes_LongDescription");
}
