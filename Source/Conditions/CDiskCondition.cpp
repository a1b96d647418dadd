#include "Conditions/CDiskCondition.h"

#include "Platform/MountedVolumes.h"
#include "Utility/Text/QVRegexExtension.h"
#include "Utility/Text/QVTitleMatching.h"

namespace
{
constexpr const char* kDiskConditionSelectionNames[] = {"Is", "Contains", "Matches"};
constexpr PlistEnum<CDiskCondition::Selection> kDiskConditionSelections{kDiskConditionSelectionNames, CDiskCondition::kIs};
constexpr const char* kExistenceNames[] = {"Exists", "DoesNotExist"};
constexpr PlistEnum<CDiskCondition::Existence> kExistences{kExistenceNames, CDiskCondition::kExists};
} // namespace

const PlistFields<CDiskCondition>& CDiskCondition::Fields()
{
    static const PlistFields<CDiskCondition> fields{
        PlistKey<&CDiskCondition::mSelection>(QStringLiteral("DiskConditionSelectionType"), kDiskConditionSelections,
                                              PlistWrite::Always),
        PlistKey<&CDiskCondition::mExistence>(QStringLiteral("DiskConditionType"), kExistences,
                                              PlistWrite::Always),
        PlistKey<&CDiskCondition::mTitle>(QStringLiteral("DiskTitle"), QString(), PlistWrite::Always),
    };
    return fields;
}

void CDiskCondition::SaveSubclassToDictionary(QVariantMap& dictionary) const
{
    Fields().Save(*this, dictionary);
}

void CDiskCondition::LoadSubclassFromDictionary(const QVariantMap& dictionary)
{
    Fields().Load(*this, dictionary);
}

int CDiskCondition::CompareWithSame(const CBaseCondition& base) const
{
    const auto& other = static_cast<const CDiskCondition&>(base);
    if (const int order = ConditionSupport::CompareValue(mSelection, other.mSelection))
        return order;
    if (const int order = ConditionSupport::CompareValue(mExistence, other.mExistence))
        return order;
    return ConditionSupport::CompareText(mTitle, other.mTitle);
}

bool CDiskCondition::ConditionTrue()
{
    const QString title =
        ConditionSupport::ExpandTokens(mTitle, mSelection != kMatches);
    bool found = false;
    // A volume's name and its localized name are the same here.
    for (const QString& name : Platform::MountedVolumes::Names())
    {
        switch (mSelection)
        {
        case kContains:
            found = qvr::containsStringIgnoringDotDotDot(name, title);
            break;
        case kMatches:
            found = qvr::isMatchedByRegex(name, title);
            break;
        case kIs:
        default:
            found = !title.isEmpty() && qvr::equalToStringAllowingOrAndIgnoringDotDotDot(name, title);
            break;
        }
        if (found)
            break;
    }
    return mExistence == kExists ? found : !found;
}

QString CDiskCondition::GetDescription() const
{
    static const char* const kSelectionKeys[] = {"cDiskSelection_Is", "cDiskSelection_Contains",
                                                 "cDiskSelection_Matches"};
    const int selection = (mSelection >= kIs && mSelection <= kMatches) ? mSelection : kIs;
    return ConditionSupport::LocalizedFormat(
        mExistence == kDoesNotExist ? "cDisk_LongDescription_DoesNotExist" : "cDisk_LongDescription_Exists",
        ConditionSupport::LocalizedText(kSelectionKeys[selection]), mTitle);
}
