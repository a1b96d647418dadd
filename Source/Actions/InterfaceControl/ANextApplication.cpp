#include "Actions/InterfaceControl/ANextApplication.h"

#include "XCAF/XErrorHandler.h"
#include "XCAF/XRunningApplicationsList.h"

QV_DEFINE_ACTION_MAKER(ANextApplication)
{
    Q_UNUSED(kind);
    return std::make_unique<ANextApplication>();
}

const PlistFields<ANextApplication>& ANextApplication::Fields()
{
    static const PlistFields<ANextApplication> fields{};
    return fields;
}

float ANextApplication::DoAction()
{
    mTarget = XRunningApplicationsList::GetNextApplication();
    QVLog("RunningApplications", "ANextApplication switch to %@",
          mTarget ? mTarget->description() : QStringLiteral("(null)"));
    if (mTarget && !mTarget->activateAllWindows())
        QVLog("always", "Switch failed for %@ %@", mTarget->displayName(), mTarget->description());
    return 2;
}

bool ANextApplication::IsActionCompleted()
{
    if (!mTarget)
        return true;
    const std::optional<QVRRunningApplication> current = XRunningApplicationsList::GetApplication(1);
    QVLog("RunningApplications", "ANextApplication current is %@",
          current ? current->description() : QStringLiteral("(null)"));
    return mTarget->isActive();
}
