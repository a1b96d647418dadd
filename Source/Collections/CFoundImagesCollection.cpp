#include "Collections/CFoundImagesCollection.h"

#include <algorithm>
#include <cmath>

#include "Defines/QVVariables.h"
#include "Defines/VariableInstanceInformation.h"
#include "Utility/Text/StringSearchee.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
constexpr const char* kOrderNames[] = {"BestFirst", "TopToBottom", "LeftToRight", "BottomToTop",
                                       "RightToLeft"};
constexpr PlistEnum<CFoundImagesCollection::OrderType> kOrders{kOrderNames,
                                                               CFoundImagesCollection::kBestFirst};

const QString kScreenAreaKey = QStringLiteral("ScreenArea");
constexpr uint32_t kDefaultFuzz = 15;

int64_t Whole(double value)
{
    return int64_t(std::trunc(value));
}
} // namespace

const PlistFields<CFoundImagesCollection>& CFoundImagesCollection::Fields()
{
    static const PlistFields<CFoundImagesCollection> fields{
        PlistKey<&CFoundImagesCollection::mFuzz>(QStringLiteral("Fuzz"), kDefaultFuzz, PlistWrite::Always)
            .ReadWith(
                [](CFoundImagesCollection& collection, const QVariant& value) {
                    collection.mFuzz = uint32_t(PlistIntegerIn(value, 0, UINT32_MAX).value_or(kDefaultFuzz));
                }),
        PlistKey<&CFoundImagesCollection::mDisplayMatches>(QStringLiteral("DisplayMatches"), false,
                                                           PlistWrite::Always),
        PlistKey<&CFoundImagesCollection::mSortOrder>(QStringLiteral("SortOrder"), kOrders,
                                                      PlistWrite::Always),
    };
    return fields;
}

CFoundImagesCollection::CFoundImagesCollection(const CFoundImagesCollection& other)
    : CBaseCollection(other), mImageSource(other.mImageSource), mFuzz(other.mFuzz),
      mDisplayMatches(other.mDisplayMatches), mScreenArea(other.mScreenArea), mSortOrder(other.mSortOrder)
{
    QVAssertText(other.mToken.IsFinished(), "other.mToken == ThreadFinished::kNull");
}

CFoundImagesCollection::~CFoundImagesCollection()
{
    mToken.AbandonToken();
}

void CFoundImagesCollection::SaveSubclassToDictionary(QVariantMap& dictionary) const
{
    mImageSource.SaveToDictionary(dictionary);
    Fields().Save(*this, dictionary);
    dictionary.insert(kScreenAreaKey, mScreenArea.CopyToPropertyList());
}

void CFoundImagesCollection::LoadSubclassFromDictionary(const QVariantMap& dictionary)
{
    mImageSource.InitializeFromDictionary(dictionary);
    Fields().Load(*this, dictionary);
    mScreenArea = HScreenArea();
    // A missing area is the whole screen; one that is not a dictionary makes the area's reader
    // throw, which refuses the whole collection.
    if (const auto area = dictionary.constFind(kScreenAreaKey); area != dictionary.constEnd())
        mScreenArea.LoadFromPropertyList(*area);
}

int CFoundImagesCollection::CompareWithSame(const CBaseCollection& base) const
{
    const auto& other = static_cast<const CFoundImagesCollection&>(base);
    if (const int order = CollectionSupport::CompareValue(mFuzz, other.mFuzz))
        return order;
    if (const int order = CollectionSupport::CompareValue(mDisplayMatches, other.mDisplayMatches))
        return order;
    return mImageSource.CompareWithSame(other.mImageSource);
}

void CFoundImagesCollection::SortMatchResults(std::vector<MatchImage::ResultEntry>& matches, OrderType order)
{
    using Entry = MatchImage::ResultEntry;
    auto by = [&](auto less) { std::sort(matches.begin(), matches.end(), less); };
    switch (order)
    {
    case kBestFirst:
        by([](const Entry& a, const Entry& b) { return a.fuzz < b.fuzz; });
        break;
    case kTopToBottom:
        by([](const Entry& a, const Entry& b)
           { return std::pair(Whole(a.y), Whole(a.x)) < std::pair(Whole(b.y), Whole(b.x)); });
        break;
    case kLeftToRight:
        by([](const Entry& a, const Entry& b)
           { return std::pair(Whole(a.x), Whole(a.y)) < std::pair(Whole(b.x), Whole(b.y)); });
        break;
    case kBottomToTop:
        by([](const Entry& a, const Entry& b)
           { return std::pair(Whole(a.y), Whole(a.x)) > std::pair(Whole(b.y), Whole(b.x)); });
        break;
    case kRightToLeft:
        by([](const Entry& a, const Entry& b)
           { return std::pair(Whole(a.x), Whole(a.y)) > std::pair(Whole(b.x), Whole(b.y)); });
        break;
    }
}

void CFoundImagesCollection::MatchCompleted(unsigned long long token,
                                            std::vector<MatchImage::ResultEntry> matches)
{
    if (ThreadFinished::IsFinished(token))
        return;
    // Showing the matches belongs to the engine's windows, which this system does not have yet;
    // the matches are only handed out.
    SortMatchResults(matches, mSortOrder);
    mMatches = std::move(matches);
    mPosition = 0;
    ThreadFinished::Finished(token);
}

void CFoundImagesCollection::CollectionTestStart()
{
    mToken.AbandonToken();
    mToken = ThreadFinishedActionToken();
    mMatches.clear();
    mPosition = 0;
    const std::optional<QVImage> image = mImageSource.GetSourceResult(true, true);
    if (!image)
    {
        QVLog("always", "Found Images collection has no image to look for");
        return;
    }
    const unsigned long long token = mToken.Start();
    // The collection outlives the token: an abort or the destructor abandons it first, so a
    // completion that finds it no longer pending never touches the collection.
    auto completion = [this, token](const std::optional<QString>&, bool, bool,
                                    const std::vector<MatchImage::ResultEntry>& results, const QString&)
    {
        if (mDisplayMatches && !ThreadFinished::IsFinished(token))
            MatchImage::ShowMatches(results, false, false);
        MatchCompleted(token, results);
    };
    MatchImage::MatchDisplay(token, mScreenArea, *image, long(mFuzz), true, std::move(completion));
}

CollectionAnswer CFoundImagesCollection::CollectionGetNext()
{
    if (!mToken.IsFinished())
        return CollectionAnswer::NotYet();
    if (mPosition >= mMatches.size())
        return CollectionAnswer::Nothing();
    const MatchImage::ResultEntry& match = mMatches[mPosition++];
    const QString text = match.AnswerString();
    // The found-image token reads the match now being handed out; outside a run nobody can.
    if (const VariableInstanceInformation scope = VariableInstanceInformation::FromCurrent();
        scope.HasExecutionGroup())
        QVVariables::SetExecutionGroupSpecialValue(scope, kQVVariablesLastFoundImage, text);
    return CollectionAnswer::Item(text);
}

void CFoundImagesCollection::CollectionTestAbort()
{
    mToken.AbandonToken();
    mMatches.clear();
    mPosition = 0;
}

QString CFoundImagesCollection::GetDescription() const
{
    return CollectionSupport::LocalizedText("clFoundImages_LongDescription");
}

void CFoundImagesCollection::AddMatchStrings(StringSearchee& searchee) const
{
    CBaseCollection::AddMatchStrings(searchee);
    mScreenArea.AddMatchStrings(searchee);
}
