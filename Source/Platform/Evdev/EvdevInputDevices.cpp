#include "Platform/Evdev/EvdevInputDevices.h"

#include <fcntl.h>
#include <unistd.h>

#include <libevdev/libevdev.h>
#include <libudev.h>

#include <QFile>
#include <QSocketNotifier>

#include "Platform/Platform.h"

namespace Platform
{

struct EvdevInputDevices::Opened
{
    int fd = -1;
    libevdev* dev = nullptr;
    std::unique_ptr<QSocketNotifier> notifier;
    uint32_t pendingScan = 0;
    ~Opened()
    {
        notifier.reset();
        if (dev)
            libevdev_free(dev);
        if (fd >= 0)
            ::close(fd);
    }
};

namespace
{

// Keyboard page usages 0x04 upwards, by evdev code (0 = none), from the USB HID usage tables.
struct CodeUsage
{
    uint16_t code;
    uint16_t usage;
};
constexpr CodeUsage kKeyboardCodes[] = {
    {30, 0x04},  {48, 0x05},  {46, 0x06},  {32, 0x07},  {18, 0x08},  {33, 0x09},  {34, 0x0A},  {35, 0x0B},
    {23, 0x0C},  {36, 0x0D},  {37, 0x0E},  {38, 0x0F},  {50, 0x10},  {49, 0x11},  {24, 0x12},  {25, 0x13},
    {16, 0x14},  {19, 0x15},  {31, 0x16},  {20, 0x17},  {22, 0x18},  {47, 0x19},  {17, 0x1A},  {45, 0x1B},
    {21, 0x1C},  {44, 0x1D},  {2, 0x1E},   {3, 0x1F},   {4, 0x20},   {5, 0x21},   {6, 0x22},   {7, 0x23},
    {8, 0x24},   {9, 0x25},   {10, 0x26},  {11, 0x27},  {28, 0x28},  {1, 0x29},   {14, 0x2A},  {15, 0x2B},
    {57, 0x2C},  {12, 0x2D},  {13, 0x2E},  {26, 0x2F},  {27, 0x30},  {43, 0x31},  {39, 0x33},  {40, 0x34},
    {41, 0x35},  {51, 0x36},  {52, 0x37},  {53, 0x38},  {58, 0x39},  {59, 0x3A},  {60, 0x3B},  {61, 0x3C},
    {62, 0x3D},  {63, 0x3E},  {64, 0x3F},  {65, 0x40},  {66, 0x41},  {67, 0x42},  {68, 0x43},  {87, 0x44},
    {88, 0x45},  {99, 0x46},  {70, 0x47},  {119, 0x48}, {110, 0x49}, {102, 0x4A}, {104, 0x4B}, {111, 0x4C},
    {107, 0x4D}, {109, 0x4E}, {106, 0x4F}, {105, 0x50}, {108, 0x51}, {103, 0x52}, {69, 0x53},  {98, 0x54},
    {55, 0x55},  {74, 0x56},  {78, 0x57},  {96, 0x58},  {79, 0x59},  {80, 0x5A},  {81, 0x5B},  {75, 0x5C},
    {76, 0x5D},  {77, 0x5E},  {71, 0x5F},  {72, 0x60},  {73, 0x61},  {82, 0x62},  {83, 0x63},  {86, 0x64},
    {127, 0x65}, {116, 0x66}, {117, 0x67}, {183, 0x68}, {184, 0x69}, {185, 0x6A}, {186, 0x6B}, {187, 0x6C},
    {188, 0x6D}, {189, 0x6E}, {190, 0x6F}, {191, 0x70}, {192, 0x71}, {193, 0x72}, {194, 0x73}, {29, 0xE0},
    {42, 0xE1},  {56, 0xE2},  {125, 0xE3}, {97, 0xE4},  {54, 0xE5},  {100, 0xE6}, {126, 0xE7},
};
constexpr CodeUsage kConsumerCodes[] = {
    {113, 0xE2}, {115, 0xE9}, {114, 0xEA}, {164, 0xCD}, {163, 0xB5}, {165, 0xB6}, {166, 0xB7},
};

uint32_t HexAttribute(udev_device* dev, const char* name)
{
    const char* text = dev ? udev_device_get_sysattr_value(dev, name) : nullptr;
    return text ? uint32_t(strtoul(text, nullptr, 16) & 0xFFFF) : 0;
}

} // namespace

uint32_t EvdevInputDevices::HIDUsageOfCode(unsigned code)
{
    for (const CodeUsage& entry : kKeyboardCodes)
        if (entry.code == code)
            return 0x070000u | entry.usage;
    for (const CodeUsage& entry : kConsumerCodes)
        if (entry.code == code)
            return 0x0C0000u | entry.usage;
    // Buttons: BTN_MISC, BTN_MOUSE, BTN_JOYSTICK and BTN_GAMEPAD ranges count from button 1.
    for (const unsigned base : {0x100u, 0x110u, 0x120u, 0x130u})
        if (code >= base && code < base + 16)
            return 0x090000u | (code - base + 1);
    return 0;
}

bool EvdevInputDevices::PageAndUsageFromReportDescriptor(const uint8_t* bytes, size_t length, uint32_t& page,
                                                         uint32_t& usage)
{
    bool havePage = false;
    bool haveUsage = false;
    size_t i = 0;
    while (i < length && !(havePage && haveUsage))
    {
        const uint8_t prefix = bytes[i++];
        if (prefix == 0xFE) // long item: size, tag, data
        {
            if (i + 2 > length)
                return false;
            const size_t size = bytes[i];
            i += 2;
            if (size > length - i)
                return false;
            i += size;
            continue;
        }
        const size_t size = (prefix & 3) == 3 ? 4 : (prefix & 3);
        if (size > length - i)
            return false;
        uint32_t data = 0;
        for (size_t b = 0; b < size; ++b)
            data |= uint32_t(bytes[i + b]) << (8 * b);
        i += size;
        const unsigned type = (prefix >> 2) & 3;
        const unsigned tag = prefix >> 4;
        if (type == 1 && tag == 0 && !havePage)
            page = data & 0xFFFF, havePage = true;
        else if (type == 2 && tag == 0 && !haveUsage)
        {
            if (size == 4)
                page = data >> 16, havePage = true;
            usage = data & 0xFFFF, haveUsage = true;
        }
    }
    return havePage && haveUsage;
}

std::shared_ptr<EvdevInputDevices> EvdevInputDevices::Open()
{
    udev* context = udev_new();
    if (!context)
        return nullptr;
    std::shared_ptr<EvdevInputDevices> devices(new EvdevInputDevices());
    devices->mUdev = context;
    devices->Rescan();
    return devices;
}

EvdevInputDevices::~EvdevInputDevices()
{
    Unwatch();
    mOpened.clear();
    if (mUdev)
        udev_unref(mUdev);
}

bool EvdevInputDevices::Describe(udev_device* dev, Known& known)
{
    const char* node = udev_device_get_devnode(dev);
    const char* sysname = udev_device_get_sysname(dev);
    if (!node || !sysname || strncmp(sysname, "event", 5) != 0)
        return false;
    known.node = QString::fromLocal8Bit(node);
    known.device.id = uint64_t(udev_device_get_devnum(dev));
    udev_device* input = udev_device_get_parent_with_subsystem_devtype(dev, "input", nullptr);
    if (input)
    {
        if (const char* name = udev_device_get_sysattr_value(input, "name"))
            known.device.product = NameFromDeviceBytes(QByteArray(name));
        known.device.vendorID = HexAttribute(input, "id/vendor");
        known.device.productID = HexAttribute(input, "id/product");
    }
    bool described = false;
    if (udev_device* hid = udev_device_get_parent_with_subsystem_devtype(dev, "hid", nullptr))
    {
        QFile file(QString::fromLocal8Bit(udev_device_get_syspath(hid)) + QStringLiteral("/report_descriptor"));
        if (file.open(QIODevice::ReadOnly))
        {
            const QByteArray bytes = file.read(4096);
            described = PageAndUsageFromReportDescriptor(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                                        size_t(bytes.size()), known.device.usagePage,
                                                        known.device.usage);
        }
    }
    if (!described)
    {
        const auto has = [dev](const char* property) {
            const char* value = udev_device_get_property_value(dev, property);
            return value && strcmp(value, "1") == 0;
        };
        known.device.usagePage = 1;
        known.device.usage = has("ID_INPUT_KEYBOARD") ? 6
                             : has("ID_INPUT_MOUSE")  ? 2
                             : has("ID_INPUT_JOYSTICK") ? 4
                                                        : 0;
        if (known.device.usage == 0)
            known.device.usagePage = 0;
    }
    return true;
}

void EvdevInputDevices::Rescan()
{
    mKnown.clear();
    udev_enumerate* enumerate = udev_enumerate_new(mUdev);
    if (!enumerate)
        return;
    udev_enumerate_add_match_subsystem(enumerate, "input");
    udev_enumerate_scan_devices(enumerate);
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate))
    {
        udev_device* dev = udev_device_new_from_syspath(mUdev, udev_list_entry_get_name(entry));
        if (!dev)
            continue;
        Known known;
        if (Describe(dev, known))
            mKnown[known.device.id] = known;
        udev_device_unref(dev);
    }
    udev_enumerate_unref(enumerate);
}

QVResult<std::vector<InputDevices::Device>> EvdevInputDevices::Enumerate()
{
    Rescan();
    std::vector<Device> devices;
    for (const auto& [id, known] : mKnown)
        devices.push_back(known.device);
    return devices;
}

QVResult<void> EvdevInputDevices::Open(uint64_t id)
{
    if (mOpened.count(id))
        return {};
    const auto found = mKnown.find(id);
    if (found == mKnown.end())
        return QVFailure(QStringLiteral("No such input device"));
    auto opened = std::make_unique<Opened>();
    opened->fd = ::open(found->second.node.toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (opened->fd < 0)
        return QVFailure(QString::fromLocal8Bit(strerror(errno)));
    if (const int error = libevdev_new_from_fd(opened->fd, &opened->dev); error < 0)
    {
        opened->dev = nullptr;
        return QVFailure(QString::fromLocal8Bit(strerror(-error)));
    }
    opened->notifier = std::make_unique<QSocketNotifier>(opened->fd, QSocketNotifier::Read);
    QObject::connect(opened->notifier.get(), &QSocketNotifier::activated, [this, id] { ReadDevice(id); });
    mOpened[id] = std::move(opened);
    return {};
}

void EvdevInputDevices::Close(uint64_t id)
{
    mOpened.erase(id);
}

void EvdevInputDevices::ReadDevice(uint64_t id)
{
    const auto found = mOpened.find(id);
    if (found == mOpened.end())
        return;
    Opened& opened = *found->second;
    input_event event{};
    unsigned flags = LIBEVDEV_READ_FLAG_NORMAL;
    for (;;)
    {
        const int rc = libevdev_next_event(opened.dev, flags, &event);
        if (rc == LIBEVDEV_READ_STATUS_SYNC)
        {
            flags = LIBEVDEV_READ_FLAG_SYNC;
            continue;
        }
        if (rc == -EAGAIN && flags == LIBEVDEV_READ_FLAG_SYNC)
        {
            flags = LIBEVDEV_READ_FLAG_NORMAL;
            continue;
        }
        if (rc != LIBEVDEV_READ_STATUS_SUCCESS)
        {
            if (rc != -EAGAIN) // the device went; the monitor reports its removal
                found->second->notifier->setEnabled(false);
            return;
        }
        if (event.type == EV_MSC && event.code == MSC_SCAN)
            opened.pendingScan = uint32_t(event.value);
        else if (event.type == EV_SYN)
            opened.pendingScan = 0;
        else if (event.type == EV_KEY && event.value != 2 && mListener && mListener->value)
        {
            uint32_t usage = opened.pendingScan > 0xFFFF ? opened.pendingScan : HIDUsageOfCode(event.code);
            opened.pendingScan = 0;
            Value value;
            value.device = id;
            value.type = kButton;
            value.usagePage = usage >> 16;
            value.usage = usage & 0xFFFF;
            value.cookie = event.code;
            const uint32_t down = event.value ? 1 : 0;
            value.bytes = QByteArray(reinterpret_cast<const char*>(&down), 4);
            const auto listener = mListener;
            listener->value(value);
            if (mOpened.find(id) == mOpened.end())
                return;
        }
    }
}

QVResult<void> EvdevInputDevices::Watch(Listener listener)
{
    mListener = std::make_shared<Listener>(std::move(listener));
    if (!mMonitor)
    {
        mMonitor = udev_monitor_new_from_netlink(mUdev, "udev");
        if (mMonitor)
        {
            udev_monitor_filter_add_match_subsystem_devtype(mMonitor, "input", nullptr);
            if (udev_monitor_enable_receiving(mMonitor) < 0)
            {
                udev_monitor_unref(mMonitor);
                mMonitor = nullptr;
            }
        }
        if (mMonitor)
        {
            mMonitorNotifier =
                std::make_unique<QSocketNotifier>(udev_monitor_get_fd(mMonitor), QSocketNotifier::Read);
            QObject::connect(mMonitorNotifier.get(), &QSocketNotifier::activated, [this] { ReadMonitor(); });
        }
    }
    return {};
}

void EvdevInputDevices::Unwatch()
{
    if (mListener)
        *mListener = Listener();
    mListener.reset();
    mMonitorNotifier.reset();
    if (mMonitor)
        udev_monitor_unref(mMonitor);
    mMonitor = nullptr;
}

void EvdevInputDevices::ReadMonitor()
{
    while (udev_device* dev = udev_monitor_receive_device(mMonitor))
    {
        const char* action = udev_device_get_action(dev);
        Known known;
        if (action && Describe(dev, known))
        {
            if (strcmp(action, "add") == 0)
            {
                mKnown[known.device.id] = known;
                if (mListener && mListener->added)
                    mListener->added(known.device);
            }
            else if (strcmp(action, "remove") == 0)
            {
                mOpened.erase(known.device.id);
                mKnown.erase(known.device.id);
                if (mListener && mListener->removed)
                    mListener->removed(known.device.id);
            }
        }
        udev_device_unref(dev);
        if (!mMonitor)
            break;
    }
}

} // namespace Platform
