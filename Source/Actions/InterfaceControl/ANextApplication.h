// Switch to Next Application: brings forward the application after the front one in
// alphabetical order, and completes once it is active.
#pragma once

#include <optional>

#include "Actions/Framework/HActionOf.h"
#include "XCAF/QVRRunningApplication.h"
#include "XCAF/XPlistFields.h"

class ANextApplication : public HActionOf<ANextApplication, HActionType::SwitchToNextApplication>
{
public:
    ANextApplication() = default;

    float DoAction() override;
    bool IsActionCompleted() override;

private:
    friend HActionOf;
    static const PlistFields<ANextApplication>& Fields();

    std::optional<QVRRunningApplication> mTarget;
};
