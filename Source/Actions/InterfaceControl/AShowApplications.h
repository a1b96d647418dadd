// Show All: shows every hidden foreground application again, in order of use.
#pragma once

#include "Actions/Framework/HActionOf.h"
#include "XCAF/XPlistFields.h"

class AShowApplications : public HActionOf<AShowApplications, HActionType::ShowAll>
{
public:
    AShowApplications() = default;

    float DoAction() override;

private:
    friend HActionOf;
    static const PlistFields<AShowApplications>& Fields();
};
