// The names of the attached USB devices, and an announcement of every device attached or
// detached after the start: the distributed notification QV_USBDeviceChange with `Name` (the
// device's product string) and `Attached` (true when attached). The devices present at the start
// are recorded without announcement. Each device is one record, kept by its sysfs path, so two
// identical devices are two records and two announcements. The devices come from the installed
// Platform::USBDevices source. Main thread.
#pragma once

#include <QStringList>

class USBMonitor
{
public:
    static void Start();
    static void Stop();
    // The names of the recorded devices, in order of arrival (a name may appear more than once).
    static QStringList Devices();
};
