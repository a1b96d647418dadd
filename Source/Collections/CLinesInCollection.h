// The lines of a text read from a text source, one item per line.
#pragma once

#include <optional>

#include "Actions/Sources/ActionTextSource.h"
#include "Collections/CBaseCollection.h"
#include "Utility/Text/LinesIn.h"
#include "XCAF/XPlistFields.h"

class CLinesInCollection : public CBaseCollection
{
public:
    CLinesInCollection() = default;
    CLinesInCollection(const CLinesInCollection& other);

    void SaveSubclassToDictionary(QVariantMap& dictionary) const override;
    void LoadSubclassFromDictionary(const QVariantMap& dictionary) override;
    int CompareWithSame(const CBaseCollection& other) const override;
    std::unique_ptr<CBaseCollection> Clone() const override
    {
        return std::make_unique<CLinesInCollection>(*this);
    }
    CollectionType GetCollectionType() const override { return CollectionType::LinesIn; }
    void CollectionTestStart() override;
    CollectionAnswer CollectionGetNext() override;
    void CollectionTestAbort() override { mLines.reset(); }
    QString GetDescription() const override;
    // Editor: the source's placeholder variable and its named clipboard are brought up to date.
    void UpdateToDefaultValues(bool forNewAction) override;
    XIcon GetXIcon() const override { return mSource.GetXIcon(); }
    void AddMatchStrings(StringSearchee& searchee) const override;

    ActionTextSource mSource;
    bool mIncludeBlankLines = false;

private:
    static const PlistFields<CLinesInCollection>& Fields();

    std::optional<LinesIn> mLines;
};

namespace CollectionSupport
{
// The plain text a text source holds now; nullopt (reported as missing contents) when it holds
// none.
std::optional<QString> ReadSourceText(const ActionTextSource& source);
} // namespace CollectionSupport
