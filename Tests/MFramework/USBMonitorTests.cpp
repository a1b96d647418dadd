// The USB monitor over the simulated udev source, the names it reads from devices, and the real
// udev source as far as this machine allows.
#include <gtest/gtest.h>

#include <QDir>

#include "LogTestSupport.h"
#include "MFramework/USBMonitor.h"
#include "Platform/Simulated/SimulatedUSBDevices.h"
#include "Platform/Udev/UdevUSBDevices.h"
#include "TestSupport.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"

namespace
{
using Platform::SimulatedUSBDevices;
using Platform::USBDevices;

class USBMonitorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QV_REQUIRE_PRIVATE_BUS();
        USBDevices::Install(mDevices);
        mObserver = BlockNotificationObserver::blockNotificationObserver(
            QStringLiteral("QV_USBDeviceChange"),
            [this](const std::optional<QVariantMap>& info)
            {
                const QVariantMap map = info.value_or(QVariantMap());
                const bool attached = PlistBool(map.value(QStringLiteral("Attached"))).value_or(false);
                mPosts << (attached ? QStringLiteral("+") : QStringLiteral("-")) +
                              PlistString(map.value(QStringLiteral("Name"))).value_or(QStringLiteral("?"));
            });
    }
    void TearDown() override
    {
        USBMonitor::Stop();
        USBDevices::Install(nullptr);
    }

    // Waits until the monitor has handled what the source reported and its posts came back.
    void Settle()
    {
        TestSupport::RunPendingEvents();
        ASSERT_TRUE(TestSupport::DrainBus());
    }

    std::shared_ptr<SimulatedUSBDevices> mDevices = std::make_shared<SimulatedUSBDevices>();
    std::shared_ptr<BlockNotificationObserver> mObserver;
    QStringList mPosts;
};

TEST_F(USBMonitorTest, RecordsEachDeviceAndAnnouncesOnlyChangesAfterTheStart)
{
    mDevices->Attach(QStringLiteral("/sys/devices/usb1/1-1"), QStringLiteral("Keyboard"));
    USBMonitor::Start();
    Settle();
    EXPECT_EQ(USBMonitor::Devices(), QStringList{QStringLiteral("Keyboard")})
        << "present at the start: listed";
    EXPECT_TRUE(mPosts.isEmpty()) << "but not announced";

    // Two identical sticks are two devices.
    mDevices->Attach(QStringLiteral("/sys/devices/usb1/1-2"), QStringLiteral("Stick"));
    mDevices->Attach(QStringLiteral("/sys/devices/usb2/2-1"), QStringLiteral("Stick"));
    Settle();
    EXPECT_EQ(USBMonitor::Devices(),
              (QStringList{QStringLiteral("Keyboard"), QStringLiteral("Stick"), QStringLiteral("Stick")}));
    EXPECT_EQ(mPosts, (QStringList{QStringLiteral("+Stick"), QStringLiteral("+Stick")}));

    ASSERT_TRUE(mDevices->Detach(QStringLiteral("/sys/devices/usb1/1-2")));
    Settle();
    EXPECT_EQ(USBMonitor::Devices(), (QStringList{QStringLiteral("Keyboard"), QStringLiteral("Stick")}))
        << "detaching one removes one";
    EXPECT_EQ(mPosts,
              (QStringList{QStringLiteral("+Stick"), QStringLiteral("+Stick"), QStringLiteral("-Stick")}));

    // After the stop nothing is recorded or announced.
    USBMonitor::Stop();
    EXPECT_TRUE(USBMonitor::Devices().isEmpty());
    mDevices->Attach(QStringLiteral("/sys/devices/usb1/1-3"), QStringLiteral("Late"));
    Settle();
    EXPECT_EQ(mPosts.size(), 3);
}

TEST_F(USBMonitorTest, ARemovalOfAnUnknownDeviceIsReportedAndIgnored)
{
    USBMonitor::Start();
    mDevices->Attach(QStringLiteral("/sys/devices/usb1/1-1"), QStringLiteral("Mouse"));
    Settle();
    ScopedLogPreferences log({});
    // Listed without a report (as if it came and went between the enumeration and the monitor).
    mDevices->SetDeviceNames({QStringLiteral("Ghost")});
    ASSERT_TRUE(mDevices->Detach(QStringLiteral("/sys/devices/simulated/usb1")));
    Settle();
    EXPECT_EQ(log.Lines().filter(QStringLiteral("Assertion Failed: pDeviceData")).size(), 1);
    EXPECT_EQ(USBMonitor::Devices(), QStringList{QStringLiteral("Mouse")});
    EXPECT_EQ(mPosts, QStringList{QStringLiteral("+Mouse")});
}

TEST(USBDeviceNames, ProductStringsBecomePrintableText)
{
    struct Case
    {
        QByteArray bytes;
        QString name;
    };
    const Case cases[] = {
        {"USB Receiver", QStringLiteral("USB Receiver")},
        {"Cl\xc3\xa9 USB", QStringLiteral("Clé USB")},                       // valid UTF-8 is kept
        {"Bad \xff\xfe name", QStringLiteral("Bad ?? name")},                // anything else is read as ASCII
        {"Line\nbreak\ttab\x1b[31m", QStringLiteral("Line break tab [31m")}, // no control characters
        {"", QString()},
        {QByteArray(400, 'x'), QString(126, u'x')}, // bounded
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bytes.toStdString());
        EXPECT_EQ(USBDevices::NameFromProductBytes(c.bytes), c.name);
    }
}

TEST(SimulatedUSBFile, LinesArePathTabName)
{
    const auto devices = SimulatedUSBDevices::ParseDeviceFile(
        "/sys/a\tOne\nno tab here\n\tNo path\n/sys/b\tTwo\n/sys/a\tDuplicate path\n/sys/c\t\n");
    ASSERT_EQ(devices.size(), 3u);
    EXPECT_EQ(devices[0].path, QStringLiteral("/sys/a"));
    EXPECT_EQ(devices[0].name, QStringLiteral("One"));
    EXPECT_EQ(devices[1].name, QStringLiteral("Two"));
    EXPECT_EQ(devices[2].name, QString()) << "a device without a product string";
}

// The real source reads sysfs; its monitor needs the udev daemon, which containers lack.
TEST(UdevUSBDevices, EnumeratesFromSysfsAndSaysWhenItCannotWatch)
{
    auto udev = Platform::UdevUSBDevices::Open();
    ASSERT_NE(udev, nullptr);
    const auto devices = udev->Enumerate();
    ASSERT_TRUE(devices) << devices.error().toStdString();
    const int usbDevices = int(QDir(QStringLiteral("/sys/bus/usb/devices"))
                                   .entryList(QStringList{QStringLiteral("usb*"), QStringLiteral("*-*")},
                                              QDir::Dirs | QDir::NoDotAndDotDot)
                                   .filter(QRegularExpression(QStringLiteral(R"(^(usb\d+|\d+-[\d.]+)$)")))
                                   .size());
    EXPECT_EQ(int(devices->size()), usbDevices) << "one record for each device sysfs lists";
    for (const auto& device : *devices)
        EXPECT_TRUE(device.path.startsWith(QLatin1String("/sys/"))) << device.path.toStdString();

    const auto watching = udev->Watch([](const USBDevices::Device&, bool) {});
    if (QFile::exists(QStringLiteral("/run/udev/control")))
        EXPECT_TRUE(watching) << watching.error().toStdString();
    else
    {
        ASSERT_FALSE(watching);
        EXPECT_EQ(watching.error(), QStringLiteral("Watching USB devices is not available on this system"));
    }
    udev->Unwatch();
}

} // namespace
