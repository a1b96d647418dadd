// The idle trigger: fires its macro once the user has left keyboard, mouse and every other
// input alone for a number of whole minutes, either once when that is reached or, with
// and-after, again at every further whole minute. Its manager polls the idle time and asks
// each trigger whether a step of the idle minutes fires it.
#pragma once

#include <cstdint>

#include "Triggers/TBaseTrigger.h"

class TIdleTrigger : public TBaseTrigger
{
public:
    TIdleTrigger();

    void SaveSubclassToDictionary(QVariantMap& dictionary) const override;
    // Throws XException naming the "Idle" key when it is missing, not a number or outside
    // 0 to 4294967295.
    void LoadSubclassFromDictionary(const QVariantMap& dictionary) override;
    long CompareWithSame(const TBaseTrigger& other) const override;
    std::unique_ptr<TBaseTrigger> Clone() const override;
    TriggerType GetTriggerType() const override { return kTriggerTypeIdle; }
    QString GetTriggerTypeDescription() const override;
    QString GetDescription() const override;
    QString GetShortDescription() const override;

    // Whether the step of the idle minutes from `previousIdle` to `thisIdle` fires the trigger:
    // a plain trigger when the step crosses its threshold, an and-after one at every step at or
    // above it.
    bool CheckFire(uint32_t previousIdle, uint32_t thisIdle) const;

    uint32_t GetIdle() const { return mIdle; }
    bool GetAndAfter() const { return mAndAfter; }
    void SetIdle(uint32_t minutes) { mIdle = minutes; }
    void SetAndAfter(bool andAfter) { mAndAfter = andAfter; }

protected:
    TIdleTrigger(const TIdleTrigger& other) = default;

private:
    uint32_t mIdle = 10;
    bool mAndAfter = false;
};
