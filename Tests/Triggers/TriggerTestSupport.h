// Shared pieces of the trigger tests: a trigger that records what it is asked to do, and a
// fixture with fresh trigger managers.
#pragma once

#include <gtest/gtest.h>

#include <QStringList>

#include "MFramework/GestureMonitor.h"
#include "Platform/Clock.h"
#include "Triggers/TBaseTriggerTypeManager.h"
#include "Triggers/TStandInTrigger.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "Triggers/TTriggerOwner.h"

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

// A macro that records each run a trigger starts: its trigger value and the event time, from the
// moment the test started the clock.
class RecordingMacro final : public TTriggerOwner
{
public:
    explicit RecordingMacro(QString uid = QStringLiteral("0A0B0C0D-0000-4000-8000-000000000001"))
        : mUID(std::move(uid))
    {
    }

    QString GetUID() const override { return mUID; }
    QString GetName() const override { return QStringLiteral("Recording Macro"); }
    XIcon GetXIcon() const override { return XIcon(); }
    XIcon GetXIconSeenMacros(HMacroSeenSet*) const override { return XIcon(); }
    THotKeyTrigger* GetHotKeyTriggerFromMacro() const override { return nullptr; }
    bool OwningGroupDisplaysInMenuBar() const override { return false; }
    bool GetOwningGroupNameAndXIcon(QString&, XIcon&) const override { return false; }
    void DoActionList(ExecuteActionListDisplay, const QString& triggerValue, const TBaseTrigger*,
                      const QUuid& = QUuid()) override
    {
        values.append(triggerValue);
        times.append(Platform::Clock::Get().EventTime() - start);
    }
    void DoActionList(ExecuteActionListDisplay, const QString&, const QString&, const QString& triggerValue,
                      const QUuid& = QUuid()) override
    {
        values.append(triggerValue);
        times.append(Platform::Clock::Get().EventTime() - start);
    }
    MMacro* GetAsMacro() override { return nullptr; }

    QStringList values;
    QList<double> times;
    double start = Platform::Clock::Get().EventTime();

private:
    QString mUID;
};

class TriggerTest : public ::testing::Test
{
protected:
    void SetUp() override { TTriggerManagerDomain::CreateTriggerManagers(); }
    void TearDown() override
    {
        TTriggerManagerDomain::Terminate();
        // The gesture monitor lets go of the input stream a second after its last trigger goes;
        // the next test must find the stream unwatched.
        GestureMonitor::Stop();
    }
};

} // namespace TriggerTests
