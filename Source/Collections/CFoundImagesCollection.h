// The places where an image is found in an area of the screen. The search runs on other
// threads; until its matches are back on the main thread the collection answers "not yet". An
// abort (or the collection's end) abandons the search's token, so a late answer is dropped.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "Actions/Sources/ActionImageSource.h"
#include "Actions/Sources/HScreenArea.h"
#include "Actions/Sources/MatchImage.h"
#include "Collections/CBaseCollection.h"
#include "Utility/Scheduling/ThreadFinished.h"
#include "XCAF/XPlistFields.h"

class CFoundImagesCollection : public CBaseCollection
{
public:
    enum OrderType : int32_t
    {
        kBestFirst = 0,
        kTopToBottom,
        kLeftToRight,
        kBottomToTop,
        kRightToLeft,
    };

    CFoundImagesCollection() = default;
    // Takes the settings only; copying while a search is in flight is a programming error.
    CFoundImagesCollection(const CFoundImagesCollection& other);
    ~CFoundImagesCollection() override;

    void SaveSubclassToDictionary(QVariantMap& dictionary) const override;
    void LoadSubclassFromDictionary(const QVariantMap& dictionary) override;
    int CompareWithSame(const CBaseCollection& other) const override;
    std::unique_ptr<CBaseCollection> Clone() const override
    {
        return std::make_unique<CFoundImagesCollection>(*this);
    }
    CollectionType GetCollectionType() const override { return CollectionType::FoundImages; }
    void CollectionTestStart() override;
    CollectionAnswer CollectionGetNext() override;
    void CollectionTestAbort() override;
    QString GetDescription() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;

    static void SortMatchResults(std::vector<MatchImage::ResultEntry>& matches, OrderType order);
    // The completion of the search started under `token`: dropped unless that token is still
    // pending, else the matches are kept, sorted, and the token finished.
    void MatchCompleted(unsigned long long token, std::vector<MatchImage::ResultEntry> matches);
    // The token of the search in flight (0 when none was started).
    unsigned long long SearchToken() const { return mToken.Token(); }

    ActionImageSource mImageSource;
    uint32_t mFuzz = 15;
    bool mDisplayMatches = false;
    HScreenArea mScreenArea;
    OrderType mSortOrder = kBestFirst;

private:
    static const PlistFields<CFoundImagesCollection>& Fields();

    ThreadFinishedActionToken mToken;
    std::vector<MatchImage::ResultEntry> mMatches;
    size_t mPosition = 0;
};
