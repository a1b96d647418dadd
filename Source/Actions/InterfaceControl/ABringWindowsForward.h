// Bring Windows Forward: brings every window of the front application forward.
#pragma once

#include "Actions/Framework/HActionOf.h"
#include "XCAF/XPlistFields.h"

class ABringWindowsForward : public HActionOf<ABringWindowsForward, HActionType::BringWindowsForward>
{
public:
    ABringWindowsForward() = default;

    float DoAction() override;

private:
    friend HActionOf;
    static const PlistFields<ABringWindowsForward>& Fields();
};
