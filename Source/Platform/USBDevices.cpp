#include "Platform/USBDevices.h"

#include <QStringDecoder>

#include "Platform/Desktop.h"
#include "Platform/Simulated/SimulatedUSBDevices.h"
#include "Platform/Udev/UdevUSBDevices.h"

namespace Platform
{

namespace
{
std::shared_ptr<USBDevices>& Installed()
{
    static std::shared_ptr<USBDevices> devices = std::make_shared<USBDevices>();
    return devices;
}

// USB string descriptors hold at most 126 characters; anything longer is not a product name.
constexpr qsizetype kLongestName = 126;
} // namespace

QVResult<std::vector<USBDevices::Device>> USBDevices::Enumerate()
{
    return QVFailure(DesktopNotAvailable(QStringLiteral("Listing USB devices")));
}

QVResult<bool> USBDevices::Watch(Observer)
{
    return QVFailure(DesktopNotAvailable(QStringLiteral("Watching USB devices")));
}

QVResult<QStringList> USBDevices::DeviceNames()
{
    const auto devices = Enumerate();
    if (!devices)
        return QVFailure(devices.error());
    QStringList names;
    for (const Device& device : *devices)
        names.append(device.name);
    return names;
}

QString USBDevices::NameFromProductBytes(const QByteArray& bytes)
{
    const QByteArray limited = bytes.left(kLongestName * 4);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString name = decoder.decode(limited);
    if (decoder.hasError())
    {
        name.clear();
        for (const char byte : limited)
            name.append(static_cast<unsigned char>(byte) < 0x80 ? QChar::fromLatin1(byte) : QChar(u'?'));
    }
    for (QChar& c : name)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            c = u' ';
    if (name.size() > kLongestName)
        name.truncate(kLongestName);
    return name.trimmed();
}

USBDevices& USBDevices::Current()
{
    return *Installed();
}

std::shared_ptr<USBDevices> USBDevices::CurrentShared()
{
    return Installed();
}

void USBDevices::Install(std::shared_ptr<USBDevices> devices)
{
    Installed() = devices ? std::move(devices) : std::make_shared<USBDevices>();
}

std::shared_ptr<USBDevices> USBDevices::Choose()
{
    std::shared_ptr<USBDevices> devices;
    const QString file = qEnvironmentVariable("QUAVREL_SIMULATED_USB");
    if (!file.isEmpty())
    {
        auto simulated = std::make_shared<SimulatedUSBDevices>();
        simulated->FollowFile(file);
        devices = simulated;
    }
    else if (auto udev = UdevUSBDevices::Open())
        devices = udev;
    else
        devices = std::make_shared<USBDevices>();
    Log("always", QStringLiteral("USB devices: %1").arg(devices->Name()));
    return devices;
}

} // namespace Platform
