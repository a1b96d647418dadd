// The application trigger: fires its macro when an application launches, comes to the front,
// leaves the front or quits, or repeatedly while it is in front or while it runs. The
// application is a specific one or any application. The manager decides when; the trigger
// holds the settings and remembers, per macro and for the whole process, when a repeating
// trigger last ran the macro, so that reloading the macros does not restart the count.
//
// A repeat interval of 0 or less is kept as loaded but repeats every second; loading one logs
// a line saying so.
#pragma once

#include <cstdint>
#include <string>

#include "MFramework/ApplicationTarget.h"
#include "Triggers/TBaseTrigger.h"

enum ApplicationTriggerFireType : int32_t
{
    kApplicationTriggerFireLaunch = 0,
    kApplicationTriggerFireActivate = 1,
    kApplicationTriggerFireDeactivate = 2,
    kApplicationTriggerFireQuit = 3,
    kApplicationTriggerFireWhileActive = 4,
    kApplicationTriggerFireWhileRunning = 5,
};

class TApplicationTrigger : public TBaseTrigger
{
public:
    TApplicationTrigger();

    void SaveSubclassToDictionary(QVariantMap& dictionary) const override;
    // Throws XException for a specific target without its application's dictionary.
    void LoadSubclassFromDictionary(const QVariantMap& dictionary) override;
    double GetRepeatFireDelay() const override { return EffectiveRepeatInterval(); }
    double GetRepeatInterval() const override { return EffectiveRepeatInterval(); }
    // Repeating types note the time of every run under ActionTimeKey first.
    void DoActionList(const QString& value) override;
    long CompareWithSame(const TBaseTrigger& other) const override;
    std::unique_ptr<TBaseTrigger> Clone() const override;
    TriggerType GetTriggerType() const override { return kTriggerTypeApplication; }
    QString GetTriggerTypeDescription() const override;
    QString GetDescription() const override;
    QString GetShortDescription() const override;
    XIcon GetXIcon() const override;

    virtual XApplicationIdentifier GetTargetApplication() const { return mTarget.GetTargetApplication(); }
    // The owning macro's UID; empty without a macro.
    std::string ActionTimeKey() const;
    // The event time of the last run recorded under ActionTimeKey, or -1.
    double LastRepeatActionTime() const;

    const ApplicationTarget& GetTarget() const { return mTarget; }
    void SetTarget(const ApplicationTarget& target) { mTarget = target; }
    // A new trigger names the file manager, a running application the user can see at once.
    void UpdateForNew() override;
    ApplicationTriggerFireType GetFireType() const { return mFireType; }
    void SetFireType(ApplicationTriggerFireType fireType) { mFireType = fireType; }
    int32_t GetRepeatTime() const { return mRepeatTime; }
    void SetRepeatTime(int32_t seconds) { mRepeatTime = seconds; }
    bool IsRepeating() const
    {
        return mFireType == kApplicationTriggerFireWhileActive ||
               mFireType == kApplicationTriggerFireWhileRunning;
    }
    // The repeat interval in use: the stored one, or 1 second for 0 or less.
    double EffectiveRepeatInterval() const { return mRepeatTime > 0 ? double(mRepeatTime) : 1.0; }

    // Forgets every recorded run (tests).
    static void ForgetLastExecutionTimesForTesting();

protected:
    TApplicationTrigger(const TApplicationTrigger& other) = default;

private:
    ApplicationTarget mTarget;
    ApplicationTriggerFireType mFireType = kApplicationTriggerFireActivate;
    int32_t mRepeatTime = 60;
};
