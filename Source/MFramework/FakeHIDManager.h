// A device manager in the shape of a HID manager, over the platform's input devices: it finds
// every input device, opens each, delivers their input values and reports arrivals and removals
// on the main thread. Beside it, getters of device properties and the naming of devices and
// elements from the usage tables ("HIDUsageBaseStrings" and the vendor tables). Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QString>
#include <QVariantMap>

using IOReturn = int32_t;
constexpr IOReturn kIOReturnSuccess = 0;
constexpr IOReturn kIOReturnError = IOReturn(0xE00002BC);
constexpr IOReturn kIOReturnNotPermitted = IOReturn(0xE00002E2);
constexpr IOReturn kIOReturnUnsupported = IOReturn(0xE00002C7);

// A device as its properties: "VendorID", "ProductID", "Product", "PrimaryUsagePage",
// "PrimaryUsage", "DeviceUsagePage", "DeviceUsage" (numbers are qint64).
struct IOHIDDevice
{
    uint64_t id = 0;
    QVariantMap properties;
};
using IOHIDDeviceRef = const IOHIDDevice*;

struct IOHIDElement
{
    IOHIDDeviceRef device = nullptr;
    uint32_t type = 2; // 1 misc, 2 button, 3 axis
    uint32_t usagePage = 0;
    uint32_t usage = 0;
    uint32_t cookie = 0;
};
struct IOHIDValue
{
    IOHIDElement element;
    QByteArray bytes;
};
using IOHIDValueRef = const IOHIDValue*;

struct FakeHIDManager;
using FakeHIDManagerRef = FakeHIDManager*;
using IOHIDDeviceCallback = void (*)(void* context, IOReturn result, void* sender, IOHIDDeviceRef device);
using IOHIDValueCallback = void (*)(void* context, IOReturn result, void* sender, IOHIDValueRef value);

FakeHIDManagerRef FakeHIDManagerCreate();
void FakeHIDManagerDestroy(FakeHIDManagerRef manager);
void FakeHIDManagerSetDeviceMatchingAll(FakeHIDManagerRef manager);
void FakeHIDManagerRegisterDeviceMatchingCallback(FakeHIDManagerRef manager, IOHIDDeviceCallback callback,
                                                  void* context);
void FakeHIDManagerRegisterDeviceRemovalCallback(FakeHIDManagerRef manager, IOHIDDeviceCallback callback,
                                                 void* context);
void FakeHIDManagerRegisterInputValueCallback(FakeHIDManagerRef manager, IOHIDValueCallback callback,
                                              void* context);
// The one run loop is the main thread's; scheduling turns delivery on.
void FakeHIDManagerScheduleWithRunLoop(FakeHIDManagerRef manager);
void FakeHIDManagerUnscheduleFromRunLoop(FakeHIDManagerRef manager);
IOReturn FakeHIDManagerOpen(FakeHIDManagerRef manager);
IOReturn FakeHIDManagerClose(FakeHIDManagerRef manager);

// Getters: a null device gives 0, "NULL" or nothing.
void IOHIDDevice_GetLongProperty(IOHIDDeviceRef device, const QString& key, int64_t* result);
uint32_t IOHIDDevice_GetVendorID(IOHIDDeviceRef device);
uint32_t IOHIDDevice_GetProductID(IOHIDDeviceRef device);
QVariant IOHIDDevice_GetVendorIDSource(IOHIDDeviceRef device);
void IOHIDDevice_GetPageAndUsage(IOHIDDeviceRef device, uint32_t& page, uint32_t& usage);
// The value as an integer; -10000 minus the length for one longer than 4 bytes; -20000 for none.
int64_t IOHIDValue_SafeGetIntegerValue(IOHIDValueRef value);
const uint8_t* IOHIDValue_SafeGetBytePtr(IOHIDValueRef value);

// Names.
QString IOHIDDevice_CopyProduct(IOHIDDeviceRef device);
QString IOHID_CopyUsagePage(uint32_t page);
QString IOHID_CopyUsage(uint32_t page, uint32_t usage, bool shortForm);
QString IOHID_CopyUsageName(uint32_t page, uint32_t usage);
QString IOHIDDevice_CopyName(IOHIDDeviceRef device);
QString IOHID_CopyElementName(const IOHIDElement& element, uint32_t value, bool shortForm);
// The vendor table's name of an element, if any.
std::optional<QString> IOHID_CopyHIDExtraButtonName(const IOHIDElement& element, uint32_t value);

// Forgets the loaded usage tables so the next use reads them again (tests).
void IOHID_ResetUsageTablesForTesting();
