// Conceal Macro Palettes: hides or shows every macro palette, for good or until the front
// application changes.
#pragma once

#include <memory>

#include "Actions/Framework/HActionOf.h"
#include "XCAF/XPlistFields.h"

enum ConcealActionType : int32_t
{
    kConcealActionConceal = 0,
    kConcealActionReveal = 1,
    kConcealActionToggle = 2,
    kConcealActionConcealUntilAppSwitch = 3,
    kConcealActionConcealUntilAppSwitchOrReveal = 4,
};
inline constexpr const char* kConcealActionTypeTypeNames[] = {
    "Conceal", "Reveal", "Toggle", "ConcealUntilAppSwitch", "ConcealUntilAppSwitchOrReveal"};
inline constexpr PlistEnum<ConcealActionType> kConcealActionTypes{kConcealActionTypeTypeNames,
                                                                  kConcealActionConceal};

class AConcealMacroPalettes : public HActionOf<AConcealMacroPalettes, HActionType::ConcealMacroPalettes>
{
public:
    explicit AConcealMacroPalettes(ConcealActionType action = kConcealActionConceal)
    {
        TakeFieldDefaults();
        mAction = action;
    }

    QString GetActionTitle() const override;

    float DoAction() override;

    ConcealActionType GetConcealAction() const { return mAction; }

private:
    friend HActionOf;
    static const PlistFields<AConcealMacroPalettes>& Fields();

    ConcealActionType mAction{};
};
