#include "Actions/InterfaceControl/ABringWindowsForward.h"

#include "XCAF/XErrorHandler.h"
#include "XCAF/XRunningApplicationsList.h"

QV_DEFINE_ACTION_MAKER(ABringWindowsForward)
{
    Q_UNUSED(kind);
    return std::make_unique<ABringWindowsForward>();
}

const PlistFields<ABringWindowsForward>& ABringWindowsForward::Fields()
{
    static const PlistFields<ABringWindowsForward> fields{};
    return fields;
}

float ABringWindowsForward::DoAction()
{
    if (std::optional<QVRRunningApplication> front = XRunningApplicationsList::GetApplication(1))
        if (!front->activateAllWindows())
            QVLog("always", "Switch failed for %@ %@", front->displayName(), front->description());
    return 2;
}
