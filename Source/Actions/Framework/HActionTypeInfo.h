// What the type table says about each action type beyond its name: the type it reports, the
// kind of a multi-type class, the title key, the icon, and the failure and time-out policy.
#pragma once

#include "MFramework/QVIconRegistry.h"

#include "Actions/Framework/HActionType.h"

enum class HCanFailPolicy : uint8_t
{
    No,
    Yes,
    // The action's own settings decide (HBaseAction::CanFailWithSettings).
    Settings,
};

enum class HTimeOutPolicy : uint8_t
{
    None,
    Fixed,
    // Only while the action's own settings ask to wait (HBaseAction::HasTimeOutWithSettings),
    // for a period they may choose (HBaseAction::DefaultTimeOutPeriodWithSettings).
    Settings,
};

struct HActionTypeInfo
{
    const char* name;
    const char* className;
    HActionType reports;
    int32_t kind;
    const char* titleKey;
    QVIconRegistry icon;
    QVIconRegistry badge; // kNone for none
    HCanFailPolicy canFail;
    bool stopsByDefault;
    HTimeOutPolicy timeOut;
    double defaultTimeOutPeriod;
};

// `type` must be valid (HActionTypeIsValid).
const HActionTypeInfo& GetHActionTypeInfo(HActionType type);
