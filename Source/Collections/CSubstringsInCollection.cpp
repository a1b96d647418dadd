#include "Collections/CSubstringsInCollection.h"

#include "Collections/CLinesInCollection.h"
#include "Utility/Text/StringSearchee.h"

CSubstringsInCollection::CSubstringsInCollection(const CSubstringsInCollection& other)
    : CBaseCollection(other), mSource(other.mSource)
{
    Fields().Copy(other, *this);
}

const PlistFields<CSubstringsInCollection>& CSubstringsInCollection::Fields()
{
    static const PlistFields<CSubstringsInCollection> fields{
        PlistKey<&CSubstringsInCollection::mResultType>(QStringLiteral("ResultType"),
                                                        kSubstringsInResultTypes, PlistWrite::Always),
        PlistKey<&CSubstringsInCollection::mSearchKind>(QStringLiteral("SearchKind"),
                                                        kSubstringsInSearchKinds, PlistWrite::Always),
        PlistKey<&CSubstringsInCollection::mSearch>(QStringLiteral("Search"), QString(""),
                                                    PlistWrite::Always),
    };
    return fields;
}

void CSubstringsInCollection::SaveSubclassToDictionary(QVariantMap& dictionary) const
{
    mSource.SaveToDictionary(dictionary, false);
    Fields().Save(*this, dictionary);
}

void CSubstringsInCollection::LoadSubclassFromDictionary(const QVariantMap& dictionary)
{
    mSource.InitializeFromDictionary(dictionary, false);
    Fields().Load(*this, dictionary);
}

int CSubstringsInCollection::CompareWithSame(const CBaseCollection& base) const
{
    const auto& other = static_cast<const CSubstringsInCollection&>(base);
    if (const int order = mSource.CompareWithSame(other.mSource))
        return order;
    if (const int order = CollectionSupport::CompareValue(mSearchKind, other.mSearchKind))
        return order;
    if (const int order = CollectionSupport::CompareText(mSearch, other.mSearch))
        return order;
    return CollectionSupport::CompareValue(mResultType, other.mResultType);
}

void CSubstringsInCollection::CollectionTestStart()
{
    mSubstrings.reset();
    std::optional<QString> text = CollectionSupport::ReadSourceText(mSource);
    if (!text)
        return;
    // A regular expression keeps its backslashes: only the plain kinds take escapes.
    const TokenTextProcessingModeType mode =
        mSearchKind == SubstringsInSearchKind::kMatch ? kTextTokensOnly : kNormal;
    mSubstrings.emplace(std::move(*text), CollectionSupport::ExpandTokens(mSearch, mode), mSearchKind,
                        mResultType);
}

CollectionAnswer CSubstringsInCollection::CollectionGetNext()
{
    if (!mSubstrings)
        return CollectionAnswer::Nothing();
    std::optional<QString> next = mSubstrings->nextObject();
    return next ? CollectionAnswer::Item(std::move(*next)) : CollectionAnswer::Nothing();
}

QString CSubstringsInCollection::GetDescription() const
{
    const QString kindKey =
        QStringLiteral("clSubstringsIn_Kind") + kSubstringsInSearchKinds.StoredName(mSearchKind);
    return CollectionSupport::LocalizedFormat(
        "clSubstringsIn_LongDescription", CollectionSupport::LocalizedText(kindKey.toLatin1().constData()),
        mSearch, mSource.GetActionDescriptionString().value_or(QString()));
}

void CSubstringsInCollection::AddMatchStrings(StringSearchee& searchee) const
{
    CBaseCollection::AddMatchStrings(searchee);
    mSource.AddMatchStrings(searchee);
    searchee.Add(QStringLiteral("Split"));
}

void CSubstringsInCollection::UpdateToDefaultValues(bool forNewAction)
{
    mSource.UpdateToDefaultValues(forNewAction);
}
