// A real keyboard made through uinput (vendor 0x1234, product 0x5678): its F13 is recorded in
// watch mode, and the recorded element then fires a Pressed trigger, read through evdev. Where
// /dev/uinput cannot be written the test skips; the simulated-device tests cover the same path.
#include <gtest/gtest.h>

#include <unistd.h>

#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>

#include "Platform/Evdev/EvdevInputDevices.h"
#include "TestSupport.h"
#include "TriggerTestSupport.h"
#include "Triggers/THIDTriggerManager.h"
#include "XCAF/XNotificationCenter.h"

namespace
{

struct UinputKeyboard
{
    libevdev* dev = nullptr;
    libevdev_uinput* uinput = nullptr;
    ~UinputKeyboard()
    {
        if (uinput)
            libevdev_uinput_destroy(uinput);
        if (dev)
            libevdev_free(dev);
    }
    void Key(unsigned code, int value)
    {
        libevdev_uinput_write_event(uinput, EV_KEY, code, value);
        libevdev_uinput_write_event(uinput, EV_SYN, SYN_REPORT, 0);
    }
};

} // namespace

TEST(HIDUinput, AKeyRecordedInWatchModeFiresAPressedTrigger)
{
    if (access("/dev/uinput", W_OK) != 0)
        GTEST_SKIP() << "/dev/uinput is not writable here, so no real input device can be made";
    QV_REQUIRE_PRIVATE_BUS();
    UinputKeyboard keyboard;
    keyboard.dev = libevdev_new();
    libevdev_set_name(keyboard.dev, "Quavrel Test Keyboard");
    libevdev_set_id_bustype(keyboard.dev, BUS_USB);
    libevdev_set_id_vendor(keyboard.dev, 0x1234);
    libevdev_set_id_product(keyboard.dev, 0x5678);
    libevdev_enable_event_type(keyboard.dev, EV_KEY);
    libevdev_enable_event_code(keyboard.dev, EV_KEY, KEY_F13, nullptr);
    libevdev_enable_event_code(keyboard.dev, EV_KEY, KEY_A, nullptr);
    ASSERT_EQ(libevdev_uinput_create_from_device(keyboard.dev, LIBEVDEV_UINPUT_OPEN_MANAGED, &keyboard.uinput), 0);

    const std::shared_ptr<Platform::EvdevInputDevices> devices = Platform::EvdevInputDevices::Open();
    ASSERT_TRUE(devices);
    // The device node appears once udev has made it.
    const bool listed = TestSupport::RunMainLoopUntil([&] {
        const auto present = devices->Enumerate();
        return present && std::any_of(present->begin(), present->end(), [](const auto& d) {
                   return d.vendorID == 0x1234 && d.productID == 0x5678;
               });
    });
    if (!listed)
        GTEST_SKIP() << "the uinput device got no /dev/input node (no udev here)";
    Platform::InputDevices::Install(devices);
    TTriggerManagerDomain::CreateTriggerManagers();
    THIDTriggerManager* manager = THIDTriggerManager::GetManager();
    ASSERT_TRUE(manager);

    std::optional<QVariantMap> recorded;
    auto observer = BlockNotificationObserver::blockNotificationObserver(
        QStringLiteral("QV_GotHIDTriggers"),
        [&](const std::optional<QVariantMap>& info) { recorded = info.value_or(QVariantMap()); });
    manager->WatchForHIDTriggers();
    ASSERT_TRUE(THIDTriggerManager::IsListening());
    keyboard.Key(KEY_F13, 1);
    keyboard.Key(KEY_F13, 0);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return recorded.has_value(); }));
    EXPECT_EQ(recorded->value(QStringLiteral("ElementVendorID")), QVariant(qint64(0x1234)));
    EXPECT_EQ(recorded->value(QStringLiteral("ElementUsagePage")), QVariant(qint64(7)));
    EXPECT_EQ(recorded->value(QStringLiteral("ElementUsage")), QVariant(qint64(0x68)));
    manager->StopWatchingForHIDTriggers();

    TriggerTests::RecordingMacro macro;
    THIDTrigger trigger;
    QString name, shortName;
    HIDTriggerElement element;
    THIDTrigger::LoadHIDTriggerElementFromDictionary(*recorded, name, shortName, element);
    trigger.SetElement(element, name, shortName);
    trigger.SetModifiers(false, 0);
    trigger.SetMacro(&macro);
    TTriggerManagerDomain::InsertTrigger(&trigger);
    trigger.Register();
    keyboard.Key(KEY_F13, 1);
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return !macro.values.isEmpty(); }));
    EXPECT_EQ(macro.values.value(0), QStringLiteral("F13"));
    keyboard.Key(KEY_F13, 0);
    TTriggerManagerDomain::RemoveTrigger(&trigger);
    TTriggerManagerDomain::Terminate();
    TTriggerManagerDomain::CreateTriggerManagers();
    Platform::InputDevices::Install(nullptr);
}
