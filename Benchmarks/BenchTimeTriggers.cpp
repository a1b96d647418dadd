// Clock triggers at scale: 10,000 time-of-day and cron triggers (half each) registered with their
// managers, the cost of registering them all, of finding one trigger's next fire time and of one
// cron pass over all of them, and how often an idle engine holding them wakes: a simulated day
// on a virtual clock whose timer callbacks are counted, reported as wake-ups per hour.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "Platform/Clock.h"
#include "Triggers/TCronTrigger.h"
#include "Triggers/TCronTriggerManager.h"
#include "Triggers/TTimeTrigger.h"
#include "Triggers/TTimeTriggerManager.h"
#include "Triggers/TTriggerManagerDomain.h"

namespace
{

constexpr int kTriggers = 10000;
// Monday 2 March 2026, 00:00 UTC.
constexpr double kStart = 794102400;

// A virtual clock that counts every timer callback it runs.
class CountingClock final : public Platform::Clock
{
public:
    double EventTime() const override { return mInner.EventTime(); }
    double AbsoluteTime() const override { return mInner.AbsoluteTime(); }
    uint64_t MediaTime() const override { return mInner.MediaTime(); }
    std::unique_ptr<Platform::ClockTimer> CreateMainTimer(std::function<void()> fire) override
    {
        return mInner.CreateMainTimer(
            [this, fire = std::move(fire)]
            {
                ++wakeUps;
                fire();
            });
    }
    void Sleep(double seconds) override { mInner.Sleep(seconds); }
    void WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, double deadline) override
    {
        mInner.WaitUntil(cv, lock, deadline);
    }
    bool IsVirtual() const override { return true; }

    Platform::TestClock mInner;
    uint64_t wakeUps = 0;
};

// Time triggers on whole minutes through the day; cron texts of a few common shapes.
std::vector<std::unique_ptr<TBaseTrigger>> MakeTriggers()
{
    static const char* const kCron[] = {"*/5 9-17 * * MON-FRI", "0 12 * * *",   "30 8 1 * *",
                                        "0 0 -1 * *",           "15 10 * * +1", "0 9 1-7 * 1"};
    std::vector<std::unique_ptr<TBaseTrigger>> triggers;
    triggers.reserve(kTriggers);
    for (int i = 0; i < kTriggers / 2; ++i)
    {
        auto time = std::make_unique<TTimeTrigger>();
        // Every minute of the day has some.
        time->SetTime(int8_t(i / 60 % 24), int8_t(i % 60));
        time->SetDayBits(uint16_t(i % 5 == 0 ? 96 : 127));
        triggers.push_back(std::move(time));
        auto cron = std::make_unique<TCronTrigger>();
        cron->SetCronText(QString::fromLatin1(kCron[i % std::size(kCron)]));
        triggers.push_back(std::move(cron));
    }
    return triggers;
}

struct Scene
{
    Scene()
    {
        clock = std::make_shared<CountingClock>();
        Platform::Clock::Install(clock);
        clock->mInner.SetAbsoluteTime(kStart);
        TTriggerManagerDomain::CreateTriggerManagers();
        triggers = MakeTriggers();
        for (auto& trigger : triggers)
            TTriggerManagerDomain::InsertTrigger(trigger.get());
    }
    ~Scene()
    {
        for (auto& trigger : triggers)
            TTriggerManagerDomain::RemoveTrigger(trigger.get());
        TTriggerManagerDomain::Terminate();
        Platform::Clock::Install(nullptr);
    }
    void RegisterAll()
    {
        TTriggerManagerDomain::WillAdjustMacros();
        for (auto& trigger : triggers)
            trigger->Register();
        TTriggerManagerDomain::DidAdjustMacros();
    }

    std::shared_ptr<CountingClock> clock;
    std::vector<std::unique_ptr<TBaseTrigger>> triggers;
};

void BM_RegisterAll(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state)
    {
        scene.RegisterAll();
        state.PauseTiming();
        for (auto& trigger : scene.triggers)
            trigger->UnRegister();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kTriggers);
}
BENCHMARK(BM_RegisterAll)->Unit(benchmark::kMillisecond);

void BM_TimeTriggerNextFire(benchmark::State& state)
{
    TTimeTrigger trigger;
    trigger.SetTime(8, 30);
    trigger.SetDayBits(64);
    TTriggerTime at = TTriggerTime(kStart);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(trigger.TimeOfNextFireAtOrAfter(at, double(at)));
        at += 61;
    }
}
BENCHMARK(BM_TimeTriggerNextFire);

void BM_CronPassOverAll(benchmark::State& state)
{
    Scene scene;
    scene.RegisterAll();
    TCronTriggerManager* manager = TCronTriggerManager::GetManager();
    for (auto _ : state)
        manager->ResetTimer();
    state.SetItemsProcessed(int64_t(state.iterations()) * kTriggers / 2);
}
BENCHMARK(BM_CronPassOverAll)->Unit(benchmark::kMillisecond);

// One simulated day with every trigger registered; the macros have no actions to run.
void BM_IdleDayWakeUps(benchmark::State& state)
{
    double perHour = 0;
    for (auto _ : state)
    {
        Scene scene;
        scene.RegisterAll();
        scene.clock->wakeUps = 0;
        for (int hour = 0; hour < 24; ++hour)
            scene.clock->mInner.Advance(3600);
        perHour = double(scene.clock->wakeUps) / 24.0;
    }
    state.counters["wakeUpsPerHour"] = perHour;
}
BENCHMARK(BM_IdleDayWakeUps)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return QVBenchmarkMain(argc, argv);
}
