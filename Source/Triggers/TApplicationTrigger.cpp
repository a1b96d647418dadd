#include "Triggers/TApplicationTrigger.h"

#include <iterator>
#include <unordered_map>

#include "Platform/Clock.h"
#include "Platform/QVFormat.h"
#include "Triggers/TTriggerFactory.h"
#include "Triggers/TTriggerOwner.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVDisplayText.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{

const QString kTargetKey = QStringLiteral("Target");
const QString kApplicationKey = QStringLiteral("Application");
const QString kFireType2Key = QStringLiteral("FireType2");
const QString kRepeatTimeKey = QStringLiteral("RepeatTime");
const QString kLegacyFireTypeKey = QStringLiteral("FireType");
const QString kLegacyRepeatKey = QStringLiteral("TriggerRepeat");

struct FireTypeRow
{
    const char* name;
    const char* formatKey;
};

// By fire type; the names are stored, the keys describe.
constexpr FireTypeRow kApplicationTriggerFireNames[] = {
    {"Launch", "tApplicationTriggerLaunchesFormat"},
    {"Activate", "tApplicationTriggerActivatesFormat"},
    {"Deactivate", "tApplicationTriggerDeactivatesFormat"},
    {"Quit", "tApplicationTriggerQuitsFormat"},
    {"WhileActive", "tApplicationTriggerWhilteActiveFormat"},
    {"WhileRunning", "tApplicationTriggerWhileRunningFormat"},
};

std::optional<ApplicationTriggerFireType> FireTypeNamed(const QVariant& stored)
{
    const std::optional<QString> name = PlistString(stored);
    if (!name)
        return std::nullopt;
    for (int i = 0; i < int(std::size(kApplicationTriggerFireNames)); ++i)
        if (*name == QLatin1String(kApplicationTriggerFireNames[i].name))
            return ApplicationTriggerFireType(i);
    return std::nullopt;
}

const FireTypeRow& RowOf(ApplicationTriggerFireType fireType)
{
    const int index = fireType >= 0 && fireType < int(std::size(kApplicationTriggerFireNames))
                          ? int(fireType)
                          : int(kApplicationTriggerFireActivate);
    return kApplicationTriggerFireNames[index];
}

// Any number as a signed 32-bit value; a real loses its fraction.
std::optional<int32_t> RepeatSeconds(const QVariant& stored)
{
    if (const std::optional<qint64> integer = PlistIntegerIn(stored, INT32_MIN, INT32_MAX))
        return int32_t(*integer);
    if (PlistIsReal(stored))
    {
        const double real = *PlistReal(stored);
        if (real > double(INT32_MIN) - 1 && real < double(INT32_MAX) + 1)
            return int32_t(real);
    }
    return std::nullopt;
}

// Macro UID → event time of the macro's last run by a repeating application trigger. Lives for
// the process, across reloads, which replace the triggers but not their macros' UIDs.
std::unordered_map<std::string, double>& LastExecutionTimes()
{
    static std::unordered_map<std::string, double> gLastExecutionTime;
    return gLastExecutionTime;
}

} // namespace

TApplicationTrigger::TApplicationTrigger()
    : TBaseTrigger(TTriggerFactory::GetTriggerFactory(kTriggerTypeApplication))
{
}

std::unique_ptr<TBaseTrigger> TApplicationTrigger::Clone() const
{
    return std::unique_ptr<TBaseTrigger>(new TApplicationTrigger(*this));
}

void TApplicationTrigger::SaveSubclassToDictionary(QVariantMap& dictionary) const
{
    mTarget.SaveToDictionary(dictionary, kTargetKey, kApplicationKey);
    dictionary.insert(kFireType2Key, QString::fromLatin1(RowOf(mFireType).name));
    dictionary.insert(kRepeatTimeKey, qint64(mRepeatTime));
}

void TApplicationTrigger::LoadSubclassFromDictionary(const QVariantMap& dictionary)
{
    mTarget.InitializeFromDictionary(dictionary, kTargetKey, kApplicationKey);
    if (const std::optional<ApplicationTriggerFireType> fireType =
            FireTypeNamed(dictionary.value(kFireType2Key)))
        mFireType = *fireType;
    else
    {
        // Older files kept the repetition apart from the event it repeats on.
        mFireType =
            FireTypeNamed(dictionary.value(kLegacyFireTypeKey)).value_or(kApplicationTriggerFireActivate);
        if (PlistBool(dictionary.value(kLegacyRepeatKey)).value_or(false))
        {
            if (mFireType == kApplicationTriggerFireActivate)
                mFireType = kApplicationTriggerFireWhileActive;
            else if (mFireType == kApplicationTriggerFireLaunch)
                mFireType = kApplicationTriggerFireWhileRunning;
        }
    }
    mRepeatTime = RepeatSeconds(dictionary.value(kRepeatTimeKey)).value_or(60);
    if (IsRepeating() && mRepeatTime <= 0)
        QVLog("always", "Application trigger repeat time of %d seconds repeats every second instead",
              int(mRepeatTime));
}

void TApplicationTrigger::DoActionList(const QString& value)
{
    if (IsRepeating())
        LastExecutionTimes()[ActionTimeKey()] = Platform::Clock::Get().EventTime();
    TBaseTrigger::DoActionList(value);
}

std::string TApplicationTrigger::ActionTimeKey() const
{
    const TTriggerOwner* macro = GetMacro();
    return macro ? macro->GetUID().toStdString() : std::string();
}

double TApplicationTrigger::LastRepeatActionTime() const
{
    const auto& times = LastExecutionTimes();
    const auto found = times.find(ActionTimeKey());
    return found == times.end() ? -1 : found->second;
}

void TApplicationTrigger::ForgetLastExecutionTimesForTesting()
{
    LastExecutionTimes().clear();
}

long TApplicationTrigger::CompareWithSame(const TBaseTrigger& other) const
{
    const auto* that = dynamic_cast<const TApplicationTrigger*>(&other);
    if (!that)
    {
        QVAssertFailed("pTrigger");
        return 0;
    }
    if (const int order = mTarget.StrictCompareWithSame(that->mTarget))
        return order < 0 ? -1 : 1;
    if (mFireType != that->mFireType)
        return mFireType < that->mFireType ? -1 : 1;
    if (IsRepeating() && mRepeatTime != that->mRepeatTime)
        return mRepeatTime < that->mRepeatTime ? -1 : 1;
    return 0;
}

QString TApplicationTrigger::GetTriggerTypeDescription() const
{
    return qvr::localized(QStringLiteral("tApplicationTriggerTitle"));
}

QString TApplicationTrigger::GetDescription() const
{
    const bool specific = mTarget.GetKind() == kApplicationTargetSpecific;
    if (specific && !mTarget.GetTargetApplication().HasValue())
        return GetTriggerTypeDescription();
    const QString key = QString::fromLatin1(RowOf(mFireType).formatKey);
    const QString repeat =
        IsRepeating() ? QVFormat(qvr::localized(QStringLiteral("tApplicationTriggerDescFormatRepeat")),
                                 qvr::stringWithTimeInSeconds((unsigned long)EffectiveRepeatInterval()))
                      : QString();
    if (specific)
        return QVFormat(qvr::localized(key), mTarget.GetDisplayName(), repeat);
    return QVFormat(qvr::localized(QStringLiteral("tCurrent") + key.mid(1)), repeat);
}

QString TApplicationTrigger::GetShortDescription() const
{
    return mTarget.GetDisplayName();
}

XIcon TApplicationTrigger::GetXIcon() const
{
    return mTarget.GetXIcon();
}

void TApplicationTrigger::UpdateForNew()
{
    mTarget.SetKind(kApplicationTargetSpecific);
    mTarget.SetTargetApplication(XApplicationIdentifier::FinderDefaultApplication());
}
