// Pause: waits for a calculated time in one of four units without blocking anything; the
// executor polls it. Recorded pauses of one unit merge into one.
#pragma once

#include <memory>

#include <QString>

#include "Actions/Framework/HActionOf.h"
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

class APause : public HActionOf<APause, HActionType::Pause>
{
public:
    APause() { TakeFieldDefaults(); }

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
    friend HActionOf;
    static const PlistFields<APause>& Fields();
    // Files of old versions stored a number of seconds, read only without a time.
    void LoadOtherKeys(const QVariantMap& dictionary);

    double mEndTime = 0;
    QString mTime;
    PauseUnitType mUnit{};
};
