// The device manager over the simulated input devices (open results, the initial enumeration,
// arrivals and removals), the value and property getters, the naming of devices and elements
// from the usage tables, and the report-descriptor reader behind the devices' usage pages.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "Defines/QVPreferences.h"
#include "MFramework/FakeHIDManager.h"
#include "Platform/Evdev/EvdevInputDevices.h"
#include "Platform/Simulated/SimulatedInputDevices.h"
#include "TestSupport.h"

namespace
{

using Platform::InputDevices;

struct Calls
{
    std::vector<std::pair<uint64_t, IOReturn>> matched;
    std::vector<uint64_t> removed;
};

void Matched(void* context, IOReturn result, void*, IOHIDDeviceRef device)
{
    static_cast<Calls*>(context)->matched.emplace_back(device->id, result);
}

void Removed(void* context, IOReturn, void*, IOHIDDeviceRef device)
{
    static_cast<Calls*>(context)->removed.push_back(device->id);
}

class FakeHIDManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { InputDevices::Install(mDevices); }
    void TearDown() override { InputDevices::Install(nullptr); }
    bool Drain()
    {
        return TestSupport::RunMainLoopUntil([&] { return mDevices->Pending() == 0; });
    }
    std::shared_ptr<Platform::SimulatedInputDevices> mDevices = std::make_shared<Platform::SimulatedInputDevices>();
};

TEST_F(FakeHIDManagerTest, OpenResultsInitialEnumerationArrivalsAndRemovals)
{
    // Every device refuses: the first failure comes back.
    mDevices->Attach({1, QStringLiteral("A"), 1, 1, 1, 6}, false);
    mDevices->Attach({2, QStringLiteral("B"), 1, 2, 1, 6}, false);
    FakeHIDManagerRef refused = FakeHIDManagerCreate();
    FakeHIDManagerSetDeviceMatchingAll(refused);
    EXPECT_EQ(FakeHIDManagerOpen(refused), kIOReturnNotPermitted);
    FakeHIDManagerDestroy(refused);

    // One of three opens: success.
    mDevices->Attach({3, QStringLiteral("C"), 1, 3, 1, 6});
    Calls calls;
    FakeHIDManagerRef manager = FakeHIDManagerCreate();
    FakeHIDManagerSetDeviceMatchingAll(manager);
    FakeHIDManagerScheduleWithRunLoop(manager);
    FakeHIDManagerRegisterDeviceMatchingCallback(manager, Matched, &calls);
    FakeHIDManagerRegisterDeviceRemovalCallback(manager, Removed, &calls);
    EXPECT_EQ(FakeHIDManagerOpen(manager), kIOReturnSuccess);
    EXPECT_TRUE(mDevices->IsOpen(3));
    // The initial enumeration reports every device once, after the call.
    EXPECT_TRUE(calls.matched.empty());
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return calls.matched.size() == 3; }));

    mDevices->Attach({4, QStringLiteral("D"), 1, 4, 1, 6});
    mDevices->Detach(1);
    ASSERT_TRUE(Drain());
    ASSERT_EQ(calls.matched.size(), 4u);
    EXPECT_EQ(calls.matched.back(), (std::pair<uint64_t, IOReturn>(4, kIOReturnSuccess)));
    EXPECT_TRUE(mDevices->IsOpen(4));
    EXPECT_EQ(calls.removed, std::vector<uint64_t>{1});
    FakeHIDManagerDestroy(manager);
    EXPECT_FALSE(mDevices->IsOpen(3));
    EXPECT_FALSE(mDevices->IsWatched());

    // Where the system lists no devices at all, opening fails.
    InputDevices::Install(nullptr);
    FakeHIDManagerRef none = FakeHIDManagerCreate();
    FakeHIDManagerSetDeviceMatchingAll(none);
    EXPECT_NE(FakeHIDManagerOpen(none), kIOReturnSuccess);
    FakeHIDManagerDestroy(none);
}

TEST(FakeHIDManagerGetters, ValuesPropertiesAndNames)
{
    IOHIDValue six{{}, QByteArray(6, '\1')};
    EXPECT_EQ(IOHIDValue_SafeGetIntegerValue(&six), -10006);
    IOHIDValue two{{}, QByteArray("\x34\x12", 2)};
    EXPECT_EQ(IOHIDValue_SafeGetIntegerValue(&two), 0x1234);

    IOHIDDevice keyboard{1, {{QStringLiteral("ProductID"), qint64(0x15678)},
                             {QStringLiteral("VendorID"), qint64(0x1234)},
                             {QStringLiteral("DeviceUsagePage"), qint64(1)},
                             {QStringLiteral("DeviceUsage"), qint64(0)},
                             {QStringLiteral("PrimaryUsagePage"), qint64(1)},
                             {QStringLiteral("PrimaryUsage"), qint64(6)}}};
    EXPECT_EQ(IOHIDDevice_GetProductID(&keyboard), 0x5678u);
    uint32_t page = 0, usage = 0;
    IOHIDDevice_GetPageAndUsage(&keyboard, page, usage);
    EXPECT_EQ(page, 1u);
    EXPECT_EQ(usage, 6u);
    EXPECT_EQ(IOHIDDevice_CopyProduct(&keyboard), QStringLiteral("product id 22136"));
    EXPECT_EQ(IOHIDDevice_CopyName(&keyboard), QStringLiteral("product id 22136 (Keyboard)"));
    EXPECT_EQ(IOHIDDevice_CopyProduct(nullptr), QStringLiteral("NULL"));

    struct Row
    {
        uint32_t page, usage;
        bool shortForm;
        const char* name;
    };
    const Row rows[] = {
        {9, 5, false, "Button 5"},        {9, 5, true, "B5"},
        {7, 0x68, false, "Keyboard F13"}, {7, 0x68, true, "F13"},
        {0x0C, 0xB7, false, "Stop"},      {0x0C, 0xB7, true, "#183"}, // no short form, no "*"
        {0xFF00, 1, false, "#1"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(IOHID_CopyUsage(row.page, row.usage, row.shortForm), QString::fromUtf8(row.name));
    }
    EXPECT_EQ(IOHID_CopyUsagePage(0xFF00), QStringLiteral("#FF00"));
    EXPECT_EQ(IOHID_CopyUsageName(7, 0x68), QStringLiteral("Keyboard F13"));
    EXPECT_EQ(IOHID_CopyUsageName(0x0C, 0xE2), QStringLiteral("Consumer Mute"));

    // Elements: a usage name, or a made-up one from usage, cookie and value bit.
    IOHIDDevice pad{2, {{QStringLiteral("Product"), QStringLiteral("Pad")}}};
    EXPECT_EQ(IOHID_CopyElementName({&pad, 2, 9, 3, 290}, 1, false), QStringLiteral("Pad Button 3"));
    EXPECT_EQ(IOHID_CopyElementName({&pad, 2, 0xFF00, 7, 290}, 4, true), QStringLiteral("7x290x3"));
    EXPECT_EQ(IOHID_CopyElementName({&pad, 2, 8, 0x4B, 12}, 1, true), QStringLiteral("12x1"));
}

TEST(FakeHIDManagerNames, VendorTablesFromTheApplicationSupportFolderFollowSee)
{
    const QString path = QVPreferences::FilePath(QStringLiteral("HIDUsageExtraStrings.plist"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>0x1234:0x5678</key><dict><key>See</key><string>0x1234:0x0001</string></dict>
<key>0x1234:0x0001</key><dict><key>0x0120:0x0001</key><string>Foot Pedal Left</string></dict>
<key>0x1234:0x0002</key><dict><key>See</key><string>0x9999:0x9999</string></dict>
</dict></plist>)");
    file.close();
    IOHID_ResetUsageTablesForTesting();
    IOHIDDevice pedal{1, {{QStringLiteral("VendorID"), qint64(0x1234)}, {QStringLiteral("ProductID"), qint64(0x5678)}}};
    EXPECT_EQ(IOHID_CopyElementName({&pedal, 2, 9, 1, 0x120}, 1, true), QStringLiteral("Foot Pedal Left"));
    IOHIDDevice broken{2, {{QStringLiteral("VendorID"), qint64(0x1234)}, {QStringLiteral("ProductID"), qint64(2)}}};
    EXPECT_EQ(IOHID_CopyElementName({&broken, 2, 9, 1, 0x120}, 1, true), QStringLiteral("B1"));
    QFile::remove(path);
    IOHID_ResetUsageTablesForTesting();
}

TEST(HIDReportDescriptor, FirstPageAndUsageWithinTheBytes)
{
    struct Row
    {
        const char* title;
        std::vector<uint8_t> bytes;
        bool found;
        uint32_t page, usage;
    };
    const Row rows[] = {
        {"keyboard", {0x05, 0x01, 0x09, 0x06, 0xA1, 0x01}, true, 1, 6},
        {"two-byte page", {0x06, 0x00, 0xFF, 0x09, 0x01}, true, 0xFF00, 1},
        {"extended usage carries its page", {0x0B, 0x01, 0x00, 0x0C, 0x00}, true, 0x0C, 1},
        {"long item skipped", {0xFE, 0x02, 0x10, 0xAA, 0xBB, 0x05, 0x09, 0x09, 0x02}, true, 9, 2},
        {"truncated data", {0x05, 0x01, 0x0A, 0x01}, false, 0, 0},
        {"long item past the end", {0xFE, 0x40, 0x10, 0x00}, false, 0, 0},
        {"empty", {}, false, 0, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.title);
        uint32_t page = 0, usage = 0;
        EXPECT_EQ(Platform::EvdevInputDevices::PageAndUsageFromReportDescriptor(row.bytes.data(), row.bytes.size(),
                                                                                page, usage),
                  row.found);
        if (row.found)
        {
            EXPECT_EQ(page, row.page);
            EXPECT_EQ(usage, row.usage);
        }
    }
    EXPECT_EQ(Platform::EvdevInputDevices::HIDUsageOfCode(183), 0x070068u); // F13
    EXPECT_EQ(Platform::EvdevInputDevices::HIDUsageOfCode(0x110), 0x090001u); // left mouse button
}

} // namespace
