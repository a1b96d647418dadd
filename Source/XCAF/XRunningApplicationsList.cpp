#include "XCAF/XRunningApplicationsList.h"

#include "XCAF/XErrorHandler.h"

namespace
{

bool gReportedUnavailable = false;

} // namespace

void XRunningApplicationsList::Start()
{
    gReportedUnavailable = false;
}

void XRunningApplicationsList::Stop()
{
}

std::vector<QVRRunningApplication> XRunningApplicationsList::GetApplicationsSortedByUse()
{
    auto applications = Platform::XDesktop::Current().RunningApplications();
    std::vector<QVRRunningApplication> result;
    if (!applications)
    {
        if (!gReportedUnavailable)
        {
            gReportedUnavailable = true;
            QVLog("always", "%@", applications.error());
        }
        return result;
    }
    result.reserve(applications->size());
    for (Platform::DesktopApplication& application : *applications)
        result.emplace_back(std::move(application));
    return result;
}

std::optional<QVRRunningApplication> XRunningApplicationsList::GetApplication(int n)
{
    if (n < 0)
        return std::nullopt;
    const int index = n == 0 ? 0 : n - 1;
    int seen = 0;
    for (QVRRunningApplication& application : GetApplicationsSortedByUse())
    {
        if (application.isBackgroundApp())
            continue;
        if (seen++ == index)
            return application;
    }
    return std::nullopt;
}

std::vector<QVRRunningApplication> XRunningApplicationsList::FindApplicationsWithBundleID(const QString& bundleID)
{
    std::vector<QVRRunningApplication> result;
    for (QVRRunningApplication& application : GetApplicationsSortedByUse())
        if (application.bundleIdentifier().compare(bundleID, Qt::CaseInsensitive) == 0)
            result.push_back(std::move(application));
    return result;
}
