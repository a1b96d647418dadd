#include "Triggers/TTimeTrigger.h"

#include <unicode/datefmt.h>
#include <unicode/timezone.h>

#include "Platform/QVFormat.h"
#include "Triggers/TTriggerFactory.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Tokens/CachedLazyCleanLocale.h"
#include "Utility/Tokens/QVTimeDayOfWeek.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPlistFields.h"

namespace
{

constexpr double kSecondsFrom1970To2001 = 978307200;

QString ShortTimeInUTC(int64_t secondsOfDay)
{
    CachedLazyCleanLocale locale(false);
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, locale.Locale()));
    if (!format)
        return QString();
    format->adoptTimeZone(icu::TimeZone::getGMT()->clone());
    icu::UnicodeString text;
    format->format((double(secondsOfDay) + kSecondsFrom1970To2001) * 1000.0, text);
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length()).trimmed();
}

} // namespace

TTimeTrigger::TTimeTrigger() : TBaseTrigger(TTriggerFactory::GetTriggerFactory(kTriggerTypeTime)) {}

const PlistFields<TTimeTrigger>& TTimeTrigger::Fields()
{
    static const PlistFields<TTimeTrigger> fields{
        PlistKey<&TTimeTrigger::mHour>(QStringLiteral("TimeHour"), int8_t(8), PlistWrite::Always),
        PlistKey<&TTimeTrigger::mMinute>(QStringLiteral("TimeMinutes"), int8_t(30), PlistWrite::Always),
        PlistKey<&TTimeTrigger::mDayBits>(QStringLiteral("WhichDays"), kTimeDayOfWeekMaskAll,
                                          PlistWrite::Always)
            .ReadWith([](TTimeTrigger& trigger, const QVariant& stored)
                      { trigger.mDayBits = TriggerDayBitsFromPlist(stored, kTimeDayOfWeekMaskAll); }),
    };
    return fields;
}

std::unique_ptr<TBaseTrigger> TTimeTrigger::Clone() const
{
    return std::unique_ptr<TBaseTrigger>(new TTimeTrigger(*this));
}

void TTimeTrigger::SaveSubclassToDictionary(QVariantMap& dictionary) const
{
    Fields().Save(*this, dictionary);
}

void TTimeTrigger::LoadSubclassFromDictionary(const QVariantMap& dictionary)
{
    Fields().Load(*this, dictionary);
}

long TTimeTrigger::CompareWithSame(const TBaseTrigger& other) const
{
    const auto* that = dynamic_cast<const TTimeTrigger*>(&other);
    if (!that)
    {
        QVAssertFailed("pTrigger");
        return 0;
    }
    if (const int order = QVLocalizedStandardCompare(GetShortDescription(), that->GetShortDescription()))
        return order;
    if (mHour != that->mHour)
        return mHour < that->mHour ? -1 : 1;
    if (mMinute != that->mMinute)
        return mMinute < that->mMinute ? -1 : 1;
    if (mDayBits != that->mDayBits)
        return mDayBits < that->mDayBits ? -1 : 1;
    return 0;
}

QString TTimeTrigger::GetDescription() const
{
    return QVFormat(qvr::localized(QStringLiteral("tTimeTrigger_ExecuteAtDescFormat")),
                    GetMediumDescription(false), QVTimeDayOfWeek::GetDescription(mDayBits));
}

QString TTimeTrigger::GetMediumDescription(bool shortForm) const
{
    if (shortForm)
        return QVFormat(qvr::localized(QStringLiteral("tTimeTrigger_TimeFormat")), int(mHour), int(mMinute));
    return ShortTimeInUTC(int64_t(mHour) * 3600 + int64_t(mMinute) * 60);
}

TTriggerTime TTimeTrigger::TimeOfNextFireAtOrAfter(TTriggerTime currentTime, double actualCurrentTime) const
{
    CheckTriggerSearchTime(currentTime, actualCurrentTime);
    if ((mDayBits & kTimeDayOfWeekMaskAll) == 0)
    {
        QVLog("Time", "TTimeTrigger::TimeIntervalUntilNextFire no valid day bits set, never fire");
        return kTriggerTimeNever;
    }
    return TTimeTriggerTimesTimeOfNextFireFor(
        currentTime, DateCalculations::GetComponents(double(currentTime)), mDayBits, mHour, mMinute);
}
