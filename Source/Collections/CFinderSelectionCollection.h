// The items selected in the file manager. The selection is asked for off the main thread and
// arrives through a thread-data token; until it has, the collection answers "not yet". No file
// manager of this system offers its selection, so every request fails at once (saying so in
// the log) and the collection yields nothing.
#pragma once

#include <optional>

#include "Collections/CBaseCollection.h"
#include "Utility/Scheduling/ThreadDataHolder.h"

class CFinderSelectionCollection : public CBaseCollection
{
public:
    CFinderSelectionCollection() = default;
    // The copy starts idle: a request in flight belongs to the original.
    CFinderSelectionCollection(const CFinderSelectionCollection& other);
    ~CFinderSelectionCollection() override;

    std::unique_ptr<CBaseCollection> Clone() const override
    {
        return std::make_unique<CFinderSelectionCollection>(*this);
    }
    CollectionType GetCollectionType() const override { return CollectionType::FinderSelection; }
    void CollectionTestStart() override;
    CollectionAnswer CollectionGetNext() override;
    void CollectionTestAbort() override;
    QString GetDescription() const override;

private:
    ThreadDataHolder mHolder;
    std::optional<QStringList> mResults;
    qsizetype mPosition = 0;
};
