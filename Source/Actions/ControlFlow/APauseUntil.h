// Pause Until: waits until its conditions hold. The conditions are tested at most fifty times a
// second, and, to spare the processor, less often the longer the wait has lasted.
#pragma once

#include <memory>

#include "Actions/Framework/HBaseAction.h"
#include "Conditions/CConditionList.h"

class APauseUntil : public HBaseAction
{
public:
    APauseUntil() = default;
    APauseUntil(const APauseUntil& other);

    using HBaseAction::SaveToDictionary;
    void SaveToDictionary(QVariantMap& dictionary) const override;
    // Throws XException when the dictionary has no conditions.
    void InitializeFromDictionary(const QVariantMap& dictionary) override;
    std::unique_ptr<HBaseAction> Clone() const override;
    HActionType GetActionType() const override { return HActionType::PauseUntil; }
    QString InternalGetActionDescriptionString() const override;
    QStringList GetAddActionByNameExtraSearchString() const override;

    float DoAction() override;
    float DoAction(std::unique_ptr<HBaseExecutionInfo>& info) override;
    bool IsActionCompleted(std::unique_ptr<HBaseExecutionInfo>& info) override;
    void ActionAborted(std::unique_ptr<HBaseExecutionInfo>& info) override;

    void AddMatchStrings(StringSearchee& searchee) const override;

    CConditionList& GetConditions() { return mConditions; }
    bool GetReduceCPUUsage() const { return mReduceCPUUsage; }
    void SetReduceCPUUsage(bool reduce) { mReduceCPUUsage = reduce; }

    // When the next test may run after a test at `now`, `elapsed` seconds into the wait.
    static double NextTestTime(double now, double elapsed, bool decided, bool reduceCPUUsage);

private:
    bool mReduceCPUUsage = true;
    CConditionList mConditions;
    double mStartTime = 0;
    double mNextTestTime = 0;
};
