// The matches of a search text in a text read from a text source, or the pieces of that text
// between the matches.
#pragma once

#include <optional>

#include "Actions/Sources/ActionTextSource.h"
#include "Collections/CBaseCollection.h"
#include "Utility/Text/SubstringsIn.h"
#include "XCAF/XPlistFields.h"

class CSubstringsInCollection : public CBaseCollection
{
public:
    CSubstringsInCollection() = default;
    CSubstringsInCollection(const CSubstringsInCollection& other);

    void SaveSubclassToDictionary(QVariantMap& dictionary) const override;
    void LoadSubclassFromDictionary(const QVariantMap& dictionary) override;
    int CompareWithSame(const CBaseCollection& other) const override;
    std::unique_ptr<CBaseCollection> Clone() const override
    {
        return std::make_unique<CSubstringsInCollection>(*this);
    }
    CollectionType GetCollectionType() const override { return CollectionType::SubstringsIn; }
    void CollectionTestStart() override;
    CollectionAnswer CollectionGetNext() override;
    void CollectionTestAbort() override { mSubstrings.reset(); }
    QString GetDescription() const override;
    // Editor: the source's placeholder variable and its named clipboard are brought up to date.
    void UpdateToDefaultValues(bool forNewAction) override;
    XIcon GetXIcon() const override { return mSource.GetXIcon(); }
    void AddMatchStrings(StringSearchee& searchee) const override;

    ActionTextSource mSource;
    SubstringsInResultType mResultType = SubstringsInResultType::kString;
    SubstringsInSearchKind mSearchKind = SubstringsInSearchKind::kMatch;
    QString mSearch;

private:
    static const PlistFields<CSubstringsInCollection>& Fields();

    std::optional<SubstringsIn> mSubstrings;
};
