// Whether the machine runs on battery, and word when that may have changed. The source is
// UPower's OnBattery on the system bus (its PropertiesChanged on /org/freedesktop/UPower, taken
// only from the owner of org.freedesktop.UPower and only with the right types); without UPower
// the power-supply reading of SystemInfo answers and no change is ever announced. Main thread.
#pragma once

#include <functional>

namespace Platform
{

class PowerSourceWatcher
{
public:
    // Starts watching (once per process; later calls only replace the callback). Answers whether
    // changes will be announced, that is whether UPower answered.
    static bool Start(std::function<void()> changed);
    // Stops watching (tests, and a system bus that went).
    static void Stop();
    // UPower's last OnBattery while it is watched, else SystemInfo's reading (false when unknown).
    static bool RunningOnBattery();
};

} // namespace Platform
