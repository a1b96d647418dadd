// Hide All, Hide Others and Hide Current. Hide Current waits until the application it hid is
// no longer the active one; the others complete at once.
#pragma once

#include <optional>

#include "Actions/Framework/HActionOf.h"
#include "XCAF/QVRRunningApplication.h"
#include "XCAF/XPlistFields.h"

enum EHideApplicationsActionType : int32_t
{
    kHideApplicationsAll = 0,
    kHideApplicationsOthers = 1,
    kHideApplicationsCurrent = 2,
};

class AHideApplications : public HActionOf<AHideApplications, HActionType::HideAll>
{
public:
    explicit AHideApplications(EHideApplicationsActionType kind = kHideApplicationsAll) : mKind(kind)
    {
        TakeFieldDefaults();
    }

    HActionType GetActionType() const override
    {
        if (mKind == kHideApplicationsCurrent)
            return HActionType::HideCurrent;
        return mKind == kHideApplicationsOthers ? HActionType::HideOthers : HActionType::HideAll;
    }
    float DoAction() override;
    bool IsActionCompleted() override;

    void SetHonorExcluded(bool honor) { mHonorExcluded = honor; }
    bool GetHonorExcluded() const { return mHonorExcluded; }

private:
    friend HActionOf;
    static const PlistFields<AHideApplications>& Fields();
    void CopyOtherMembers(const AHideApplications& from)
    {
        mKind = from.mKind;
        mHiddenApplication = from.mHiddenApplication;
    }

    EHideApplicationsActionType mKind;
    bool mHonorExcluded{};
    std::optional<QVRRunningApplication> mHiddenApplication;
};
