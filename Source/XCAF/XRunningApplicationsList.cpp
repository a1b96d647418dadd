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
    std::vector<QVRRunningApplication> foreground;
    for (QVRRunningApplication& application : GetApplicationsSortedByUse())
        if (!application.isBackgroundApp())
            foreground.push_back(std::move(application));
    const int64_t count = int64_t(foreground.size());
    const int64_t index = n == 0 ? 0 : n > 0 ? int64_t(n) - 1 : count + n;
    if (index < 0 || index >= count)
        return std::nullopt;
    return foreground[size_t(index)];
}

std::vector<QVRRunningApplication> XRunningApplicationsList::FindApplicationsWithBundleID(const QString& bundleID)
{
    std::vector<QVRRunningApplication> result;
    for (QVRRunningApplication& application : GetApplicationsSortedByUse())
        if (application.bundleIdentifier().compare(bundleID, Qt::CaseInsensitive) == 0)
            result.push_back(std::move(application));
    return result;
}
