#include "Actions/InterfaceControl/AQuitApplications.h"

#include "MFramework/PSSwitcherApplicationList.h"
#include "MFramework/QVExcludedApplications.h"
#include "MFramework/XApplicationList.h"

QV_DEFINE_ACTION_MAKER(AQuitApplications)
{
    return std::make_unique<AQuitApplications>(EQuitApplicationsActionType(kind));
}

const PlistFields<AQuitApplications>& AQuitApplications::Fields()
{
    static const PlistFields<AQuitApplications> fields{
        PlistKey<&AQuitApplications::mHonorExcluded>(QStringLiteral("HonorExcluded"), true, PlistWrite::Always),
    };
    return fields;
}

float AQuitApplications::DoAction()
{
    const XApplicationList alwaysVisible = QVExcludedApplications::GetAlwaysVisible();
    PSSwitcherApplicationList list(kPSApplicationSortByUse, nullptr, mHonorExcluded ? &alwaysVisible : nullptr);
    const std::optional<long> spared = mKind == kQuitApplicationsOthers ? list.FrontIndex() : std::nullopt;
    float timeSaved = 0;
    for (size_t i = 0; i < list.Count(); ++i)
    {
        if (!list.At(i).running || (spared && *spared == long(i)))
            continue;
        list.SetQuitApp(long(i), true);
        timeSaved += 3;
    }
    list.SendMessagesToApps();
    return timeSaved;
}
