#include "Conditions/CConditionList.h"

#include "XCAF/XPlistFields.h"
#include "XCAF/XPropertyList.h"

namespace
{
constexpr const char* kMatchNames[] = {"Any", "All", "None", "NotAll"};
constexpr PlistEnum<CConditionList::Match> kMatches{kMatchNames, CConditionList::kAll};
const QString kConditionListKey = QStringLiteral("ConditionList");
const QString kConditionListMatchKey = QStringLiteral("ConditionListMatch");
} // namespace

void CConditionList::LoadFromPropertyList(const QVariant& value)
{
    mConditions.clear();
    mMatch = kAll;
    const std::optional<QVariantMap> dictionary = PlistDictionary(value);
    if (!dictionary)
        return;
    for (const QVariant& condition : PlistArray(dictionary->value(kConditionListKey)).value_or(QVariantList()))
        if (PlistIsDictionary(condition))
            mConditions.append(condition);
    mMatch = kMatches.Read(dictionary->value(kConditionListMatchKey));
}

QVariantMap CConditionList::CopyToPropertyList() const
{
    return QVariantMap{{kConditionListKey, mConditions},
                       {kConditionListMatchKey, kMatches.StoredName(mMatch)}};
}
