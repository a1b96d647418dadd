#include "Actions/InterfaceControl/AShowApplications.h"

#include "XCAF/XRunningApplicationsList.h"

QV_DEFINE_ACTION_MAKER(AShowApplications)
{
    Q_UNUSED(kind);
    return std::make_unique<AShowApplications>();
}

const PlistFields<AShowApplications>& AShowApplications::Fields()
{
    static const PlistFields<AShowApplications> fields{};
    return fields;
}

float AShowApplications::DoAction()
{
    for (const QVRRunningApplication& application : XRunningApplicationsList::GetForegroundApplicationsSortedByUse())
        if (application.isHidden())
            application.unhide();
    return 5;
}
