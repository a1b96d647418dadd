#include "Conditions/GenericCondition.h"

#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPlistFields.h"
#include "XCAF/XPropertyList.h"

const char* const kGenericConditionNames[kGenericConditionCount] = {
    "ReturnsSuccess",  "ReturnsError",       "ReturnsStatus", "IsOK",        "IsNotOK",       "HasText",
    "DoesNotHaveText", "HasImage",           "DoesNotHaveImage", "Exists",   "DoesNotExist",  "IsEmpty",
    "IsNotEmpty",      "Is",                 "IsNot",         "Contains",    "DoesNotContain", "StartsWith",
    "EndsWith",        "IsBefore",           "IsAfter",       "Matches",     "DoesNotMatch",  "LessThan",
    "LessThanOrEqual", "Equal",              "GreaterThanOrEqual", "GreaterThan", "NotEqual", "ConformsTo",
    "DoesNotConformTo", "Otherwise",
};

namespace
{
constexpr PlistEnum<GenericConditionType> kConditions{kGenericConditionNames, kGenericConditionContains};
} // namespace

void GenericCondition::SaveToDictionary(QVariantMap& dictionary, const QString& key) const
{
    QVAssert(mType >= 0 && mType < kGenericConditionCount);
    const int index = (mType >= 0 && mType < kGenericConditionCount) ? mType : kGenericConditionContains;
    dictionary.insert(key, QString::fromLatin1(kGenericConditionNames[index]));
}

void GenericCondition::LoadFromDictionary(const QVariantMap& dictionary, const QString& key,
                                          GenericConditionType defaultType)
{
    mType = kConditions.Find(dictionary.value(key)).value_or(defaultType);
}

QString GenericCondition::GetDescription(const QString& value, unsigned) const
{
    const int index = (mType >= 0 && mType < kGenericConditionCount) ? mType : kGenericConditionContains;
    const QString format =
        qvr::localized(QStringLiteral("GenericCondition") + QLatin1String(kGenericConditionNames[index]));
    return QVFormat(format.toUtf8().constData(), value);
}
