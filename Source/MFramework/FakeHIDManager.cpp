#include "MFramework/FakeHIDManager.h"

#include <map>
#include <mutex>
#include <set>
#include <vector>

#include <QFile>

#include "Defines/QVPreferences.h"
#include "Platform/InputDevices.h"
#include "Platform/Platform.h"
#include "Platform/QVFormat.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

struct FakeHIDManager
{
    std::map<uint64_t, std::unique_ptr<IOHIDDevice>> devices;
    std::set<uint64_t> openDevices;
    bool scheduled = false;
    bool open = false;
    bool sawFirstDevice = false;
    std::optional<IOReturn> listingFailure;
    std::optional<std::map<uint64_t, IOReturn>> initialOpenResults;
    bool initialEnumerationPending = false;
    bool initialEnumerationQueued = false;
    IOHIDValueCallback inputCallback = nullptr;
    void* inputContext = nullptr;
    IOHIDDeviceCallback matchingCallback = nullptr;
    void* matchingContext = nullptr;
    IOHIDDeviceCallback removalCallback = nullptr;
    void* removalContext = nullptr;
    // Cleared when the manager goes, so queued deliveries find nothing to do.
    std::shared_ptr<FakeHIDManager*> alive = std::make_shared<FakeHIDManager*>(this);
    // The source listed and watched, kept so a source installed later is not the one closed.
    std::shared_ptr<Platform::InputDevices> source = Platform::InputDevices::CurrentShared();
    bool watching = false;
};

namespace
{

IOReturn OpenDevice(FakeHIDManager* manager, uint64_t id)
{
    const auto opened = manager->source->Open(id);
    const IOReturn result = opened ? kIOReturnSuccess : kIOReturnNotPermitted;
    if (manager->initialOpenResults)
        (*manager->initialOpenResults)[id] = result;
    if (result == kIOReturnSuccess)
        manager->openDevices.insert(id);
    return result;
}

void FireInitialEnumeration(FakeHIDManager* manager)
{
    manager->initialEnumerationQueued = false;
    if (!manager->initialEnumerationPending || !manager->scheduled)
        return;
    manager->initialEnumerationPending = false;
    if (manager->matchingCallback)
    {
        std::vector<IOHIDDeviceRef> devices;
        for (const auto& [id, device] : manager->devices)
            devices.push_back(device.get());
        for (IOHIDDeviceRef device : devices)
        {
            IOReturn result = 0;
            if (manager->initialOpenResults)
                if (const auto found = manager->initialOpenResults->find(device->id);
                    found != manager->initialOpenResults->end())
                    result = found->second;
            manager->matchingCallback(manager->matchingContext, result, manager, device);
        }
    }
    manager->initialOpenResults.reset();
}

void SignalInitialEnumeration(FakeHIDManager* manager)
{
    if (!manager->initialEnumerationPending || !manager->scheduled || manager->initialEnumerationQueued)
        return;
    manager->initialEnumerationQueued = true;
    Platform::RunOnMainThread([alive = manager->alive] {
        if (FakeHIDManager* m = *alive)
            FireInitialEnumeration(m);
    });
}

void DeviceAdded(FakeHIDManager* manager, const Platform::InputDevices::Device& info, bool initial)
{
    if (manager->devices.count(info.id))
        return;
    auto device = std::make_unique<IOHIDDevice>();
    device->id = info.id;
    QVariantMap& p = device->properties;
    p.insert(QStringLiteral("VendorID"), qint64(info.vendorID));
    p.insert(QStringLiteral("ProductID"), qint64(info.productID));
    if (info.product)
        p.insert(QStringLiteral("Product"), *info.product);
    p.insert(QStringLiteral("PrimaryUsagePage"), qint64(info.usagePage));
    p.insert(QStringLiteral("PrimaryUsage"), qint64(info.usage));
    p.insert(QStringLiteral("DeviceUsagePage"), qint64(info.usagePage));
    p.insert(QStringLiteral("DeviceUsage"), qint64(info.usage));
    if (!manager->sawFirstDevice)
    {
        manager->sawFirstDevice = true;
        if (manager->open)
            manager->initialOpenResults.emplace();
    }
    IOHIDDeviceRef ref = device.get();
    manager->devices[info.id] = std::move(device);
    IOReturn result = kIOReturnSuccess;
    if (manager->open)
        result = OpenDevice(manager, info.id);
    if (!initial && manager->scheduled && manager->matchingCallback)
        manager->matchingCallback(manager->matchingContext, result, manager, ref);
}

void DeviceRemoved(FakeHIDManager* manager, uint64_t id)
{
    const auto found = manager->devices.find(id);
    if (found == manager->devices.end())
        return;
    std::unique_ptr<IOHIDDevice> device = std::move(found->second);
    manager->devices.erase(found);
    if (manager->openDevices.erase(id))
        manager->source->Close(id);
    if (manager->removalCallback)
        manager->removalCallback(manager->removalContext, 0, manager, device.get());
}

void ValueArrived(FakeHIDManager* manager, const Platform::InputDevices::Value& value)
{
    if (!manager->scheduled || !manager->open || !manager->inputCallback || !manager->openDevices.count(value.device))
        return;
    const auto found = manager->devices.find(value.device);
    if (found == manager->devices.end())
        return;
    IOHIDValue hidValue;
    hidValue.element = {found->second.get(), value.type, value.usagePage & 0xFFFF, value.usage & 0xFFFF,
                        value.cookie};
    hidValue.bytes = value.bytes;
    manager->inputCallback(manager->inputContext, kIOReturnSuccess, manager, &hidValue);
}

} // namespace

FakeHIDManagerRef FakeHIDManagerCreate()
{
    return new FakeHIDManager();
}

void FakeHIDManagerSetDeviceMatchingAll(FakeHIDManagerRef manager)
{
    if (!manager)
        return;
    for (const uint64_t id : manager->openDevices)
        manager->source->Close(id);
    manager->devices.clear();
    manager->openDevices.clear();
    manager->listingFailure.reset();
    manager->source = Platform::InputDevices::CurrentShared();
    Platform::InputDevices& devices = *manager->source;
    Platform::InputDevices::Listener listener;
    listener.added = [alive = manager->alive](const Platform::InputDevices::Device& device) {
        if (FakeHIDManager* m = *alive)
            DeviceAdded(m, device, false);
    };
    listener.removed = [alive = manager->alive](uint64_t id) {
        if (FakeHIDManager* m = *alive)
            DeviceRemoved(m, id);
    };
    listener.value = [alive = manager->alive](const Platform::InputDevices::Value& value) {
        if (FakeHIDManager* m = *alive)
            ValueArrived(m, value);
    };
    if (!devices.Watch(std::move(listener)))
    {
        manager->listingFailure = kIOReturnUnsupported;
        return;
    }
    manager->watching = true;
    const auto present = devices.Enumerate();
    if (!present)
    {
        manager->listingFailure = kIOReturnUnsupported;
        return;
    }
    for (const auto& device : *present)
        DeviceAdded(manager, device, true);
    if (!present->empty())
    {
        manager->initialEnumerationPending = true;
        SignalInitialEnumeration(manager);
    }
}

void FakeHIDManagerRegisterDeviceMatchingCallback(FakeHIDManagerRef manager, IOHIDDeviceCallback callback,
                                                  void* context)
{
    if (manager)
        manager->matchingCallback = callback, manager->matchingContext = context;
}

void FakeHIDManagerRegisterDeviceRemovalCallback(FakeHIDManagerRef manager, IOHIDDeviceCallback callback,
                                                 void* context)
{
    if (manager)
        manager->removalCallback = callback, manager->removalContext = context;
}

void FakeHIDManagerRegisterInputValueCallback(FakeHIDManagerRef manager, IOHIDValueCallback callback, void* context)
{
    if (manager)
        manager->inputCallback = callback, manager->inputContext = context;
}

void FakeHIDManagerScheduleWithRunLoop(FakeHIDManagerRef manager)
{
    if (!manager)
        return;
    manager->scheduled = true;
    SignalInitialEnumeration(manager);
}

void FakeHIDManagerUnscheduleFromRunLoop(FakeHIDManagerRef manager)
{
    if (!manager || !manager->scheduled)
        return;
    manager->scheduled = false;
    manager->initialEnumerationPending = false;
}

IOReturn FakeHIDManagerOpen(FakeHIDManagerRef manager)
{
    if (!manager)
        return kIOReturnError;
    if (manager->open)
        return kIOReturnSuccess;
    manager->open = true;
    // Where the system lists no devices at all there is nothing that could ever be opened.
    if (manager->listingFailure)
        return *manager->listingFailure;
    if (manager->devices.empty())
        return kIOReturnSuccess;
    const size_t before = manager->openDevices.size();
    IOReturn first = kIOReturnSuccess;
    for (const auto& [id, device] : manager->devices)
    {
        if (manager->openDevices.count(id))
            continue;
        const IOReturn result = OpenDevice(manager, id);
        if (first == kIOReturnSuccess)
            first = result;
    }
    return manager->openDevices.size() > before ? kIOReturnSuccess : first;
}

IOReturn FakeHIDManagerClose(FakeHIDManagerRef manager)
{
    if (!manager)
        return kIOReturnError;
    FakeHIDManagerUnscheduleFromRunLoop(manager);
    if (!manager->open)
        return kIOReturnSuccess;
    manager->open = false;
    for (const uint64_t id : manager->openDevices)
        manager->source->Close(id);
    manager->openDevices.clear();
    return kIOReturnSuccess;
}

void FakeHIDManagerDestroy(FakeHIDManagerRef manager)
{
    if (!manager)
        return;
    if (manager->open)
        FakeHIDManagerClose(manager);
    FakeHIDManagerUnscheduleFromRunLoop(manager);
    *manager->alive = nullptr;
    if (manager->watching)
        manager->source->Unwatch();
    delete manager;
}

// ---- Getters

void IOHIDDevice_GetLongProperty(IOHIDDeviceRef device, const QString& key, int64_t* result)
{
    if (!device || !result)
        return;
    if (const std::optional<qint64> value = PlistInteger(device->properties.value(key)))
        *result = *value;
}

uint32_t IOHIDDevice_GetVendorID(IOHIDDeviceRef device)
{
    int64_t value = 0;
    IOHIDDevice_GetLongProperty(device, QStringLiteral("VendorID"), &value);
    return uint32_t(value & 0xFFFF);
}

uint32_t IOHIDDevice_GetProductID(IOHIDDeviceRef device)
{
    int64_t value = 0;
    IOHIDDevice_GetLongProperty(device, QStringLiteral("ProductID"), &value);
    return uint32_t(value & 0xFFFF);
}

QVariant IOHIDDevice_GetVendorIDSource(IOHIDDeviceRef device)
{
    return device ? device->properties.value(QStringLiteral("VendorIDSource")) : QVariant();
}

void IOHIDDevice_GetPageAndUsage(IOHIDDeviceRef device, uint32_t& page, uint32_t& usage)
{
    int64_t p = 0, u = 0;
    IOHIDDevice_GetLongProperty(device, QStringLiteral("DeviceUsagePage"), &p);
    IOHIDDevice_GetLongProperty(device, QStringLiteral("DeviceUsage"), &u);
    if ((p & 0xFFFF) == 0 || (u & 0xFFFF) == 0)
    {
        p = u = 0;
        IOHIDDevice_GetLongProperty(device, QStringLiteral("PrimaryUsagePage"), &p);
        IOHIDDevice_GetLongProperty(device, QStringLiteral("PrimaryUsage"), &u);
    }
    page = uint32_t(p & 0xFFFF);
    usage = uint32_t(u & 0xFFFF);
}

int64_t IOHIDValue_SafeGetIntegerValue(IOHIDValueRef value)
{
    if (!value)
    {
        QVAssertFailed("valueRef");
        return -20000;
    }
    const qsizetype length = value->bytes.size();
    if (length > 4)
        return -10000 - int64_t(length);
    uint32_t result = 0;
    for (qsizetype i = 0; i < length; ++i)
        result |= uint32_t(uint8_t(value->bytes[i])) << (8 * i);
    return int64_t(result);
}

const uint8_t* IOHIDValue_SafeGetBytePtr(IOHIDValueRef value)
{
    if (!value)
    {
        QVAssertFailed("valueRef");
        return nullptr;
    }
    return reinterpret_cast<const uint8_t*>(value->bytes.constData());
}

// ---- Usage tables

namespace
{

struct UsageTables
{
    QVariantMap base;
    QVariantMap vendor;
};

std::mutex gTablesMutex;
std::unique_ptr<UsageTables> gTables;

QVariantMap LoadTable(const QString& path, const char* name)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
    {
        QVAssertFailed("path");
        return {};
    }
    const QByteArray data = file.read(16 * 1024 * 1024);
    if (data.isEmpty())
    {
        QVAssertFailed("data");
        return {};
    }
    const auto parsed = PlistFromData(data);
    const std::optional<QVariantMap> table = parsed ? PlistDictionary(*parsed) : std::nullopt;
    if (!table)
    {
        QVAssertFailed("result");
        QVAssertFailed(name);
        return {};
    }
    return *table;
}

const UsageTables& Tables()
{
    std::lock_guard lock(gTablesMutex);
    if (!gTables)
    {
        gTables = std::make_unique<UsageTables>();
        gTables->base = LoadTable(QStringLiteral(":/HID/HIDUsageBaseStrings.plist"), "gHIDUsageBaseStrings");
        for (const char* name : {"HIDUsageOtherStrings.plist", "HIDUsageExtraStrings.plist", "HIDUsageXKStrings.plist"})
        {
            QString path = QVPreferences::FilePath(QString::fromLatin1(name));
            if (!QFile::exists(path))
                path = QStringLiteral(":/HID/") + QString::fromLatin1(name);
            if (!QFile::exists(path))
                continue;
            const QVariantMap table = LoadTable(path, "gHIDUsageVendorStrings");
            for (auto i = table.begin(); i != table.end(); ++i)
                gTables->vendor.insert(i.key(), i.value());
        }
    }
    return *gTables;
}

QString Hex4(uint32_t n)
{
    return QVFormat("0x%04lX", long(n));
}

// The long form (before the last colon) or the short form (after it; none without a colon).
std::optional<QString> Form(const QString& name, bool shortForm)
{
    const qsizetype colon = name.lastIndexOf(u':');
    if (!shortForm)
        return colon < 0 ? name : name.left(colon);
    if (colon < 0)
        return std::nullopt;
    return name.mid(colon + 1);
}

std::optional<QVariantMap> PageTable(uint32_t page)
{
    return PlistDictionary(Tables().base.value(Hex4(page)));
}

} // namespace

void IOHID_ResetUsageTablesForTesting()
{
    std::lock_guard lock(gTablesMutex);
    gTables.reset();
}

QString IOHIDDevice_CopyProduct(IOHIDDeviceRef device)
{
    if (!device)
        return QStringLiteral("NULL");
    if (const std::optional<QString> product = PlistString(device->properties.value(QStringLiteral("Product"))))
        return *product;
    return QVFormat("product id %ld", long(IOHIDDevice_GetProductID(device)));
}

QString IOHID_CopyUsagePage(uint32_t page)
{
    const std::optional<QVariantMap> table = PageTable(page);
    if (!table)
        return QVFormat("#%04lX", long(page));
    if (const std::optional<QString> name = PlistString(table->value(QStringLiteral("Name"))))
        return *name;
    QVAssertFailed("result");
    return QVFormat("#%04lX", long(page));
}

QString IOHID_CopyUsage(uint32_t page, uint32_t usage, bool shortForm)
{
    if (const std::optional<QVariantMap> table = PageTable(page))
    {
        if (const std::optional<QString> entry = PlistString(table->value(Hex4(usage))))
            if (const std::optional<QString> name = Form(*entry, shortForm))
                return *name;
        if (const std::optional<QString> format = PlistString(table->value(QStringLiteral("*"))))
            if (const std::optional<QString> name = Form(*format, shortForm))
            {
                // The format comes from a table file: only an integer placeholder is honoured.
                QString text = *name;
                const qsizetype at = text.indexOf(QStringLiteral("%d"));
                if (at >= 0)
                    text.replace(at, 2, QString::number(usage));
                return text;
            }
    }
    return QVFormat("#%d", int(usage));
}

QString IOHID_CopyUsageName(uint32_t page, uint32_t usage)
{
    const QString pageName = IOHID_CopyUsagePage(page);
    const QString usageName = IOHID_CopyUsage(page, usage, false);
    if (usageName.startsWith(pageName))
        return usageName;
    return QVFormat("%@ %@", pageName, usageName);
}

QString IOHIDDevice_CopyName(IOHIDDeviceRef device)
{
    uint32_t page = 0, usage = 0;
    IOHIDDevice_GetPageAndUsage(device, page, usage);
    return QVFormat("%@ (%@)", IOHIDDevice_CopyProduct(device), IOHID_CopyUsage(page, usage, false));
}

std::optional<QString> IOHID_CopyHIDExtraButtonName(const IOHIDElement& element, uint32_t value)
{
    if (!element.device)
        return std::nullopt;
    const QVariantMap& vendor = Tables().vendor;
    const QString deviceKey = QVFormat("0x%04lX:0x%04lX", long(IOHIDDevice_GetVendorID(element.device)),
                                       long(IOHIDDevice_GetProductID(element.device)));
    std::optional<QVariantMap> device = PlistDictionary(vendor.value(deviceKey));
    if (!device)
        return std::nullopt;
    if (const std::optional<QString> see = PlistString(device->value(QStringLiteral("See"))))
    {
        device = PlistDictionary(vendor.value(*see));
        if (!device)
        {
            QVAssertFailed("deviceDictionary");
            return std::nullopt;
        }
    }
    return PlistString(device->value(QVFormat("0x%04lX:0x%04lX", long(element.cookie), long(value))));
}

QString IOHID_CopyElementName(const IOHIDElement& element, uint32_t value, bool shortForm)
{
    std::optional<QString> name = IOHID_CopyHIDExtraButtonName(element, value);
    if (!name)
    {
        const QString usage = IOHID_CopyUsage(element.usagePage, element.usage, shortForm);
        if (!usage.startsWith(u'#'))
            name = usage;
    }
    const bool ledSwitch = element.usagePage == 0x08 && element.usage == 0x4B;
    if (!name || ledSwitch)
    {
        int n = 1;
        if (value != 0 && (value & (value - 1)) == 0)
            n = __builtin_ctz(value) + 1;
        name = ledSwitch ? QVFormat("%dx%d", int(element.cookie), n)
                         : QVFormat("%dx%dx%d", int(element.usage), int(element.cookie), n);
    }
    if (shortForm)
        return *name;
    return QVFormat("%@ %@", IOHIDDevice_CopyProduct(element.device), *name);
}
