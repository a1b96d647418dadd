// Stand-in: the Pause action as the engine and the other subsystems use it (a time text, a
// unit, waiting without blocking). Its description, the merging of recorded pauses and its
// editor come with the control-flow actions.
#pragma once

#include <memory>

#include <QString>

#include "Actions/HBaseAction.h"
#include "XCAF/XPlistFields.h"

enum PauseUnitType : int32_t
{
    kPauseUnitHundredths = 0,
    kPauseUnitSeconds = 1,
    kPauseUnitMinutes = 2,
    kPauseUnitHours = 3,
};
inline constexpr PlistEnumName<PauseUnitType> kPauseUnitNames[] = {
    {kPauseUnitHundredths, "Hundredths"},
    {kPauseUnitSeconds, "Seconds"},
    {kPauseUnitMinutes, "Minutes"},
    {kPauseUnitHours, "Hours"},
};
inline constexpr PlistEnum<PauseUnitType> kPauseUnits{kPauseUnitNames, kPauseUnitSeconds};

class APause : public HBaseAction
{
public:
    APause();
    APause(const APause& other);

    using HBaseAction::SaveToDictionary;
    void SaveToDictionary(QVariantMap& dictionary) const override;
    void InitializeFromDictionary(const QVariantMap& dictionary) override;
    std::unique_ptr<HBaseAction> Clone() const override;
    HActionType GetActionType() const override { return HActionType::Pause; }
    QStringList GetAddActionByNameExtraSearchString() const override;

    // Starts the wait: the time text is a calculation, in the action's unit.
    float DoAction() override;
    bool IsActionCompleted() override;

    bool HasTimeOut() const override { return true; }
    double DefaultTimeOutPeriod() const override { return 356400; }
    bool ActionCanFail() const override { return true; }
    bool DefaultStopOnFailure() const override { return false; }

    QString GetPauseTime() const { return mTime; }
    void SetPauseTime(const QString& time) { mTime = time; }
    PauseUnitType GetPauseUnit() const { return mUnit; }
    void SetPauseUnit(PauseUnitType unit) { mUnit = unit; }

private:
    static const PlistFields<APause>& Fields();

    double mEndTime = 0;
    QString mTime = QStringLiteral("1.5");
    PauseUnitType mUnit = kPauseUnitSeconds;
};
