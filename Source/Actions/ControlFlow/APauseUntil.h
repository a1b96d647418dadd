// Pause Until: waits until its conditions hold. The conditions are tested at most fifty times a
// second, and, to spare the processor, less often the longer the wait has lasted.
#pragma once

#include <memory>

#include "Actions/Framework/HActionOf.h"
#include "Conditions/CConditionList.h"
#include "XCAF/XPlistFields.h"

class APauseUntil : public HActionOf<APauseUntil, HActionType::PauseUntil>
{
public:
    APauseUntil() { TakeFieldDefaults(); }

    QString InternalGetActionDescriptionString() const override;
    void UpdateToDefaultValues(bool forNewAction) override;
    QStringList GetAddActionByNameExtraSearchString() const override;

    float DoAction() override;
    float DoAction(std::unique_ptr<HBaseExecutionInfo>& info) override;
    bool IsActionCompleted(std::unique_ptr<HBaseExecutionInfo>& info) override;
    void ActionAborted(std::unique_ptr<HBaseExecutionInfo>& info) override;

    void AddMatchStrings(StringSearchee& searchee) const override;

    CConditionList& GetConditions() { return mConditions; }
    const CConditionList& GetConditions() const { return mConditions; }
    bool GetReduceCPUUsage() const { return mReduceCPUUsage; }
    void SetReduceCPUUsage(bool reduce) { mReduceCPUUsage = reduce; }

    // When the next test may run after a test at `now`, `elapsed` seconds into the wait.
    static double NextTestTime(double now, double elapsed, bool decided, bool reduceCPUUsage);

private:
    friend HActionOf;
    static const PlistFields<APauseUntil>& Fields();
    // The conditions are a whole sub-object, without which the action drops (XException).
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    void CopyOtherMembers(const APauseUntil& from) { mConditions = from.mConditions; }
    bool mReduceCPUUsage{};
    CConditionList mConditions;
    double mStartTime = 0;
    double mNextTestTime = 0;
};
