// Switch to Last Application: brings forward the application that was in front before the
// current one, and completes once it is active.
#pragma once

#include <optional>

#include "Actions/Framework/HActionOf.h"
#include "XCAF/QVRRunningApplication.h"
#include "XCAF/XPlistFields.h"

class ALastApplication : public HActionOf<ALastApplication, HActionType::SwitchToLastApplication>
{
public:
    ALastApplication() { TakeFieldDefaults(); }

    float DoAction() override;
    bool IsActionCompleted() override;

    void SetAllWindows(bool allWindows) { mAllWindows = allWindows; }
    bool GetAllWindows() const { return mAllWindows; }
    bool GetReopenWindows() const { return mReopenWindows; }

private:
    friend HActionOf;
    static const PlistFields<ALastApplication>& Fields();

    bool mReopenWindows{};
    bool mAllWindows{};
    std::optional<QVRRunningApplication> mTarget;
};
