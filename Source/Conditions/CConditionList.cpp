#include "Conditions/CConditionList.h"

#include "XCAF/XPropertyList.h"

namespace
{
const char* const kMatchNames[] = {"Any", "All", "None", "NotAll"};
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
    if (const std::optional<QString> name = PlistString(dictionary->value(kConditionListMatchKey)))
        for (int i = 0; i < 4; ++i)
            if (*name == QLatin1String(kMatchNames[i]))
                mMatch = static_cast<Match>(i);
}

QVariantMap CConditionList::CopyToPropertyList() const
{
    return QVariantMap{{kConditionListKey, mConditions},
                       {kConditionListMatchKey, QString::fromLatin1(kMatchNames[mMatch])}};
}
