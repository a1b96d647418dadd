// The sound devices as actions and the audio trigger see them, over the simulated source: lists
// and their order, finding, choosing and muting devices with their failure texts, and the
// watch of the default output's name.
#include <gtest/gtest.h>

#include "MFramework/AudioOutputDevices.h"
#include "MFramework/QVAudioDevices.h"
#include "Platform/Simulated/SimulatedAudioDevices.h"
#include "TestSupport.h"

namespace
{
using Platform::AudioDevice;
using Platform::SimulatedAudioDevices;
using TestSupport::RunMainLoopUntil;

class AudioDevicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mDevices = std::make_shared<SimulatedAudioDevices>();
        mDevices->devices = {
            {0, QStringLiteral("alsa_output.pci.analog"), QStringLiteral("Built-in Audio"), false,
             QStringLiteral("Speakers")},
            {1, QStringLiteral("usb_dac"), QStringLiteral("USB DAC"), false, std::nullopt},
            {0, QStringLiteral("alsa_input.pci.analog"), QStringLiteral("Built-in Microphone"), true, std::nullopt},
        };
        mDevices->defaultOutput = QStringLiteral("alsa_output.pci.analog");
        mDevices->defaultInput = QStringLiteral("alsa_input.pci.analog");
        mDevices->muted = {{0, false}, {1, true}};
        Platform::AudioDevices::Install(mDevices);
    }
    void TearDown() override { Platform::AudioDevices::Install(nullptr); }

    std::shared_ptr<SimulatedAudioDevices> mDevices;
};

QStringList Names(const std::optional<std::vector<QVAudioDeviceData>>& devices)
{
    QStringList names;
    for (const QVAudioDeviceData& device : devices.value_or(std::vector<QVAudioDeviceData>{}))
        names << device.name();
    return names;
}

TEST(AudioDeviceOrdering, OutputsFirstThenNameIgnoringCaseThenUIDThenNumber)
{
    // Each record orders before the next.
    const QVAudioDeviceData ordered[] = {
        {QStringLiteral("alpha"), QStringLiteral("z"), false, 9}, {QStringLiteral("Beta"), QStringLiteral("a"), false, 9},
        {QStringLiteral("beta"), QStringLiteral("b"), false, 1},  {QStringLiteral("beta"), QStringLiteral("b"), false, 2},
        {QStringLiteral("Aardvark"), QStringLiteral("a"), true, 0},
    };
    for (size_t i = 0; i + 1 < std::size(ordered); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_LT(ordered[i].compare(ordered[i + 1]), 0);
        EXPECT_GT(ordered[i + 1].compare(ordered[i]), 0);
    }
    EXPECT_EQ(ordered[2].compare(ordered[2]), 0);
}

TEST_F(AudioDevicesTest, ListsFindsAndReportsTheSelectedDevices)
{
    EXPECT_EQ(Names(QVAudioDevices::Devices(kAudioDeviceDirectionOutput)),
              (QStringList{QStringLiteral("Built-in Audio"), QStringLiteral("USB DAC")}));
    EXPECT_EQ(Names(QVAudioDevices::Devices(kAudioDeviceDirectionSystemOutput)),
              Names(QVAudioDevices::Devices(kAudioDeviceDirectionOutput)));
    EXPECT_EQ(Names(QVAudioDevices::Devices(kAudioDeviceDirectionInput)), QStringList{QStringLiteral("Built-in Microphone")});

    // The system output is the default output: the server has no device of its own for alerts.
    EXPECT_EQ(QVAudioDevices::Device(kAudioDeviceDirectionOutput)->uid(), QStringLiteral("alsa_output.pci.analog"));
    EXPECT_EQ(QVAudioDevices::Device(kAudioDeviceDirectionSystemOutput), QVAudioDevices::Device(kAudioDeviceDirectionOutput));
    EXPECT_EQ(QVAudioDevices::Device(kAudioDeviceDirectionInput)->did(), 0u) << "the server's index 0 is a device";

    const struct
    {
        bool input;
        std::optional<QString> text;
        std::optional<uint32_t> found;
    } finds[] = {
        {false, QStringLiteral("usb_dac"), 1},
        {false, QStringLiteral("usb dac"), 1},                   // by name, ignoring case
        {false, QStringLiteral("USB_DAC"), std::nullopt},       // a uid is exact
        {true, QStringLiteral("usb_dac"), std::nullopt},        // not an input
        {true, QStringLiteral("BUILT-IN MICROPHONE"), 0},
        {false, std::nullopt, std::nullopt},
    };
    for (const auto& find : finds)
    {
        SCOPED_TRACE(find.text.value_or(QStringLiteral("(none)")).toStdString());
        EXPECT_EQ(QVAudioDevices::FindDevice(find.input, find.text), find.found);
    }

    mDevices->unreadable = true;
    EXPECT_FALSE(QVAudioDevices::Devices(kAudioDeviceDirectionOutput));
    EXPECT_FALSE(QVAudioDevices::Device(kAudioDeviceDirectionOutput));
}

TEST_F(AudioDevicesTest, SettingAndMutingAnswerWithTheirTexts)
{
    EXPECT_EQ(QVAudioDevices::SetDevice(kAudioDeviceDirectionOutput, QStringLiteral("USB DAC")), std::nullopt);
    EXPECT_EQ(mDevices->defaultOutput, QStringLiteral("usb_dac")) << "a name is turned into the server's uid";

    const struct
    {
        AudioDeviceDirectionType direction;
        std::optional<QString> uid;
        int serverError;
        const char* text;
    } sets[] = {
        {kAudioDeviceDirectionOutput, std::nullopt, 0, "bad uid"},
        {kAudioDeviceDirectionOutput, QStringLiteral("nowhere"), 0, "device not found"},
        {kAudioDeviceDirectionInput, QStringLiteral("usb_dac"), 0, "device not found"},
        {kAudioDeviceDirectionOutput, QStringLiteral("usb_dac"), 17, "error 17"},
        {kAudioDeviceDirectionSystemOutput, QStringLiteral("usb_dac"), 0,
         "Setting the system output device is not available on this system"},
    };
    for (const auto& set : sets)
    {
        SCOPED_TRACE(set.text);
        mDevices->setDefaultFailure = set.serverError;
        EXPECT_EQ(QVAudioDevices::SetDevice(set.direction, set.uid), QString::fromUtf8(set.text));
    }
    mDevices->setDefaultFailure = 0;

    // Toggling flips the state it reads; mute and unmute write theirs.
    EXPECT_EQ(QVAudioDevices::SetOutputDeviceMute(QStringLiteral("usb_dac"), kAudioDeviceToggle), std::nullopt);
    EXPECT_FALSE(mDevices->muted[1]);
    EXPECT_EQ(QVAudioDevices::SetOutputDeviceMute(kAudioDeviceToggle), std::nullopt);
    EXPECT_TRUE(mDevices->muted[1]) << "the selected output is usb_dac now";
    EXPECT_EQ(QVAudioDevices::SetSystemOutputDeviceMute(kAudioDeviceUnmute), std::nullopt);
    EXPECT_FALSE(mDevices->muted[1]) << "the system output's mute is the default output's";

    EXPECT_EQ(QVAudioDevices::SetOutputDeviceMute(QStringLiteral("Built-in Microphone"), kAudioDeviceMute),
              QStringLiteral("device not found"));
    mDevices->muted.erase(0);
    EXPECT_EQ(QVAudioDevices::SetOutputDeviceMute(QStringLiteral("Built-in Audio"), kAudioDeviceToggle),
              QStringLiteral("getting mute state for toggle with error 22"))
        << "a device without a mute state answers with the reading error";
    mDevices->writeMuteFailure = 5;
    EXPECT_EQ(QVAudioDevices::SetOutputDeviceMute(QStringLiteral("usb_dac"), kAudioDeviceMute),
              QStringLiteral("setting mute state with error 5"));

    // No sound server: no devices, and every choice is of a device not found.
    Platform::AudioDevices::Install(nullptr);
    EXPECT_TRUE(QVAudioDevices::Devices(kAudioDeviceDirectionOutput)->empty());
    EXPECT_EQ(QVAudioDevices::SetDevice(kAudioDeviceDirectionOutput, QStringLiteral("usb_dac")),
              QStringLiteral("device not found"));
    EXPECT_EQ(QVAudioDevices::SetOutputDeviceMute(kAudioDeviceToggle), QStringLiteral("device not found"));
}

TEST_F(AudioDevicesTest, OnlyTheFirstHundredDevicesAreLookedAt)
{
    mDevices->devices.clear();
    for (uint32_t i = 0; i < 120; ++i)
        mDevices->devices.push_back({i, QStringLiteral("sink%1").arg(i, 3, 10, QChar(u'0')),
                                     QStringLiteral("Sink %1").arg(i, 3, 10, QChar(u'0')), false, std::nullopt});
    const auto outputs = QVAudioDevices::Devices(kAudioDeviceDirectionOutput);
    ASSERT_EQ(outputs->size(), 100u);
    EXPECT_EQ(outputs->back().uid(), QStringLiteral("sink099"));
    EXPECT_EQ(QVAudioDevices::FindDevice(false, QStringLiteral("sink100")), std::nullopt);
}

TEST_F(AudioDevicesTest, TheOutputNameFollowsTheDefaultAndTheFirstDefaultsPort)
{
    EXPECT_EQ(AudioOutputDevices::Get(), QStringLiteral("Speakers")) << "a device with ports is named by its port";
    QStringList reported;
    const uint64_t token = AudioOutputDevices::StartMonitoring([&](const QString& name) { reported << name; });
    const auto waitFor = [&](qsizetype count) { return RunMainLoopUntil([&] { return reported.size() >= count; }, 5); };

    // Headphones plugged into the default output: the port changes, the device does not.
    mDevices->ChangePort(0, QStringLiteral("Headphones"));
    ASSERT_TRUE(waitFor(1));
    // A change that leaves the name as it was says nothing; the next real one shows that.
    mDevices->ChangePort(0, QStringLiteral("Headphones"));
    mDevices->SwitchDefaultOutput(QStringLiteral("usb_dac"));
    ASSERT_TRUE(waitFor(2));
    EXPECT_EQ(reported, (QStringList{QStringLiteral("Headphones"), QStringLiteral("USB DAC")}));

    // The port watch stays on the device that was the default when watching began.
    mDevices->devices[1].activePort = QStringLiteral("Line Out");
    mDevices->ChangePort(1, QStringLiteral("Line Out"));
    mDevices->SwitchDefaultOutput(QStringLiteral("alsa_output.pci.analog"));
    ASSERT_TRUE(waitFor(3));
    EXPECT_EQ(reported, (QStringList{QStringLiteral("Headphones"), QStringLiteral("USB DAC"), QStringLiteral("Headphones")}));

    AudioOutputDevices::StopMonitoring(token);
    mDevices->SwitchDefaultOutput(QStringLiteral("usb_dac"));
    const uint64_t later = AudioOutputDevices::StartMonitoring([&](const QString& name) { reported << name; });
    mDevices->SwitchDefaultOutput(QStringLiteral("alsa_output.pci.analog"));
    ASSERT_TRUE(waitFor(4));
    EXPECT_EQ(reported.size(), 4) << "nothing was reported while no one listened";
    AudioOutputDevices::StopMonitoring(later);
}
} // namespace
