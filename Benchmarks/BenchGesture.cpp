// The per-movement path of mouse gestures under a private Xvfb: CPU time of the receiving thread
// per 1,000 XTest pointer motions (sent by another thread on its own connection, as a mouse's
// motion comes from the server), ending with a release of button 10 as the marker.
//  - BM_GestureMonitorMotion: the engine's path on the main thread: the event loop, the XInput
//    raw stream (one QueryPointer per drained batch, at most every 4 ms, the socket left unread
//    until then), the listener, the gesture monitor listening (its two DirectionPair
//    computations and timer re-arms per reported movement).
//  - BM_BareXcbMotionReader: the peer: a thread with a connection of its own selecting the same
//    raw events on the root and reading them with xcb_wait_for_event (a poll and one read per
//    wake-up), nothing else.
// Each reports the CPU time per 1,000 motions as the iteration time, and events_seen by the
// receiver per iteration (the stream reports each drained batch once). The argument is the pause
// between motions in microseconds: 0 sends them in one burst (large batches, one QueryPointer
// for many motions); 250 spaces them as a fast mouse does, so that the peer wakes once per
// motion.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <thread>

#include <QCoreApplication>
#include <QEventLoop>

#include <xcb/xcb.h>
#include <xcb/xinput.h>
#include <xcb/xtest.h>

#include "BenchXServer.h"
#include "MFramework/GestureMonitor.h"
#include "Platform/GlobalInputStream.h"
#include "Platform/X11/X11InputStream.h"

namespace
{

QString gDisplay;
constexpr int kMotions = 1000;
constexpr uint8_t kMarkerButton = 10;

double ThreadCPUSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Sends one iteration's motions and the marker from a thread of its own, when asked.
class Hand
{
public:
    explicit Hand(int pauseMicroseconds) : mPause(pauseMicroseconds)
    {
        mConnection = xcb_connect(gDisplay.toLocal8Bit().constData(), nullptr);
        mRoot = xcb_setup_roots_iterator(xcb_get_setup(mConnection)).data->root;
        mThread = std::thread([this] { Run(); });
    }
    ~Hand()
    {
        {
            std::lock_guard lock(mMutex);
            mQuit = true;
        }
        mWake.notify_all();
        mThread.join();
        xcb_disconnect(mConnection);
    }
    void Draw()
    {
        {
            std::lock_guard lock(mMutex);
            ++mRequested;
        }
        mWake.notify_all();
    }

private:
    void Run()
    {
        int done = 0;
        for (;;)
        {
            std::unique_lock lock(mMutex);
            mWake.wait(lock, [&] { return mQuit || mRequested > done; });
            if (mQuit)
                return;
            ++done;
            lock.unlock();
            // Right, down, left and up in strokes of 250 points, one point per motion.
            for (int i = 0; i < kMotions; ++i)
            {
                const int step = i % 250, side = (i / 250) % 4;
                const int x = side == 0 ? 100 + step : side == 1 ? 350 : side == 2 ? 350 - step : 100;
                const int y = side == 0 ? 100 : side == 1 ? 100 + step : side == 2 ? 350 : 350 - step;
                xcb_test_fake_input(mConnection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, mRoot, int16_t(x),
                                    int16_t(y), 0);
                if (mPause > 0)
                {
                    xcb_flush(mConnection);
                    std::this_thread::sleep_for(std::chrono::microseconds(mPause));
                }
            }
            xcb_test_fake_input(mConnection, XCB_BUTTON_PRESS, kMarkerButton, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
            xcb_test_fake_input(mConnection, XCB_BUTTON_RELEASE, kMarkerButton, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
            xcb_flush(mConnection);
        }
    }

    int mPause = 0;
    xcb_connection_t* mConnection = nullptr;
    xcb_window_t mRoot = 0;
    std::thread mThread;
    std::mutex mMutex;
    std::condition_variable mWake;
    int mRequested = 0;
    bool mQuit = false;
};

void BM_GestureMonitorMotion(benchmark::State& state)
{
    auto stream = Platform::X11InputStream::Open(gDisplay);
    if (!stream)
    {
        state.SkipWithError("no XInput 2.2 on the private server");
        return;
    }
    Platform::GlobalInputStream::Install(*stream);
    GestureMonitor::ResetForTesting();
    GestureMonitor::StartListenening();
    int markers = 0;
    long events = 0;
    const int token = Platform::GlobalInputStream::AddListener(
        [&](const Platform::GlobalInputEvent& event)
        {
            ++events;
            if (event.kind == Platform::GlobalInputEvent::Kind::MouseUp && event.button == kMarkerButton - 4)
                ++markers;
        });
    Hand hand(int(state.range(0)));
    long seen = 0;
    for (auto _ : state)
    {
        const int before = markers;
        const long eventsBefore = events;
        const double start = ThreadCPUSeconds();
        hand.Draw();
        while (markers == before)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        state.SetIterationTime(ThreadCPUSeconds() - start);
        seen += events - eventsBefore;
    }
    state.counters["events_seen"] = double(seen) / double(state.iterations());
    Platform::GlobalInputStream::RemoveListener(token);
    GestureMonitor::ResetForTesting();
    Platform::GlobalInputStream::Install(nullptr);
}
BENCHMARK(BM_GestureMonitorMotion)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(50)->Arg(0)->Arg(250);

// The peer's receiving thread: selects what the stream selects while the pointer is wanted and
// reads until the marker's release, once per iteration.
void BM_BareXcbMotionReader(benchmark::State& state)
{
    xcb_connection_t* c = xcb_connect(gDisplay.toLocal8Bit().constData(), nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_input_id);
    if (!extension || !extension->present)
    {
        state.SkipWithError("no XInput on the private server");
        xcb_disconnect(c);
        return;
    }
    std::free(xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr));
    struct
    {
        xcb_input_event_mask_t header;
        uint32_t mask;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
           XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE |
               XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE |
               XCB_INPUT_XI_EVENT_MASK_RAW_MOTION};
    xcb_void_cookie_t cookie = xcb_input_xi_select_events_checked(c, root, 1, &mask.header);
    std::free(xcb_request_check(c, cookie));
    const uint8_t opcode = extension->major_opcode;

    std::atomic<int> go{0};
    std::atomic<int> finished{0};
    std::atomic<double> cpu{0};
    std::atomic<long> events{0};
    std::thread reader(
        [&]
        {
            for (int round = 1;; ++round)
            {
                while (go.load() < round)
                    if (go.load() < 0)
                        return;
                const double start = ThreadCPUSeconds();
                long count = 0;
                for (;;)
                {
                    xcb_generic_event_t* event = xcb_wait_for_event(c);
                    if (!event)
                        return;
                    ++count;
                    const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
                    const bool marker = (event->response_type & 0x7F) == XCB_GE_GENERIC && generic->extension == opcode &&
                                        generic->event_type == XCB_INPUT_RAW_BUTTON_RELEASE &&
                                        reinterpret_cast<const xcb_input_raw_button_release_event_t*>(event)->detail ==
                                            kMarkerButton;
                    std::free(event);
                    if (marker)
                        break;
                }
                cpu = ThreadCPUSeconds() - start;
                events += count;
                finished = round;
            }
        });
    Hand hand(int(state.range(0)));
    int round = 0;
    for (auto _ : state)
    {
        go = ++round;
        hand.Draw();
        while (finished.load() < round)
            std::this_thread::yield();
        state.SetIterationTime(cpu.load());
    }
    state.counters["events_seen"] = double(events.load()) / double(state.iterations());
    go = -1;
    reader.join();
    xcb_disconnect(c);
}
BENCHMARK(BM_BareXcbMotionReader)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(50)->Arg(0)->Arg(250);

} // namespace

int main(int argc, char** argv)
{
    return QVBenchmarkMainOnPrivateXServer(argc, argv, gDisplay);
}
