// The X11 desktop under a private Xvfb (1920×1080, openbox): capture of the whole screen
// through MIT-SHM and through GetImage, the window list with 50 windows, the front
// application, and a clipboard round trip (written by one connection, read by another on its
// own thread) of 1 KB and 2 MiB, the latter through INCR. Capture and the clipboard work on
// other threads and in the server, so they are timed by the clock on the wall.
#include <atomic>

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <xcb/xcb.h>

#include "BenchSupport.h"
#include "Platform/X11/X11Capture.h"
#include "Platform/X11/X11Desktop.h"
#include "Platform/X11/X11Pasteboard.h"
#include "BenchXServer.h"
#include "PrivateXServer.h"

using namespace Platform;

namespace
{

QString gDisplay;
std::shared_ptr<X11Desktop> gDesktop;

// Runs the main loop until `done`; something posted by the setter wakes it.
void SpinUntil(const std::atomic<bool>& done)
{
    while (!done.load())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// 50 mapped windows of this process, made by a connection of their own.
void MakeWindows(xcb_connection_t* c)
{
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const char* name = "_NET_WM_PID";
    auto* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const uint32_t pid = uint32_t(QCoreApplication::applicationPid());
    for (int i = 0; i < 50; ++i)
    {
        const xcb_window_t window = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, int16_t(20 * i), int16_t(10 * i),
                          300, 200, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom->atom, XCB_ATOM_CARDINAL, 32, 1, &pid);
        const QByteArray title = "Window " + QByteArray::number(i);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            uint32_t(title.size()), title.constData());
        xcb_map_window(c, window);
    }
    std::free(atom);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

void Capture(benchmark::State& state, bool sharedMemory)
{
    X11Capture capture(gDisplay);
    capture.SetSharedMemoryAllowed(sharedMemory);
    if (capture.UsesSharedMemory() != sharedMemory)
    {
        state.SkipWithError("MIT-SHM is not usable here");
        return;
    }
    for (auto _ : state)
    {
        auto bitmap = capture.CaptureScreen(QRect(0, 0, 1920, 1080));
        if (!bitmap || bitmap->width != 1920)
        {
            state.SkipWithError("capture failed");
            return;
        }
        benchmark::DoNotOptimize(bitmap->bgra.constData());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 1920 * 1080 * 4);
}

void BM_CaptureSharedMemory(benchmark::State& state)
{
    Capture(state, true);
}
BENCHMARK(BM_CaptureSharedMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CaptureGetImage(benchmark::State& state)
{
    Capture(state, false);
}
BENCHMARK(BM_CaptureGetImage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WindowList50(benchmark::State& state)
{
    for (auto _ : state)
    {
        auto windows = gDesktop->Windows();
        if (!windows || windows->size() < 50)
        {
            state.SkipWithError("the window list is short");
            return;
        }
        benchmark::DoNotOptimize(windows->data());
    }
}
BENCHMARK(BM_WindowList50)->Unit(benchmark::kMicrosecond);

void BM_FrontApplication(benchmark::State& state)
{
    for (auto _ : state)
    {
        auto applications = gDesktop->RunningApplications();
        if (!applications || applications->empty())
        {
            state.SkipWithError("no front application");
            return;
        }
        benchmark::DoNotOptimize(applications->front().processIdentifier);
    }
}
BENCHMARK(BM_FrontApplication)->Unit(benchmark::kMicrosecond);

void BM_ClipboardRoundTrip(benchmark::State& state)
{
    auto owner = X11Pasteboard::Open(gDisplay);
    if (!owner)
    {
        state.SkipWithError("no clipboard");
        return;
    }
    // The reader blocks while it waits for the owner, so it runs on a thread of its own while
    // the main loop serves the owner.
    QThread thread;
    thread.start();
    QObject context;
    context.moveToThread(&thread);
    std::shared_ptr<X11Pasteboard> reader;
    QMetaObject::invokeMethod(
        &context, [&] { reader = *X11Pasteboard::Open(gDisplay); }, Qt::BlockingQueuedConnection);

    const QByteArray data(qsizetype(state.range(0)), 'q');
    for (auto _ : state)
    {
        if (!(*owner)->Write({{QStringLiteral("text/plain;charset=utf-8"), data}}))
        {
            state.SkipWithError("write failed");
            break;
        }
        std::atomic<bool> done = false;
        bool same = false;
        QMetaObject::invokeMethod(&context,
                                  [&]
                                  {
                                      auto read = reader->Read(QStringLiteral("text/plain;charset=utf-8"));
                                      same = read && *read == data;
                                      done = true;
                                      QMetaObject::invokeMethod(
                                          qApp, [] {}, Qt::QueuedConnection);
                                  });
        SpinUntil(done);
        if (!same)
        {
            state.SkipWithError("read back something else");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
    QMetaObject::invokeMethod(
        &context, [&] { reader.reset(); }, Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
}
BENCHMARK(BM_ClipboardRoundTrip)
    ->Arg(1024)
    ->Arg(2 * 1024 * 1024)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    Platform::RecordMainThread();
    QCoreApplication app(argc, argv);
    InstallQuavrelHooks();
    gDesktop = QVOpenDesktopOnPrivateXServer(gDisplay);
    if (!gDesktop)
        return 1;
    xcb_connection_t* windows = xcb_connect(gDisplay.toLocal8Bit().constData(), nullptr);
    MakeWindows(windows);
    // Until the window manager lists them all.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 10000)
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (auto list = gDesktop->Windows(); list && list->size() >= 50)
            break;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gDesktop.reset();
    xcb_disconnect(windows);
    TestSupport::PrivateXServer::Stop();
    return 0;
}
