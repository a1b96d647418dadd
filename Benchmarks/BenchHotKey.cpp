// A hot key under a private Xvfb: from an XTest press of Super+F1 (sent by another connection,
// as the keyboard's events come from the server) to the trigger handing its macro to the
// executor, through the key grab, the hot-key manager and the trigger. Each press is timed by
// the clock on the wall; the median and the 99th percentile go out as counters.
#include <algorithm>
#include <chrono>
#include <vector>

#include <QCoreApplication>
#include <QEventLoop>

#include <linux/input-event-codes.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include "BenchSupport.h"
#include "Platform/HotKeyRegistrar.h"
#include "Platform/X11/X11HotKeyRegistrar.h"
#include "BenchXServer.h"
#include "Triggers/THotKeyTriggerManager.h"
#include "Triggers/TTriggerManagerDomain.h"

namespace
{

QString gDisplay;

class TimedHotKey final : public THotKeyTrigger
{
public:
    TimedHotKey() { SetKeystroke(0x100, 122); }
    void DoActionList(const QString&) override
    {
        firedAt = std::chrono::steady_clock::now();
        ++runs;
    }
    std::chrono::steady_clock::time_point firedAt;
    int runs = 0;
};

void Key(xcb_connection_t* c, uint8_t evdev, bool press)
{
    xcb_test_fake_input(c, press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, uint8_t(evdev + 8), XCB_CURRENT_TIME,
                        XCB_NONE, 0, 0, 0);
}

void BM_HotKeyPressToFire(benchmark::State& state)
{
    auto registrar = Platform::X11HotKeyRegistrar::Open(gDisplay);
    if (!registrar)
    {
        state.SkipWithError(qPrintable(registrar.error()));
        return;
    }
    Platform::HotKeyRegistrar::Install(*registrar);
    TTriggerManagerDomain::CreateTriggerManagers();
    TimedHotKey trigger;
    TTriggerManagerDomain::InsertTrigger(&trigger);
    trigger.Register();
    xcb_connection_t* keyboard = xcb_connect(gDisplay.toLocal8Bit().constData(), nullptr);
    Key(keyboard, KEY_LEFTMETA, true);
    xcb_flush(keyboard);

    std::vector<double> samples;
    for (auto _ : state)
    {
        const int before = trigger.runs;
        const auto start = std::chrono::steady_clock::now();
        Key(keyboard, KEY_F1, true);
        xcb_flush(keyboard);
        while (trigger.runs == before)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const double seconds = std::chrono::duration<double>(trigger.firedAt - start).count();
        state.SetIterationTime(seconds);
        samples.push_back(seconds * 1e6);
        Key(keyboard, KEY_F1, false);
        xcb_flush(keyboard);
        // The release is handled before the next press.
        std::free(xcb_get_input_focus_reply(keyboard, xcb_get_input_focus(keyboard), nullptr));
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    Key(keyboard, KEY_LEFTMETA, false);
    xcb_flush(keyboard);
    std::sort(samples.begin(), samples.end());
    if (!samples.empty())
    {
        state.counters["median_us"] = samples[samples.size() / 2];
        state.counters["p99_us"] = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
    }
    TTriggerManagerDomain::RemoveTrigger(&trigger);
    TTriggerManagerDomain::Terminate();
    Platform::HotKeyRegistrar::Install(nullptr);
    xcb_disconnect(keyboard);
}
BENCHMARK(BM_HotKeyPressToFire)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(2000);

} // namespace

int main(int argc, char** argv)
{
    return QVBenchmarkMainOnPrivateXServer(argc, argv, gDisplay);
}
