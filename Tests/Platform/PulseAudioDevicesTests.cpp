// The pulse server's sound devices on a server of the test's own, through the process's one
// pulse connection.
#include <gtest/gtest.h>

#include <QProcess>

#include "OutsidePrograms.h"
#include "Platform/Pulse/PulseAudioDevices.h"
#include "Platform/Pulse/PulseConnection.h"
#include "Platform/Pulse/PulseSoundPlayer.h"
#include "PrivatePulseServer.h"
#include "TestSupport.h"

namespace
{
using TestSupport::OutsideProgram;
using TestSupport::RunMainLoopUntil;

bool Pactl(const QString& server, const QStringList& arguments)
{
    QProcess pactl;
    pactl.start(OutsideProgram("pactl"), QStringList{QStringLiteral("-s"), server} + arguments);
    return pactl.waitForFinished(10000) && pactl.exitCode() == 0;
}

TEST(PulseAudioDevicesTest, ListsChoosesMutesAndHearsOfChangesOnAPrivateServer)
{
    TestSupport::PrivatePulseServer server({QStringLiteral("Speakers"), QStringLiteral("Headphones")});
    ASSERT_TRUE(server) << server.Error().toStdString();
    auto opened = Platform::PulseAudioDevices::Connect(server.Address());
    ASSERT_TRUE(opened) << opened.error().toStdString();
    Platform::PulseAudioDevices& devices = *opened.value();

    // Interface sounds and devices share the one connection.
    ASSERT_TRUE(Platform::PulseSoundPlayer::Connect(server.Address()));
    const auto connection = Platform::PulseConnection::Existing();
    EXPECT_EQ(connection, Platform::PulseConnection::Open(server.Address()).value());

    const auto list = devices.List();
    ASSERT_TRUE(list);
    QStringList outputs;
    for (const Platform::AudioDevice& device : *list)
    {
        EXPECT_FALSE(device.input) << "a null sink's monitor is no input: " << device.uid.toStdString();
        // Measured: null sinks have no ports, so the description names them.
        EXPECT_FALSE(device.activePort);
        outputs << device.uid + QLatin1Char('=') + device.name;
    }
    EXPECT_EQ(outputs, (QStringList{QStringLiteral("Speakers=Speakers"), QStringLiteral("Headphones=Headphones")}));

    std::vector<Platform::AudioDevices::Change> changes;
    const int token = devices.Observe([&](const Platform::AudioDevices::Change& change) { changes.push_back(change); });
    ASSERT_NE(token, 0);
    const auto defaultChanges = [&]
    { return std::count_if(changes.begin(), changes.end(), [](const auto& change) { return change.defaultOutput; }); };

    ASSERT_EQ(devices.SetDefaultDevice(false, QStringLiteral("Headphones")), 0);
    EXPECT_EQ(devices.DefaultDevice(false), QStringLiteral("Headphones"));
    ASSERT_TRUE(RunMainLoopUntil([&] { return defaultChanges() >= 1; }, 10));
    ASSERT_TRUE(Pactl(server.Address(), {QStringLiteral("set-default-sink"), QStringLiteral("Speakers")}));
    ASSERT_TRUE(RunMainLoopUntil([&] { return defaultChanges() >= 2; }, 10)) << "another client's change is heard";
    EXPECT_EQ(devices.DefaultDevice(false), QStringLiteral("Speakers"));
    EXPECT_NE(devices.SetDefaultDevice(false, QStringLiteral("nowhere")), 0);

    const uint32_t speakers = list->front().id;
    bool muted = true;
    ASSERT_EQ(devices.ReadMute(speakers, muted), 0);
    EXPECT_FALSE(muted);
    ASSERT_EQ(devices.WriteMute(speakers, true), 0);
    ASSERT_EQ(devices.ReadMute(speakers, muted), 0);
    EXPECT_TRUE(muted);
    EXPECT_NE(devices.ReadMute(999, muted), 0) << "no such output";
    devices.StopObserving(token);
}
} // namespace
