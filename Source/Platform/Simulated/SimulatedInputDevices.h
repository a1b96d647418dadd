// Input devices that tests make: attach and detach devices, refuse to open some, and send values
// from them. Reports reach the watcher on the main thread after the call that caused them.
#pragma once

#include <map>
#include <set>

#include "Platform/InputDevices.h"

namespace Platform
{

class SimulatedInputDevices final : public InputDevices
{
public:
    QString Name() const override { return QStringLiteral("simulated"); }
    QVResult<std::vector<Device>> Enumerate() override;
    QVResult<void> Open(uint64_t device) override;
    void Close(uint64_t device) override { mOpen.erase(device); }
    QVResult<void> Watch(Listener listener) override;
    void Unwatch() override;

    // Attaches a device; `opens` false makes opening it fail.
    void Attach(const Device& device, bool opens = true);
    void Detach(uint64_t device);
    // A value of an element of an attached device; dropped unless the device is open.
    void Send(const Value& value);
    // A button or key value of one to four bytes.
    void SendButton(uint64_t device, uint32_t page, uint32_t usage, uint32_t cookie, uint32_t value,
                    uint32_t type = kButton);
    bool IsOpen(uint64_t device) const { return mOpen.count(device) != 0; }
    bool IsWatched() const { return mListener != nullptr; }
    // Reports queued for the main thread and not yet delivered.
    int Pending() const { return *mPending; }

private:
    std::map<uint64_t, std::pair<Device, bool>> mDevices;
    std::set<uint64_t> mOpen;
    std::shared_ptr<Listener> mListener;
    std::shared_ptr<int> mPending = std::make_shared<int>(0);
    void Queue(std::function<void(Listener&)> report);
};

} // namespace Platform
