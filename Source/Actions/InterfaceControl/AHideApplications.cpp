#include "Actions/InterfaceControl/AHideApplications.h"

#include "MFramework/XApplicationIdentifier.h"
#include "XCAF/XRunningApplicationsList.h"

QV_DEFINE_ACTION_MAKER(AHideApplications)
{
    return std::make_unique<AHideApplications>(EHideApplicationsActionType(kind));
}

const PlistFields<AHideApplications>& AHideApplications::Fields()
{
    static const PlistFields<AHideApplications> fields{
        PlistKey<&AHideApplications::mHonorExcluded>(QStringLiteral("HonorExcluded"), true, PlistWrite::Always),
    };
    return fields;
}

float AHideApplications::DoAction()
{
    switch (mKind)
    {
    case kHideApplicationsAll:
    {
        const XApplicationIdentifier folders = XApplicationIdentifier::FinderDefaultApplication();
        // The file manager comes forward only when it already runs: hiding never launches it.
        if (folders.IsRunning())
            folders.Switch(true, false, false);
        folders.HideOthers(mHonorExcluded);
        return 5;
    }
    case kHideApplicationsOthers:
        XApplicationIdentifier::FrontApplication().HideOthers(mHonorExcluded);
        return 5;
    case kHideApplicationsCurrent:
        mHiddenApplication = XRunningApplicationsList::GetApplication(1);
        if (mHiddenApplication)
            mHiddenApplication->hide();
        return 2;
    }
    return 0;
}

bool AHideApplications::IsActionCompleted()
{
    if (mKind != kHideApplicationsCurrent)
        return true;
    return !mHiddenApplication || !mHiddenApplication->isActive();
}
