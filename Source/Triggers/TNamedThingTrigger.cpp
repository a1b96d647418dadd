#include "Triggers/TNamedThingTrigger.h"

#include "Platform/QVFormat.h"
#include "Triggers/TTriggerFactory.h"
#include "Triggers/TTriggerOrder.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVRegexExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

const char* const TNamedThingTrigger::kTargetTypeNames[4] = {"Any", "Named", "Containing", "Matching"};

namespace
{
const QString kTargetTypeKey = QStringLiteral("TargetType");
const QString kNameKey = QStringLiteral("Name");

// The descriptions take texts only.
int Placeholders(const QString& format)
{
    return int(format.count(QStringLiteral("%@")));
}
} // namespace

TNamedThingTrigger::TNamedThingTrigger(TriggerType type, const Keys& keys)
    : TBaseTrigger(TTriggerFactory::GetTriggerFactory(type)), mKeys(keys)
{
}

void TNamedThingTrigger::SaveSubclassToDictionary(QVariantMap& dictionary) const
{
    dictionary.insert(kTargetTypeKey, QString::fromLatin1(kTargetTypeNames[mTargetType]));
    if (mTargetType != kTargetAny)
        dictionary.insert(kNameKey, mName);
    dictionary.insert(QString::fromLatin1(mKeys.flag), mAppears);
}

void TNamedThingTrigger::LoadSubclassFromDictionary(const QVariantMap& dictionary)
{
    mTargetType = kTargetNamed;
    if (const std::optional<QString> stored = PlistString(dictionary.value(kTargetTypeKey)))
        for (int type = kTargetAny; type <= kTargetMatching; ++type)
            if (*stored == QLatin1String(kTargetTypeNames[type]))
                mTargetType = TargetType(type);
    mName = PlistString(dictionary.value(kNameKey)).value_or(QString());
    mAppears = PlistBool(dictionary.value(QString::fromLatin1(mKeys.flag))).value_or(true);
}

bool TNamedThingTrigger::CheckFire(const QString& name, bool appeared) const
{
    if (appeared != mAppears)
        return false;
    if (mTargetType == kTargetAny)
        return true;
    if (mName.isEmpty())
        return false;
    switch (mTargetType)
    {
    case kTargetNamed:
        return qvr::qvr_caseInsensitiveIsEqualToString(name, mName);
    case kTargetContaining:
        return qvr::qvr_caseInsensitiveContainsString(name, mName);
    case kTargetMatching:
        return qvr::isMatchedByRegex(name, mName);
    case kTargetAny:
        break;
    }
    return false;
}

long TNamedThingTrigger::CompareWithSame(const TBaseTrigger& base) const
{
    const auto& other = static_cast<const TNamedThingTrigger&>(base);
    if (const long order = TriggerOrder(mTargetType, other.mTargetType))
        return order;
    if (mTargetType != kTargetAny)
        if (const int order = QVLocalizedStandardCompare(mName, other.mName))
            return order;
    return TriggerOrder(mAppears, other.mAppears);
}

QString TNamedThingTrigger::GetTriggerTypeDescription() const
{
    return qvr::localized(QString::fromLatin1(mKeys.title));
}

QString TNamedThingTrigger::GetShortDescription() const
{
    return qvr::localized(QString::fromLatin1(mKeys.shortDesc));
}

QString TNamedThingTrigger::GetDescription() const
{
    const QString format = qvr::localized(QString::fromLatin1(mKeys.description) +
                                          QString::fromLatin1(kTargetTypeNames[mTargetType]));
    const QString flag = qvr::localized(QString::fromLatin1(mAppears ? mKeys.appears : mKeys.goes));
    if (mTargetType == kTargetAny)
    {
        if (Placeholders(format) != 1)
            QVAssertFailed("format has one placeholder");
        return QVFormat(format, flag);
    }
    if (Placeholders(format) != 2)
        QVAssertFailed("format has two placeholders");
    return QVFormat(format, mName, flag);
}
