#include "Triggers/TPeriodicTrigger.h"

#include "Platform/QVFormat.h"
#include "Triggers/TTriggerFactory.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVDisplayText.h"
#include "Utility/Tokens/QVTimeDayOfWeek.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPlistFields.h"

TPeriodicTrigger::TPeriodicTrigger() : TBaseTrigger(TTriggerFactory::GetTriggerFactory(kTriggerTypePeriodic))
{
}

const PlistFields<TPeriodicTrigger>& TPeriodicTrigger::Fields()
{
    using T = TPeriodicTrigger;
    static const PlistFields<T> fields{
        PlistKey<&T::mStartHour>(QStringLiteral("TimeHour"), int8_t(8), PlistWrite::Always),
        PlistKey<&T::mStartMinute>(QStringLiteral("TimeMinutes"), int8_t(30), PlistWrite::Always),
        PlistKey<&T::mFinishHour>(QStringLiteral("TimeFinishHour"), int8_t(17), PlistWrite::Always),
        PlistKey<&T::mFinishMinute>(QStringLiteral("TimeFinishMinutes"), int8_t(30), PlistWrite::Always),
        PlistKey<&T::mRepeatTime>(QStringLiteral("RepeatTime"), int32_t(60), PlistWrite::Always),
        PlistKey<&T::mDayBits>(QStringLiteral("WhichDays"), kTimeDayOfWeekMaskAll, PlistWrite::Always)
            .ReadWith([](T& trigger, const QVariant& stored)
                      { trigger.mDayBits = TriggerDayBitsFromPlist(stored, kTimeDayOfWeekMaskAll); }),
    };
    return fields;
}

std::unique_ptr<TBaseTrigger> TPeriodicTrigger::Clone() const
{
    return std::unique_ptr<TBaseTrigger>(new TPeriodicTrigger(*this));
}

void TPeriodicTrigger::SaveSubclassToDictionary(QVariantMap& dictionary) const
{
    Fields().Save(*this, dictionary);
}

void TPeriodicTrigger::LoadSubclassFromDictionary(const QVariantMap& dictionary)
{
    Fields().Load(*this, dictionary);
    if (mRepeatTime <= 0)
    {
        QVAssertFailed("mRepeatTime > 0");
        mRepeatTime = 60;
    }
}

long TPeriodicTrigger::CompareWithSame(const TBaseTrigger& other) const
{
    const auto* that = dynamic_cast<const TPeriodicTrigger*>(&other);
    if (!that)
    {
        QVAssertFailed("pTrigger");
        return 0;
    }
    if (const int order = QVLocalizedStandardCompare(GetShortDescription(), that->GetShortDescription()))
        return order;
    const auto compare = [](auto a, auto b) { return a == b ? 0L : (a < b ? -1L : 1L); };
    for (long order : {compare(mStartHour, that->mStartHour), compare(mStartMinute, that->mStartMinute),
                       compare(mFinishHour, that->mFinishHour), compare(mFinishMinute, that->mFinishMinute),
                       compare(mRepeatTime, that->mRepeatTime), compare(mDayBits, that->mDayBits)})
        if (order)
            return order;
    return 0;
}

QString TPeriodicTrigger::GetDescription() const
{
    const QString window = QVFormat(qvr::localized(QStringLiteral("tPeriodicTrigger_TimeBetweenFormat")),
                                    int(mStartHour), int(mStartMinute), int(mFinishHour), int(mFinishMinute));
    return QVFormat(qvr::localized(QStringLiteral("tPeriodicTrigger_DescFormat")), GetShortDescription(),
                    window, QVTimeDayOfWeek::GetDescription(mDayBits));
}

QString TPeriodicTrigger::GetShortDescription() const
{
    return qvr::stringWithTimeInSeconds((unsigned long)std::max(mRepeatTime, 0));
}

TTriggerTime TPeriodicTrigger::TimeOfNextFireAtOrAfter(TTriggerTime currentTime,
                                                       double actualCurrentTime) const
{
    CheckTriggerSearchTime(currentTime, actualCurrentTime);
    const DateCalculations::Components components = DateCalculations::GetComponents(double(currentTime));
    QVLog("Periodic",
          "TPeriodicTrigger::TimeIntervalUntilNextFire ttExecuteAtWhileLoggedIn currentTime %lld %@",
          (long long)currentTime, DateCalculations::DebugDisplayDate(components));
    if ((mDayBits & kTimeDayOfWeekMaskAll) == 0)
        return kTriggerTimeNever;

    if (!((mDayBits >> (components.weekdayFromMonday - 1)) & 1))
        QVLog("Periodic", "not today");
    else
    {
        DateCalculations::Components at = components;
        at.hour = mStartHour;
        at.minute = mStartMinute;
        at.second = 0;
        const TTriggerTime start = TriggerTimeFromAbsolute(DateCalculations::GetAbsoluteTime(at));
        at.hour = mFinishHour;
        at.minute = mFinishMinute;
        const double finishMoment = DateCalculations::GetAbsoluteTime(at);
        TTriggerTime finish = TriggerTimeFromAbsolute(finishMoment);
        if (finish <= start)
        {
            // The window ends on the next day; equal times make it 24 hours long.
            DateCalculations::Components oneDay;
            oneDay.day = 1;
            finish = TriggerTimeFromAbsolute(DateCalculations::AddComponents(finishMoment, oneDay));
            QVLog("Periodic",
                  "TPeriodicTrigger::TimeIntervalUntilNextFire a day is %lld seconds (%lld -> %lld)",
                  (long long)(finish - TriggerTimeFromAbsolute(finishMoment)),
                  (long long)TriggerTimeFromAbsolute(finishMoment), (long long)finish);
        }
        QVLog("Periodic",
              "TPeriodicTrigger::TimeIntervalUntilNextFire startTime %lld currentTime %lld finishTime %lld",
              (long long)start, (long long)currentTime, (long long)finish);
        if (currentTime >= start)
        {
            const int64_t repeat = mRepeatTime > 0 ? mRepeatTime : 60;
            TTriggerTime slot = currentTime + repeat - 1 - ((currentTime - start + repeat - 1) % repeat);
            if (!(double(slot + repeat * 20) > actualCurrentTime))
                QVAssertFailed("fireTime + mRepeatTime*20 > actualCurrentTime");
            // Slots more than one interval behind the clock are skipped: at most one past slot.
            while (actualCurrentTime > double(slot + repeat))
                slot += repeat;
            QVLog("Periodic", "try next time %lld", (long long)slot);
            if (slot <= finish)
            {
                QVLog("Periodic", "fireTime %lld %@", (long long)slot,
                      DateCalculations::DebugDisplayDate(double(slot)));
                return slot;
            }
            QVLog("Periodic", "Nope");
        }
    }
    const TTriggerTime next =
        TTimeTriggerTimesTimeOfNextFireFor(currentTime, components, mDayBits, mStartHour, mStartMinute);
    QVLog("Periodic", "use next start time, which will be start of next valid day %lld", (long long)next);
    return next;
}
