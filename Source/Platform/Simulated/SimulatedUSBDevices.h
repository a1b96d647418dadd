// USB devices that tests attach and detach: in the test process through Attach and Detach, or
// from outside through a file that the source follows (one device a line, "sysfs path<TAB>name",
// rewritten whole; the differences from the previous contents arrive as arrivals and removals).
// Reports reach the observer on the main thread after the change returns, as the real monitor's do.
#pragma once

#include <memory>
#include <mutex>

#include "Platform/USBDevices.h"

class QFileSystemWatcher;

namespace Platform
{

class SimulatedUSBDevices final : public USBDevices
{
public:
    SimulatedUSBDevices();
    ~SimulatedUSBDevices() override;

    QString Name() const override { return QStringLiteral("simulated"); }
    QVResult<std::vector<Device>> Enumerate() override;
    QVResult<bool> Watch(Observer observer) override;
    void Unwatch() override;

    // Adds a device at the end (any thread).
    void Attach(const QString& path, const QString& name);
    // Removes the device at `path`; false when there is none.
    bool Detach(const QString& path);
    // Replaces the list without reporting anything (the names get paths of their own).
    void SetDeviceNames(const QStringList& names);
    // Follows `file` from now on (main thread): its current contents become the list silently.
    void FollowFile(const QString& file);
    // The devices a followed file's contents describe; malformed lines are skipped.
    static std::vector<Device> ParseDeviceFile(const QByteArray& contents);

private:
    void Report(const Device& device, bool added);
    void ReadFollowedFile(bool report);

    std::mutex mMutex;
    std::vector<Device> mDevices;
    // Shared with reports still queued, so that one arriving after Unwatch is dropped.
    std::shared_ptr<Observer> mObserver;
    QString mFile;
    std::unique_ptr<QFileSystemWatcher> mWatcher;
};

} // namespace Platform
