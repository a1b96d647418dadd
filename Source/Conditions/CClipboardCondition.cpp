#include "Conditions/CClipboardCondition.h"

#include "MFramework/XClipboardDataSet.h"

namespace
{
const QString kClipboardPrefix = QStringLiteral("ClipboardSource");
} // namespace

const PlistFields<CClipboardCondition>& CClipboardCondition::Fields()
{
    static const PlistFields<CClipboardCondition> fields{
        PlistKey<&CClipboardCondition::mOperator>(QStringLiteral("ClipboardConditionType"),
                                                  kGenericConditionTypes, PlistWrite::Always,
                                                  kGenericConditionContains),
        PlistKey<&CClipboardCondition::mValue>(QStringLiteral("ClipboardText"), QString(),
                                               PlistWrite::Always),
    };
    return fields;
}

void CClipboardCondition::SaveSubclassToDictionary(QVariantMap& dictionary) const
{
    mClipboard.SaveToDictionary(dictionary, kClipboardPrefix);
    Fields().Save(*this, dictionary);
}

void CClipboardCondition::LoadSubclassFromDictionary(const QVariantMap& dictionary)
{
    mClipboard.InitializeFromDictionary(dictionary, kClipboardPrefix);
    Fields().Load(*this, dictionary);
}

int CClipboardCondition::CompareWithSame(const CBaseCondition& base) const
{
    const auto& other = static_cast<const CClipboardCondition&>(base);
    if (const int order = ConditionSupport::CompareValue(mOperator, other.mOperator))
        return order;
    return GenericCondition(mOperator).RequiresValue() ? ConditionSupport::CompareText(mValue, other.mValue)
                                                       : 0;
}

bool CClipboardCondition::ConditionTrue()
{
    std::shared_ptr<XClipboardDataSet> set = mClipboard.GetClipboardDataSet();
    // An empty clipboard is nothing to test, not a reason to answer false to every question.
    if (set && set->IsEmpty())
        set.reset();
    return GenericCondition(mOperator).ConditionMatches(set, mValue, true, false);
}

QString CClipboardCondition::GetDescription() const
{
    return ConditionSupport::LocalizedFormat(
        "cClipboard_LongDescriptionFormat", mClipboard.GetDisplayName(),
        GenericCondition(mOperator).GetDescription(mValue, 0, GenericCondition::kAddText));
}

void CClipboardCondition::UpdateToDefaultValues(bool forNewAction)
{
    mClipboard.UpdateToDefaultValues(forNewAction);
}
