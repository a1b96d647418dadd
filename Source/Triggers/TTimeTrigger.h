// The time-of-day trigger: fires its macro at an hour and minute of the local wall clock on
// chosen weekdays. Its manager keeps it in a fire-time queue.
#pragma once

#include <cstdint>

#include "Triggers/TBaseTrigger.h"
#include "Triggers/TTriggerTimes.h"

template <typename C> class PlistFields;

class TTimeTrigger : public TBaseTrigger
{
public:
    TTimeTrigger();

    void SaveSubclassToDictionary(QVariantMap& dictionary) const override;
    void LoadSubclassFromDictionary(const QVariantMap& dictionary) override;
    long CompareWithSame(const TBaseTrigger& other) const override;
    std::unique_ptr<TBaseTrigger> Clone() const override;
    TriggerType GetTriggerType() const override { return kTriggerTypeTime; }
    QString GetDescription() const override;
    QString GetShortDescription() const override { return GetMediumDescription(true); }

    // "8:30" with `shortForm`, else the time in the locale's short time style.
    QString GetMediumDescription(bool shortForm) const;

    // The next instant at or after `currentTime`; kTriggerTimeNever with no weekday.
    TTriggerTime TimeOfNextFireAtOrAfter(TTriggerTime currentTime, double actualCurrentTime) const;

    int8_t GetHour() const { return mHour; }
    int8_t GetMinute() const { return mMinute; }
    uint16_t GetDayBits() const { return mDayBits; }
    void SetTime(int8_t hour, int8_t minute)
    {
        mHour = hour;
        mMinute = minute;
    }
    void SetDayBits(uint16_t bits) { mDayBits = bits & kTimeDayOfWeekMaskAll; }

protected:
    TTimeTrigger(const TTimeTrigger& other) = default;

private:
    static const PlistFields<TTimeTrigger>& Fields();

    int8_t mHour = 8;
    int8_t mMinute = 30;
    uint16_t mDayBits = kTimeDayOfWeekMaskAll;
};
