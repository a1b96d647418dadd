#include "Actions/InterfaceControl/ALastApplication.h"

#include "XCAF/XErrorHandler.h"
#include "XCAF/XRunningApplicationsList.h"

QV_DEFINE_ACTION_MAKER(ALastApplication)
{
    Q_UNUSED(kind);
    return std::make_unique<ALastApplication>();
}

const PlistFields<ALastApplication>& ALastApplication::Fields()
{
    static const PlistFields<ALastApplication> fields{
        PlistKey<&ALastApplication::mReopenWindows>(QStringLiteral("ReopenWindows"), false, PlistWrite::IfNotDefault),
        PlistKey<&ALastApplication::mAllWindows>(QStringLiteral("AllWindows"), true, PlistWrite::IfNotDefault),
    };
    return fields;
}

float ALastApplication::DoAction()
{
    mTarget = XRunningApplicationsList::GetApplication(2);
    QVLog("RunningApplications", "ALastApplication switch to %@",
          mTarget ? mTarget->description() : QStringLiteral("(null)"));
    if (mTarget)
    {
        if (!mTarget->activateWithOptions(mAllWindows ? 1 : 0))
            QVLog("always", "Switch failed for %@ %@", mTarget->displayName(), mTarget->description());
        // Reopening (a new window when there is none) has no counterpart on this system.
    }
    return 2;
}

bool ALastApplication::IsActionCompleted()
{
    if (!mTarget)
        return true;
    const std::optional<QVRRunningApplication> current = XRunningApplicationsList::GetApplication(1);
    QVLog("RunningApplications", "ALastApplication current is %@",
          current ? current->description() : QStringLiteral("(null)"));
    return mTarget->isActive();
}
