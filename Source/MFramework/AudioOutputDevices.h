// Watches the default sound output and tells its listeners the new output's name whenever it
// changes: the name of the default output's active port when it has ports (speakers, headphones),
// else the output's own name. The port is watched on the output that was the default when
// watching began; a name equal to the last one reported is not reported again. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <QString>

class AudioOutputDevices
{
public:
    // The name of the default output now; nullopt when there is none.
    static std::optional<QString> Get();
    // Registers `callback` for every new output name; tokens start at 1.
    static uint64_t StartMonitoring(std::function<void(const QString& name)> callback);
    static void StopMonitoring(uint64_t token);
};
