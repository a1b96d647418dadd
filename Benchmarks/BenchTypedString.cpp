// A typed abbreviation under a private Xvfb: from the XTest press of its last key (sent by
// another connection, as the keyboard's events come from the server) to the engine reacting,
// through the XInput raw stream, the key translation and the typed-string manager's matching.
// Two end points are timed on the wall clock, median and 99th percentile as counters:
//  - BM_TypedStringToFire: the trigger handing its macro to the executor;
//  - BM_TypedStringToFirstAction: the macro's first action starting in the executor (this one
//    includes the executor's first tick, which comes 10 ms after a run starts).
#include <algorithm>
#include <chrono>
#include <vector>

#include <QCoreApplication>
#include <QEventLoop>

#include <linux/input-event-codes.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include "Actions/Framework/HBaseAction.h"
#include "Actions/Executor/HExecuteActionListManager.h"
#include "BenchSupport.h"
#include "Macros/MMacro.h"
#include "Platform/GlobalInputStream.h"
#include "Platform/KeyboardLayout.h"
#include "Platform/X11/X11InputStream.h"
#include "Platform/X11/X11KeyboardLayout.h"
#include "BenchXServer.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "Triggers/TTypedStringTriggerManager.h"
#include "Utility/Keyboard/SystemDefinedKeys.h"

namespace
{

using Clock = std::chrono::steady_clock;
QString gDisplay;
Clock::time_point gActionStarted;
int gActionRuns = 0;

class TimedTypedString final : public TTypedStringTrigger
{
public:
    explicit TimedTypedString(bool runMacro) : mRunMacro(runMacro)
    {
        SetSettings(QStringLiteral("qvx"), kTypedStringTriggerCaseExact, false, true, false);
    }
    void DoActionList(const QString& value) override
    {
        firedAt = Clock::now();
        ++runs;
        if (mRunMacro)
            TTypedStringTrigger::DoActionList(value);
    }
    Clock::time_point firedAt;
    int runs = 0;

private:
    bool mRunMacro;
};

class StampAction final : public HBaseAction
{
public:
    void SaveToDictionary(QVariantMap&) const override {}
    void InitializeFromDictionary(const QVariantMap&) override {}
    std::unique_ptr<HBaseAction> Clone() const override { return std::make_unique<StampAction>(*this); }
    HActionType GetActionType() const override { return HActionType::Comment; }
    float DoAction() override
    {
        gActionStarted = Clock::now();
        ++gActionRuns;
        return 0;
    }
    bool IsActionCompleted() override { return true; }
};

void Key(xcb_connection_t* c, uint8_t evdev, bool press)
{
    xcb_test_fake_input(c, press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, uint8_t(evdev + 8), XCB_CURRENT_TIME,
                        XCB_NONE, 0, 0, 0);
}

void Tap(xcb_connection_t* c, uint8_t evdev)
{
    Key(c, evdev, true);
    Key(c, evdev, false);
}

void Run(benchmark::State& state, bool toFirstAction)
{
    if (!QVInstallX11KeyboardInput(state, gDisplay))
        return;
    TTriggerManagerDomain::CreateTriggerManagers();

    MMacro macro;
    macro.AppendAction(std::make_unique<StampAction>());
    TTriggerList triggers;
    triggers.push_back(std::make_unique<TimedTypedString>(toFirstAction));
    auto* trigger = static_cast<TimedTypedString*>(triggers.front().get());
    macro.SetTriggerList(std::move(triggers));
    macro.RegisterTriggers();
    TTypedStringTriggerManager* manager = TTypedStringTriggerManager::GetManager();
    xcb_connection_t* keyboard = xcb_connect(gDisplay.toLocal8Bit().constData(), nullptr);

    std::vector<double> samples;
    for (auto _ : state)
    {
        manager->ZapCurrentTypedSequence(QStringLiteral("benchmark"));
        const int before = toFirstAction ? gActionRuns : trigger->runs;
        Tap(keyboard, KEY_Q);
        Tap(keyboard, KEY_V);
        xcb_flush(keyboard);
        // The first keys are in the buffer before the last one is sent.
        std::free(xcb_get_input_focus_reply(keyboard, xcb_get_input_focus(keyboard), nullptr));
        while (manager->TypedBufferForTesting() != QStringLiteral("qv"))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const auto start = Clock::now();
        Key(keyboard, KEY_X, true);
        xcb_flush(keyboard);
        while ((toFirstAction ? gActionRuns : trigger->runs) == before)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const double seconds =
            std::chrono::duration<double>((toFirstAction ? gActionStarted : trigger->firedAt) - start)
                .count();
        state.SetIterationTime(seconds);
        samples.push_back(seconds * 1e6);
        Key(keyboard, KEY_X, false);
        xcb_flush(keyboard);
        while (toFirstAction && HExecuteActionListManager::IsExecuting())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    std::sort(samples.begin(), samples.end());
    if (!samples.empty())
    {
        state.counters["median_us"] = samples[samples.size() / 2];
        state.counters["p99_us"] = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
    }
    macro.UnregisterTriggers();
    macro.SetTriggerList({});
    TTriggerManagerDomain::Terminate();
    Platform::GlobalInputStream::Install(nullptr);
    Platform::KeyboardLayout::Install(nullptr);
    xcb_disconnect(keyboard);
}

void BM_TypedStringToFire(benchmark::State& state)
{
    Run(state, false);
}
BENCHMARK(BM_TypedStringToFire)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(1000);

void BM_TypedStringToFirstAction(benchmark::State& state)
{
    Run(state, true);
}
BENCHMARK(BM_TypedStringToFirstAction)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(200);

} // namespace

int main(int argc, char** argv)
{
    return QVBenchmarkMainOnPrivateXServer(argc, argv, gDisplay);
}
