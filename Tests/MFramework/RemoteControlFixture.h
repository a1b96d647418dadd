// Simulated input against a recording sink on the virtual clock: each test sees exactly the
// events posted, and the delay kinds the steps asked for, each kind with a delay of its own.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

#include <QStringList>
#include <QUuid>

#include "Engine/QVInstallHooks.h"
#include "MFramework/UCGRemoteControl.h"
#include "Platform/InputEventSink.h"
#include "Platform/RecordingInputEventSink.h"
#include "TestSupport.h"
#include "Utility/Scheduling/ThreadFinished.h"
#include "MFramework/ApplicationTarget.h"

// Event lists print as their descriptions.
inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << "[" << list.join(QStringLiteral(" | ")).toStdString() << "]";
}

class RemoteControlTest : public ::testing::Test
{
protected:
    // Distinct delays, so a wait shows which kind it was.
    static double DelayOf(int32_t kind)
    {
        switch (kind)
        {
        case UCGRemoteControl::kDelayClipboard:
            return 0.2;
        case UCGRemoteControl::kDelayNormalKey:
            return 0.001;
        case UCGRemoteControl::kDelayCommandKey:
            return 0.15;
        case UCGRemoteControl::kDelayModifiersKey:
            return 0.12;
        case UCGRemoteControl::kDelayDeadKey:
            return 0.03;
        case UCGRemoteControl::kDelayDrag:
            return 0.5;
        default:
            return 0;
        }
    }

    void SetUp() override
    {
        UCGRemoteControl::ResetForTesting();
        mSink = std::make_shared<Platform::RecordingInputEventSink>();
        Platform::InputEventSink::Install(mSink);
        UCGRemoteControl::SetDelayHook(
            [this](int32_t kind, const QUuid&)
            {
                mDelayKinds.push_back(kind);
                return DelayOf(kind);
            });
    }

    void TearDown() override
    {
        UCGRemoteControl::ResetForTesting();
        Platform::InputEventSink::Install(nullptr);
        UCGRemoteControl::SetTypedStringZapHook(nullptr);
        InstallInputHooks();
    }

    // Moves the clock a millisecond at a time until `done` holds (at most `seconds`).
    bool Drive(const std::function<bool()>& done, double seconds = 5)
    {
        for (int tick = 0; tick < int(seconds * 1000); ++tick)
        {
            TestSupport::RunPendingEvents();
            if (done())
                return true;
            mClock.Advance(0.001);
        }
        TestSupport::RunPendingEvents();
        return done();
    }

    // A fresh token, driven until finished.
    static unsigned long long NewToken() { return ThreadFinished::GetNewToken(); }
    bool Finish(unsigned long long token, double seconds = 5)
    {
        return Drive([token] { return ThreadFinished::IsFinished(token); }, seconds);
    }

    QStringList Take()
    {
        const QStringList events = mSink->Descriptions();
        mSink->Clear();
        return events;
    }

    TestSupport::ScopedTestClock mClock;
    std::shared_ptr<Platform::RecordingInputEventSink> mSink;
    std::vector<int32_t> mDelayKinds;
    ApplicationTarget mFront;
    const QUuid mGroup = QUuid::createUuid();
};
