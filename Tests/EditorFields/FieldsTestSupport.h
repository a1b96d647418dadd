// What the field tests share: a window to put controls in, a target that records each action's
// value, fixed completion sources, the test clock and the automatic-completion setting.
#pragma once

#include <memory>

#include <QObject>
#include <QStringList>

#include <gtest/gtest.h>

#include "Defines/QVPreferences.h"
#include "EditorFields/CompletionPopup.h"
#include "HIFramework/QVControl.h"
#include "HIFramework/QVWindow.h"
#include "Platform/Clock.h"
#include "TestSupport.h"
#include "Utility/Scheduling/PerformCoalesced.h"
#include "Utility/Text/Completions.h"

namespace FieldsTest
{
class Recorder : public QObject
{
    Q_OBJECT
public:
    QStringList values;
    Q_INVOKABLE void changed(QObject* sender)
    {
        auto* control = qobject_cast<QVControl*>(sender);
        values.append(control ? control->stringValue() : QString());
    }
};

inline Platform::TestClock& testClock()
{
    return *std::static_pointer_cast<Platform::TestClock>(Platform::Clock::Current());
}

// Lets every delayed block of the coalescing queue fall due and forgets it: a timed job left
// waiting on the test clock would wake on the clock as the process exits and the clock goes.
inline void SettleCoalescedWork(double longestDelay)
{
    PerformCoalesced::ResetForTesting();
    testClock().Advance(longestDelay);
    PerformCoalesced::WaitForQueue();
    TestSupport::RunPendingEvents();
}

class ScopedAutomaticCompletion
{
public:
    explicit ScopedAutomaticCompletion(bool on)
    {
        QVPreferences::SetBoolean(QVPreferences::kAutomaticCompletionID, on);
    }
    ~ScopedAutomaticCompletion() { QVPreferences::Remove(QVPreferences::kAutomaticCompletionID); }
};

inline ::testing::AssertionResult WaitForPopup(CompletionPopup* popup)
{
    if (TestSupport::RunMainLoopUntil([&] { return popup->IsOpen(); }, 5))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the completion list did not open";
}

class FieldsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mSources = Completions::SetSources({
            [] { return QStringList{"Counter", "Counter 2", "My Var"}; },
            [] { return QStringList{"%CurrentTime%", "%CurrentUser%", "%Variable%", "%Variable%VarName%"}; },
            [] { return QStringList{"ROUND(x)", "RANDOM(x)"}; },
            [] { return QStringList{"x", "y"}; },
            [] { return QStringList{"alpha", "beta"}; },
        });
        window = std::make_unique<QVWindow>(QRectF(100, 100, 320, 240));
    }
    void TearDown() override
    {
        window.reset();
        Completions::SetSources(mSources);
    }

    std::unique_ptr<QVWindow> window;
    Recorder recorder;

private:
    Completions::Sources mSources;
};
} // namespace FieldsTest
