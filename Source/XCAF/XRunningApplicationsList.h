// Stand-in: the list of running applications of the system interfaces, read from the desktop
// (Platform::XDesktop). Main thread.
#pragma once

#include <optional>
#include <vector>

#include "XCAF/QVRRunningApplication.h"

class XRunningApplicationsList
{
public:
    static void Start();
    static void Stop();
    // The n-th foreground application in order of use; 0 and 1 both give the front
    // application, -1 the least recently used. None when out of range or when the desktop cannot list applications
    // (logged once).
    static std::optional<QVRRunningApplication> GetApplication(int n);
    // Every running application, front first (background ones included).
    static std::vector<QVRRunningApplication> GetApplicationsSortedByUse();
    // The running applications whose bundle identifier equals `bundleID` ignoring case.
    static std::vector<QVRRunningApplication> FindApplicationsWithBundleID(const QString& bundleID);
};
