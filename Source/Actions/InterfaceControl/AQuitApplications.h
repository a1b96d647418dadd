// Quit All and Quit Others: asks every listed foreground application (all but the front one for
// Quit Others) to quit, in one pass through the switcher's application list, and completes at
// once without waiting for them to go.
#pragma once

#include "Actions/Framework/HActionOf.h"
#include "XCAF/XPlistFields.h"

enum EQuitApplicationsActionType : int32_t
{
    kQuitApplicationsAll = 0,
    kQuitApplicationsOthers = 1,
};

class AQuitApplications : public HActionOf<AQuitApplications, HActionType::QuitAll>
{
public:
    explicit AQuitApplications(EQuitApplicationsActionType kind = kQuitApplicationsAll) : mKind(kind)
    {
        TakeFieldDefaults();
    }

    HActionType GetActionType() const override
    {
        return mKind == kQuitApplicationsOthers ? HActionType::QuitOthers : HActionType::QuitAll;
    }
    float DoAction() override;

    void SetHonorExcluded(bool honor) { mHonorExcluded = honor; }
    bool GetHonorExcluded() const { return mHonorExcluded; }

private:
    friend HActionOf;
    static const PlistFields<AQuitApplications>& Fields();
    void CopyOtherMembers(const AQuitApplications& from) { mKind = from.mKind; }

    EQuitApplicationsActionType mKind;
    bool mHonorExcluded{};
};
