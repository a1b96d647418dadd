// The periodic trigger: fires its macro every so many seconds within a daily window of the local
// wall clock, on chosen weekdays. The slots form a grid anchored at the window's start; its
// manager keeps it in a fire-time queue like the time-of-day trigger's.
#pragma once

#include <algorithm>

#include <cstdint>

#include "Triggers/TBaseTrigger.h"
#include "Triggers/TTriggerTimes.h"

template <typename C> class PlistFields;

class TPeriodicTrigger : public TBaseTrigger
{
public:
    TPeriodicTrigger();

    void SaveSubclassToDictionary(QVariantMap& dictionary) const override;
    void LoadSubclassFromDictionary(const QVariantMap& dictionary) override;
    long CompareWithSame(const TBaseTrigger& other) const override;
    std::unique_ptr<TBaseTrigger> Clone() const override;
    TriggerType GetTriggerType() const override { return kTriggerTypePeriodic; }
    QString GetDescription() const override;
    QString GetShortDescription() const override;

    // The next slot of a window at or after `currentTime`: within the window that starts on the
    // day of `currentTime`, else the start of the next window. Slots more than one interval
    // behind the clock are skipped; the finish time itself is a slot when the grid reaches it.
    TTriggerTime TimeOfNextFireAtOrAfter(TTriggerTime currentTime, double actualCurrentTime) const;

    uint16_t GetDayBits() const { return mDayBits; }
    int32_t GetRepeatTime() const { return mRepeatTime; }
    int8_t GetStartHour() const { return mStartHour; }
    int8_t GetStartMinute() const { return mStartMinute; }
    int8_t GetFinishHour() const { return mFinishHour; }
    int8_t GetFinishMinute() const { return mFinishMinute; }
    void SetWindow(int8_t startHour, int8_t startMinute, int8_t finishHour, int8_t finishMinute)
    {
        mStartHour = startHour;
        mStartMinute = startMinute;
        mFinishHour = finishHour;
        mFinishMinute = finishMinute;
    }
    // As the editor rounded it, 0 included (the clock then repeats every minute).
    void SetRepeatTime(int32_t seconds) { mRepeatTime = std::max(seconds, 0); }
    void SetDayBits(uint16_t bits) { mDayBits = bits & kTimeDayOfWeekMaskAll; }

protected:
    TPeriodicTrigger(const TPeriodicTrigger& other) = default;

private:
    static const PlistFields<TPeriodicTrigger>& Fields();

    int8_t mStartHour = 8;
    int8_t mStartMinute = 30;
    int8_t mFinishHour = 17;
    int8_t mFinishMinute = 30;
    int32_t mRepeatTime = 60;
    uint16_t mDayBits = kTimeDayOfWeekMaskAll;
};
