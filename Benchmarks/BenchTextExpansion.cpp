// Text expansion as a user sees it, under a private Xvfb: another client types the abbreviation
// "qvx" through XTest into a third client's window, whose macro deletes it and types a
// 40-character replacement; timed from the press of the last key of the abbreviation until the
// window holds the whole replacement (the window reads on a thread of its own, as the other
// program would).
//  - BM_ExpansionInEngine/1: with the default delays, beside its pacing floor (counter
//    floor_ms: the executor's 10 ms first tick, the inter-action delay, and one normal key delay
//    for each of the three deletes and forty characters);
//  - BM_ExpansionInEngine/0: with every keystroke delay at 0;
//  - BM_BareExpansion: the bare peer, a small program of its own (Peers/BareTextExpansion.c)
//    that watches through RECORD and types through XTEST with no pause.
// Median and 90th percentile are counters, in milliseconds.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <poll.h>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <linux/input-event-codes.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>

#include "Actions/Executor/HDelayPreference.h"
#include "Actions/Executor/HExecuteActionListManager.h"
#include "Actions/Text/AInsertText.h"
#include "BenchSupport.h"
#include "BenchXServer.h"
#include "Engine/QVInstallHooks.h"
#include "MFramework/UCGRemoteControl.h"
#include "Macros/MMacro.h"
#include "Platform/Desktop.h"
#include "Platform/GlobalInputStream.h"
#include "Platform/KeyboardLayout.h"
#include "Platform/X11/X11Desktop.h"
#include "Platform/X11/X11InputStream.h"
#include "Platform/X11/X11KeyboardLayout.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "Triggers/TTypedStringTrigger.h"
#include "Triggers/TTypedStringTriggerManager.h"
#include "Utility/Keyboard/SystemDefinedKeys.h"
#include "X11TypingWindow.h"
#include "QVBuiltPaths.h"

namespace
{
using Clock = std::chrono::steady_clock;
QString gDisplay;
const QString kReplacement = QStringLiteral("Kind regards from the Quavrel team 2026");
constexpr qsizetype kAbbreviationLength = 3;

void FakeKey(xcb_connection_t* c, uint8_t evdev, bool press)
{
    xcb_test_fake_input(c, press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, uint8_t(evdev + 8), XCB_CURRENT_TIME,
                        XCB_NONE, 0, 0, 0);
}

// One expansion: the abbreviation's first keys, then the timed last one, until the window holds
// the abbreviation (its deletes are not shown by the window) and the replacement.
template <typename Ready, typename Settle>
bool TimeExpansion(X11TypingWindow& window, xcb_connection_t* keyboard, Ready ready, Settle settle,
                   std::vector<double>& samples)
{
    window.ClearText();
    for (uint8_t key : {uint8_t(KEY_Q), uint8_t(KEY_V)})
    {
        FakeKey(keyboard, key, true);
        FakeKey(keyboard, key, false);
    }
    xcb_flush(keyboard);
    std::free(xcb_get_input_focus_reply(keyboard, xcb_get_input_focus(keyboard), nullptr));
    if (!ready())
        return false;
    const qsizetype expected = kAbbreviationLength + kReplacement.size();
    Clock::time_point arrived{};
    std::atomic<bool> received{false};
    std::thread receiver(
        [&]
        {
            const auto until = Clock::now() + std::chrono::seconds(10);
            pollfd socket{xcb_get_file_descriptor(window.Raw()), POLLIN, 0};
            while (window.Text().size() < expected && Clock::now() < until)
            {
                poll(&socket, 1, 5);
                window.Poll();
            }
            arrived = Clock::now();
            received = true;
        });
    const auto start = Clock::now();
    FakeKey(keyboard, KEY_X, true);
    xcb_flush(keyboard);
    while (!received)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    receiver.join();
    FakeKey(keyboard, KEY_X, false);
    xcb_flush(keyboard);
    settle();
    if (!window.Text().endsWith(kReplacement))
    {
        fprintf(stderr, "the window holds \"%s\"\n", qPrintable(window.Text()));
        return false;
    }
    samples.push_back(std::chrono::duration<double, std::milli>(arrived - start).count());
    return true;
}

void Report(benchmark::State& state, std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    if (samples.empty())
        return;
    state.counters["median_ms"] = samples[samples.size() / 2];
    state.counters["p90_ms"] = samples[std::min(samples.size() - 1, samples.size() * 9 / 10)];
}

struct ExpansionSession
{
    std::unique_ptr<X11TypingWindow> window;
    xcb_connection_t* keyboard = nullptr;
    bool Open(benchmark::State& state)
    {
        if (!QVInstallX11DesktopForBenchmark(state, gDisplay))
            return false;
        window = std::make_unique<X11TypingWindow>(gDisplay, QRect(20, 20, 300, 200));
        keyboard = xcb_connect(gDisplay.toLocal8Bit().constData(), nullptr);
        if (!window->Ok() || xcb_connection_has_error(keyboard))
        {
            state.SkipWithError("no test window or keyboard connection");
            return false;
        }
        return true;
    }
    ~ExpansionSession()
    {
        if (keyboard)
            xcb_disconnect(keyboard);
        window.reset();
        Platform::XDesktop::Install(nullptr);
        InstallInputHooks();
    }
};

// range(0): 1 with the default delays, 0 with every keystroke delay at 0.
void BM_ExpansionInEngine(benchmark::State& state)
{
    ExpansionSession session;
    if (!session.Open(state))
        return;
    if (!QVInstallX11KeyboardInput(state, gDisplay))
        return;
    const bool defaults = state.range(0) != 0;
    if (!defaults)
        UCGRemoteControl::SetDelayHook([](int32_t, const QUuid&) { return 0.0; });
    TTriggerManagerDomain::CreateTriggerManagers();

    MMacro macro;
    auto insert = std::make_unique<AInsertText>();
    insert->SetAction(kInsertTextByTyping);
    insert->SetPlainText(kReplacement);
    macro.AppendAction(std::move(insert));
    TTriggerList triggers;
    auto trigger = std::make_unique<TTypedStringTrigger>();
    trigger->SetSettings(QStringLiteral("qvx"), kTypedStringTriggerCaseExact, false, true, true);
    triggers.push_back(std::move(trigger));
    macro.SetTriggerList(std::move(triggers));
    macro.RegisterTriggers();
    TTypedStringTriggerManager* manager = TTypedStringTriggerManager::GetManager();

    std::vector<double> samples;
    for (auto _ : state)
    {
        manager->ZapCurrentTypedSequence(QStringLiteral("benchmark"));
        const bool done = TimeExpansion(
            *session.window, session.keyboard,
            [&]
            {
                const auto until = Clock::now() + std::chrono::seconds(5);
                // With no delays the replacement's last keys may still be arriving when the buffer
                // is zapped: only its end matters to the match.
                while (!manager->TypedBufferForTesting().endsWith(QStringLiteral("qv")) && Clock::now() < until)
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
                return manager->TypedBufferForTesting().endsWith(QStringLiteral("qv"));
            },
            []
            {
                while (HExecuteActionListManager::IsExecuting() || UCGRemoteControl::IsBusy())
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            },
            samples);
        if (!done)
        {
            state.SkipWithError("the expansion did not arrive whole");
            break;
        }
    }
    Report(state, samples);
    const double keyDelay = defaults ? HDelayPreference::GetDefault(HDelayPreference::SimulateKeystrokeNormalKey) : 0;
    const double interAction = HDelayPreference::Get(HDelayPreference::InterAction, QUuid());
    state.counters["floor_ms"] = 1000 * (0.010 + interAction + keyDelay * double(kAbbreviationLength + kReplacement.size()));
    macro.UnregisterTriggers();
    macro.SetTriggerList({});
    TTriggerManagerDomain::Terminate();
    Platform::GlobalInputStream::Install(nullptr);
    Platform::KeyboardLayout::Install(nullptr);
}
BENCHMARK(BM_ExpansionInEngine)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(40)->UseRealTime();

void BM_BareExpansion(benchmark::State& state)
{
    ExpansionSession session;
    if (!session.Open(state))
        return;
    QProcess peer;
    peer.start(QString::fromUtf8(QV_BARE_TEXT_EXPANSION), {gDisplay, kReplacement});
    if (!peer.waitForReadyRead(10000) || !peer.readAll().startsWith("ready"))
    {
        state.SkipWithError("the bare peer did not start");
        return;
    }
    std::vector<double> samples;
    for (auto _ : state)
        if (!TimeExpansion(*session.window, session.keyboard, [] { return true; }, [] {}, samples))
        {
            state.SkipWithError("the expansion did not arrive whole");
            break;
        }
    Report(state, samples);
    peer.closeWriteChannel();
    peer.waitForFinished(5000);
}
BENCHMARK(BM_BareExpansion)->Unit(benchmark::kMillisecond)->Iterations(40)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    return QVBenchmarkMainOnPrivateXServer(argc, argv, gDisplay);
}
