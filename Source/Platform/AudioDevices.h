// The machine's sound devices: outputs (the server's sinks) and inputs (its sources, less the
// monitors of outputs), the default of each direction, output mute, and word of changes. Three
// sources: `pulse` (the process's one pulse connection), `simulated` (devices that tests set) and
// `none` (no devices; everything else answers that the device is not found). Failures carry the
// server's error number, since the callers' messages show it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "Platform/QVResult.h"

namespace Platform
{
struct AudioDevice
{
    uint32_t id = 0;                     // the server's index; outputs and inputs are numbered apart
    QString uid;                         // the server's name of the device
    QString name;                        // its description
    bool input = false;
    std::optional<QString> activePort;   // the active port's description, when the device has ports
};

class AudioDevices
{
public:
    // What changed: the default output, or the device `id` (an output unless `input`).
    struct Change
    {
        bool defaultOutput = false;
        bool input = false;
        uint32_t id = 0;
    };
    // A failure's number (0: none).
    using Status = int;

    virtual ~AudioDevices() = default;
    virtual QString Name() const { return QStringLiteral("none"); }

    // Every device, outputs first, each direction in the server's order; nullopt when the list
    // cannot be read.
    virtual std::optional<std::vector<AudioDevice>> List() { return std::vector<AudioDevice>{}; }
    // The uid of the default output or input; empty when there is none.
    virtual QString DefaultDevice(bool /*input*/) { return QString(); }
    virtual Status SetDefaultDevice(bool input, const QString& uid);
    // The output's mute state, or a failure number.
    virtual Status ReadMute(uint32_t outputId, bool& muted);
    virtual Status WriteMute(uint32_t outputId, bool muted);
    // Sets every channel of the output to `volume`, 0 (silent) to 1 (the device's normal level).
    virtual Status WriteVolume(uint32_t outputId, double volume);
    // From now until StopObserving, reports each change on the main thread. 0: no change will be
    // reported.
    virtual int Observe(std::function<void(const Change&)> /*observer*/) { return 0; }
    virtual void StopObserving(int /*token*/) {}

    static AudioDevices& Current();
    // nullptr restores `none`.
    static void Install(std::shared_ptr<AudioDevices> devices);
    // `pulse` when the server at `server` (empty: the default one) answers, else `none`. Logs
    // which.
    static std::shared_ptr<AudioDevices> Choose(const QString& server = QString());
};
} // namespace Platform
