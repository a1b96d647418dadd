#include "Platform/Simulated/SimulatedUSBDevices.h"

#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSet>

#include "Platform/Platform.h"

namespace Platform
{

SimulatedUSBDevices::SimulatedUSBDevices() = default;

SimulatedUSBDevices::~SimulatedUSBDevices() = default;

QVResult<std::vector<USBDevices::Device>> SimulatedUSBDevices::Enumerate()
{
    std::lock_guard lock(mMutex);
    return mDevices;
}

QVResult<bool> SimulatedUSBDevices::Watch(Observer observer)
{
    std::lock_guard lock(mMutex);
    mObserver = std::make_shared<Observer>(std::move(observer));
    return true;
}

void SimulatedUSBDevices::Unwatch()
{
    std::lock_guard lock(mMutex);
    if (mObserver)
        *mObserver = nullptr;
    mObserver.reset();
}

void SimulatedUSBDevices::Report(const Device& device, bool added)
{
    // Called with mMutex held.
    if (!mObserver)
        return;
    RunOnMainThread(
        [observer = mObserver, device, added]
        {
            if (const Observer call = *observer)
                call(device, added);
        });
}

void SimulatedUSBDevices::Attach(const QString& path, const QString& name)
{
    std::lock_guard lock(mMutex);
    mDevices.push_back({path, name});
    Report(mDevices.back(), true);
}

bool SimulatedUSBDevices::Detach(const QString& path)
{
    std::lock_guard lock(mMutex);
    for (auto it = mDevices.begin(); it != mDevices.end(); ++it)
    {
        if (it->path != path)
            continue;
        const Device gone = *it;
        mDevices.erase(it);
        Report(gone, false);
        return true;
    }
    return false;
}

void SimulatedUSBDevices::SetDeviceNames(const QStringList& names)
{
    std::lock_guard lock(mMutex);
    mDevices.clear();
    for (qsizetype i = 0; i < names.size(); ++i)
        mDevices.push_back({QStringLiteral("/sys/devices/simulated/usb%1").arg(i + 1), names[i]});
}

std::vector<USBDevices::Device> SimulatedUSBDevices::ParseDeviceFile(const QByteArray& contents)
{
    std::vector<Device> devices;
    QSet<QString> paths;
    for (const QByteArray& line : contents.split('\n'))
    {
        const qsizetype tab = line.indexOf('\t');
        if (tab <= 0)
            continue;
        const QString path = QString::fromUtf8(line.left(tab));
        if (paths.contains(path))
            continue; // a path names one device
        paths.insert(path);
        devices.push_back({path, NameFromProductBytes(line.mid(tab + 1))});
    }
    return devices;
}

void SimulatedUSBDevices::FollowFile(const QString& file)
{
    mFile = file;
    ReadFollowedFile(false);
    // The folder too: a file replaced by a rename is a new file the old watch does not see.
    mWatcher = std::make_unique<QFileSystemWatcher>();
    mWatcher->addPath(QFileInfo(file).absolutePath());
    if (QFileInfo::exists(file))
        mWatcher->addPath(file);
    const auto changed = [this]
    {
        if (QFileInfo::exists(mFile) && !mWatcher->files().contains(mFile))
            mWatcher->addPath(mFile);
        ReadFollowedFile(true);
    };
    QObject::connect(mWatcher.get(), &QFileSystemWatcher::directoryChanged, changed);
    QObject::connect(mWatcher.get(), &QFileSystemWatcher::fileChanged, changed);
}

void SimulatedUSBDevices::ReadFollowedFile(bool report)
{
    QFile file(mFile);
    const std::vector<Device> now =
        file.open(QIODevice::ReadOnly) ? ParseDeviceFile(file.read(1 << 20)) : std::vector<Device>();
    std::lock_guard lock(mMutex);
    QSet<QString> nowPaths;
    for (const Device& device : now)
        nowPaths.insert(device.path);
    QSet<QString> oldPaths;
    for (const Device& device : mDevices)
        oldPaths.insert(device.path);
    if (report)
    {
        for (const Device& device : mDevices)
            if (!nowPaths.contains(device.path))
                Report(device, false);
        for (const Device& device : now)
            if (!oldPaths.contains(device.path))
                Report(device, true);
    }
    mDevices = now;
}

} // namespace Platform
