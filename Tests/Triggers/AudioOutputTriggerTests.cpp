// The audio-output-device trigger's manager fed by the simulated sound devices.
#include <gtest/gtest.h>

#include <list>

#include "Platform/Simulated/SimulatedAudioDevices.h"
#include "TestSupport.h"
#include "TriggerTestSupport.h"
#include "Triggers/TAudioOutputDeviceTriggerManager.h"

namespace
{
using TriggerTests::RecordingMacro;
using TestSupport::RunMainLoopUntil;

class AudioOutputTriggerTest : public TriggerTests::TriggerTest
{
protected:
    void SetUp() override
    {
        mDevices->devices = {{0, QStringLiteral("speakers"), QStringLiteral("Speakers"), false, std::nullopt},
                             {1, QStringLiteral("headphones"), QStringLiteral("Headphones"), false, std::nullopt}};
        mDevices->defaultOutput = QStringLiteral("speakers");
        Platform::AudioDevices::Install(mDevices);
        TriggerTest::SetUp();
    }
    void TearDown() override
    {
        for (auto& trigger : mTriggers)
            TTriggerManagerDomain::RemoveTrigger(trigger.get());
        mTriggers.clear();
        TriggerTest::TearDown();
        Platform::AudioDevices::Install(nullptr);
    }
    RecordingMacro& Add(std::unique_ptr<TBaseTrigger> trigger)
    {
        RecordingMacro& macro = mMacros.emplace_back();
        trigger->SetMacro(&macro);
        TTriggerManagerDomain::InsertTrigger(trigger.get());
        trigger->Register();
        mTriggers.push_back(std::move(trigger));
        return macro;
    }

    std::shared_ptr<Platform::SimulatedAudioDevices> mDevices = std::make_shared<Platform::SimulatedAudioDevices>();
    std::list<RecordingMacro> mMacros;
    std::vector<std::unique_ptr<TBaseTrigger>> mTriggers;
};

TEST_F(AudioOutputTriggerTest, EveryAudioTriggerFiresOnEverySwitchWhileAnyIsRegistered)
{
    EXPECT_FALSE(TAudioOutputDeviceTriggerManager::IsMonitoring());
    RecordingMacro& first = Add(std::make_unique<TAudioOutputDeviceTrigger>());
    RecordingMacro& second = Add(std::make_unique<TAudioOutputDeviceTrigger>());
    EXPECT_TRUE(TAudioOutputDeviceTriggerManager::IsMonitoring());

    mDevices->SwitchDefaultOutput(QStringLiteral("headphones"));
    ASSERT_TRUE(RunMainLoopUntil([&] { return second.values.size() == 1; }, 5));
    mDevices->SwitchDefaultOutput(QStringLiteral("speakers"));
    ASSERT_TRUE(RunMainLoopUntil([&] { return second.values.size() == 2; }, 5));
    const QStringList both{QStringLiteral("Headphones"), QStringLiteral("Speakers")};
    EXPECT_EQ(first.values, both);
    EXPECT_EQ(second.values, both);

    // Unregistering leaves the watch running until the macros have been adjusted.
    for (auto& trigger : mTriggers)
        trigger->UnRegister();
    EXPECT_TRUE(TAudioOutputDeviceTriggerManager::IsMonitoring());
    TTriggerManagerDomain::FindTriggerManagerOfType(kTriggerTypeAudioOutputDevice)->DidAdjustMacros();
    EXPECT_FALSE(TAudioOutputDeviceTriggerManager::IsMonitoring());
}

} // namespace
