// Pause: waits for a calculated time in one of four units without blocking anything; the
// executor polls it. Recorded pauses of one unit merge into one.
#pragma once

#include <memory>

#include <QString>

#include "Actions/Framework/HBaseAction.h"
#include "XCAF/XPlistFields.h"

enum PauseUnitType : int32_t
{
    kPauseUnitHundredths = 0,
    kPauseUnitSeconds = 1,
    kPauseUnitMinutes = 2,
    kPauseUnitHours = 3,
};
inline constexpr PlistEnumName<PauseUnitType> kPauseUnitTypeNames[] = {
    {kPauseUnitHundredths, "Hundredths"},
    {kPauseUnitSeconds, "Seconds"},
    {kPauseUnitMinutes, "Minutes"},
    {kPauseUnitHours, "Hours"},
};
inline constexpr PlistEnum<PauseUnitType> kPauseUnits{kPauseUnitTypeNames, kPauseUnitSeconds};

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
    QString InternalGetActionDescriptionString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;
    // A Pause of the same unit whose time and this one's are plain numbers: one Pause of the sum.
    std::unique_ptr<HBaseAction> Merge(const HBaseAction& next) const override;

    // Starts the wait: the time text is a calculation, in the action's unit.
    float DoAction() override;
    bool IsActionCompleted() override;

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
