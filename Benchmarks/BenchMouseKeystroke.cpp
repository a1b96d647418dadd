// Clicks and keystrokes into another client's window under a private Xvfb, timed until that
// client has the event: a Mouse Move and Click action (move, down, up) and a Simulate Keystroke
// action, each from DoAction with every delay at 0, beside the same bare XTest requests sent on
// a connection of the benchmark's own (the peer); and 1,000 keystroke actions in a row, in
// keystrokes per second, with the delays at 0 and at their defaults.
#include <atomic>
#include <chrono>
#include <thread>

#include <poll.h>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QUuid>

#include "Actions/Executor/HDelayPreference.h"
#include "Actions/InterfaceControl/AMouseMoveAndClick.h"
#include "Actions/InterfaceControl/ASimulateKeystroke.h"
#include "BenchSupport.h"
#include "BenchXServer.h"
#include "MFramework/UCGRemoteControl.h"
#include "Platform/Desktop.h"
#include "Platform/X11/X11Desktop.h"
#include "Utility/Keyboard/SystemDefinedKeys.h"

namespace
{

QString gDisplay;
using Clock = std::chrono::steady_clock;
const QRect kWindow(20, 20, 300, 200);
constexpr uint8_t kXKeyA = 38;

// The other program: a window of its own connection that takes the focus and counts the
// releases it is sent, read on a thread of its own while the main thread sends.
class Receiver
{
public:
    Receiver()
    {
        mConnection = xcb_connect(gDisplay.toLocal8Bit().constData(), nullptr);
        if (xcb_connection_has_error(mConnection))
            return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(mConnection)).data;
        mWindow = xcb_generate_id(mConnection);
        const uint32_t values[] = {screen->white_pixel,
                                   XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_KEY_RELEASE |
                                       XCB_EVENT_MASK_STRUCTURE_NOTIFY};
        xcb_create_window(mConnection, XCB_COPY_FROM_PARENT, mWindow, screen->root, int16_t(kWindow.x()),
                          int16_t(kWindow.y()), uint16_t(kWindow.width()), uint16_t(kWindow.height()), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK,
                          values);
        xcb_map_window(mConnection, mWindow);
        xcb_flush(mConnection);
        // Mapped, then focused.
        while (xcb_generic_event_t* event = xcb_wait_for_event(mConnection))
        {
            const bool mapped = (event->response_type & 0x7F) == XCB_MAP_NOTIFY;
            std::free(event);
            if (mapped)
                break;
        }
        xcb_set_input_focus(mConnection, XCB_INPUT_FOCUS_POINTER_ROOT, mWindow, XCB_CURRENT_TIME);
        std::free(xcb_get_input_focus_reply(mConnection, xcb_get_input_focus(mConnection), nullptr));
        mOk = true;
    }
    ~Receiver()
    {
        if (mConnection)
            xcb_disconnect(mConnection);
    }
    bool Ok() const { return mOk; }

    // Starts counting releases of type `type` (XCB_BUTTON_RELEASE or XCB_KEY_RELEASE).
    void Expect(uint8_t type, int count)
    {
        mDone = false;
        mArrived = {};
        mThread = std::thread(
            [this, type, count]
            {
                const auto until = Clock::now() + std::chrono::seconds(30);
                int seen = 0;
                pollfd socket{xcb_get_file_descriptor(mConnection), POLLIN, 0};
                while (seen < count && Clock::now() < until)
                {
                    xcb_generic_event_t* event = xcb_poll_for_event(mConnection);
                    if (!event)
                    {
                        poll(&socket, 1, 2);
                        continue;
                    }
                    if ((event->response_type & 0x7F) == type)
                        ++seen;
                    std::free(event);
                }
                mArrived = Clock::now();
                mDone = seen >= count;
            });
    }
    // Waits for the counting thread; the time the last release arrived, or nothing.
    std::optional<Clock::time_point> Arrived()
    {
        mThread.join();
        return mDone ? std::optional(mArrived) : std::nullopt;
    }

private:
    xcb_connection_t* mConnection = nullptr;
    xcb_window_t mWindow = 0;
    bool mOk = false;
    std::thread mThread;
    std::atomic<bool> mDone = false;
    Clock::time_point mArrived;
};

template <typename Done> bool Spin(Done done, double seconds)
{
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    while (!done())
    {
        if (Clock::now() > until)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

struct Session
{
    std::unique_ptr<Receiver> receiver;
    bool Open(benchmark::State& state, bool zeroDelays = true)
    {
        if (!QVInstallX11DesktopForBenchmark(state, gDisplay))
            return false;
        receiver = std::make_unique<Receiver>();
        if (!receiver->Ok())
        {
            state.SkipWithError("no receiving window");
            return false;
        }
        if (zeroDelays)
            UCGRemoteControl::SetDelayHook([](int32_t, const QUuid&) { return 0.0; });
        else
            UCGRemoteControl::SetDelayHook([](int32_t kind, const QUuid&) { return HDelayPreference::GetDefault(kind); });
        return true;
    }
    ~Session()
    {
        receiver.reset();
        Platform::XDesktop::Install(nullptr);
        InstallInputHooks();
    }
};

// Runs `action` as the executor would, from DoAction until the receiver has the release.
bool TimeAction(benchmark::State& state, Receiver& receiver, HBaseAction& action, uint8_t release)
{
    receiver.Expect(release, 1);
    const auto start = Clock::now();
    action.DoAction();
    const bool completed = Spin([&] { return action.IsActionCompleted(); }, 30);
    const std::optional<Clock::time_point> arrived = receiver.Arrived();
    if (!completed || !arrived)
    {
        state.SkipWithError("the event did not arrive");
        return false;
    }
    state.SetIterationTime(std::chrono::duration<double>(*arrived - start).count());
    return true;
}

void BM_ClickAction(benchmark::State& state)
{
    Session session;
    if (!session.Open(state))
        return;
    AMouseMoveAndClick click;
    click.SetRelative(MouseRelativeType::Absolute);
    click.SetHorizontalPos(kWindow.x() + 40);
    click.SetVerticalPos(kWindow.y() + 40);
    for (auto _ : state)
        if (!TimeAction(state, *session.receiver, click, XCB_BUTTON_RELEASE))
            return;
}
BENCHMARK(BM_ClickAction)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(50);

void BM_KeystrokeAction(benchmark::State& state)
{
    Session session;
    if (!session.Open(state))
        return;
    ASimulateKeystroke keystroke;
    keystroke.SetSimulateKeystroke(0, 0);
    for (auto _ : state)
        if (!TimeAction(state, *session.receiver, keystroke, XCB_KEY_RELEASE))
            return;
}
BENCHMARK(BM_KeystrokeAction)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(50);

// The peer: the same requests straight through XTest on a connection of its own.
void BM_BareXTest(benchmark::State& state)
{
    Session session;
    if (!session.Open(state))
        return;
    xcb_connection_t* c = xcb_connect(gDisplay.toLocal8Bit().constData(), nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const bool click = state.range(0) == 1;
    for (auto _ : state)
    {
        session.receiver->Expect(click ? XCB_BUTTON_RELEASE : XCB_KEY_RELEASE, 1);
        const auto start = Clock::now();
        if (click)
        {
            xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, int16_t(kWindow.x() + 40),
                                int16_t(kWindow.y() + 40), 0);
            xcb_test_fake_input(c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
            xcb_test_fake_input(c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        }
        else
        {
            xcb_test_fake_input(c, XCB_KEY_PRESS, kXKeyA, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
            xcb_test_fake_input(c, XCB_KEY_RELEASE, kXKeyA, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        }
        xcb_flush(c);
        const std::optional<Clock::time_point> arrived = session.receiver->Arrived();
        if (!arrived)
        {
            state.SkipWithError("the event did not arrive");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(*arrived - start).count());
    }
    xcb_disconnect(c);
}
BENCHMARK(BM_BareXTest)->ArgName("click")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(50);

// range(0): 1 with every delay at 0, 0 with the default delays.
void BM_ThousandKeystrokeActions(benchmark::State& state)
{
    Session session;
    if (!session.Open(state, state.range(0) == 1))
        return;
    constexpr int kCount = 1000;
    ASimulateKeystroke keystroke;
    keystroke.SetSimulateKeystroke(0, 0);
    for (auto _ : state)
    {
        session.receiver->Expect(XCB_KEY_RELEASE, kCount);
        bool completed = true;
        for (int i = 0; i < kCount && completed; ++i)
        {
            keystroke.DoAction();
            completed = Spin([&] { return keystroke.IsActionCompleted(); }, 30);
        }
        if (!completed || !session.receiver->Arrived())
        {
            state.SkipWithError("keystrokes were lost");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_ThousandKeystrokeActions)
    ->ArgName("zero_delays")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    return QVBenchmarkMainOnPrivateXServer(argc, argv, gDisplay);
}
