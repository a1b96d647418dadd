#include "Platform/Simulated/SimulatedInputDevices.h"

#include "Platform/Platform.h"

namespace Platform
{

QVResult<std::vector<InputDevices::Device>> SimulatedInputDevices::Enumerate()
{
    std::vector<Device> devices;
    for (const auto& [id, entry] : mDevices)
        devices.push_back(entry.first);
    return devices;
}

QVResult<void> SimulatedInputDevices::Open(uint64_t device)
{
    const auto found = mDevices.find(device);
    if (found == mDevices.end())
        return QVFailure(QStringLiteral("No such input device"));
    if (!found->second.second)
        return QVFailure(QStringLiteral("Permission denied"));
    mOpen.insert(device);
    return {};
}

QVResult<void> SimulatedInputDevices::Watch(Listener listener)
{
    mListener = std::make_shared<Listener>(std::move(listener));
    return {};
}

void SimulatedInputDevices::Unwatch()
{
    if (mListener)
        *mListener = Listener();
    mListener.reset();
}

void SimulatedInputDevices::Queue(std::function<void(Listener&)> report)
{
    if (!mListener)
        return;
    ++*mPending;
    RunOnMainThread([listener = mListener, pending = mPending, report = std::move(report)] {
        --*pending;
        report(*listener);
    });
}

void SimulatedInputDevices::Attach(const Device& device, bool opens)
{
    mDevices[device.id] = {device, opens};
    Queue([device](Listener& listener) {
        if (listener.added)
            listener.added(device);
    });
}

void SimulatedInputDevices::Detach(uint64_t device)
{
    if (!mDevices.erase(device))
        return;
    mOpen.erase(device);
    Queue([device](Listener& listener) {
        if (listener.removed)
            listener.removed(device);
    });
}

void SimulatedInputDevices::Send(const Value& value)
{
    if (!mListener || !mOpen.count(value.device))
        return;
    Queue([value](Listener& listener) {
        if (listener.value)
            listener.value(value);
    });
}

void SimulatedInputDevices::SendButton(uint64_t device, uint32_t page, uint32_t usage, uint32_t cookie,
                                       uint32_t value, uint32_t type)
{
    Value v{device, type, page, usage, cookie, QByteArray()};
    for (int i = 0; i < 4; ++i)
        v.bytes.append(char((value >> (8 * i)) & 0xFF));
    Send(v);
}

} // namespace Platform
