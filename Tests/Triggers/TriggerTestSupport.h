// Shared pieces of the trigger tests: a trigger that records what it is asked to do, and a
// fixture with fresh trigger managers.
#pragma once

#include <gtest/gtest.h>

#include <QStringList>

#include "Platform/Clock.h"
#include "Triggers/TBaseTriggerTypeManager.h"
#include "Triggers/TStandInTrigger.h"
#include "Triggers/TTriggerManagerDomain.h"

namespace TriggerTests
{

// Records "engaged", "released" and "run <value>" lines, and the time of each run, instead of
// running a macro.
class RecordingTrigger : public TStandInTrigger
{
public:
    explicit RecordingTrigger(QStringList* log, TriggerType type = kTriggerTypeWake)
        : TStandInTrigger(type), mLog(log)
    {
    }
    void DoActionList(const QString& value) override
    {
        mLog->append(QStringLiteral("run ") + value);
        runs.append(Platform::Clock::Get().EventTime() - sStart);
    }
    void TriggerEngaged() override { mLog->append(QStringLiteral("engaged")); }
    void TriggerReleased() override { mLog->append(QStringLiteral("released")); }
    QString GetDescription() const override { return QStringLiteral("Recording"); }
    QString GetShortDescription() const override { return QStringLiteral("Short Recording"); }

    // Event times of the runs, from the moment the test started the clock.
    QList<double> runs;
    static inline double sStart = 0;

private:
    QStringList* mLog;
};

class TriggerTest : public ::testing::Test
{
protected:
    void SetUp() override { TTriggerManagerDomain::CreateTriggerManagers(); }
    void TearDown() override { TTriggerManagerDomain::Terminate(); }
};

} // namespace TriggerTests
