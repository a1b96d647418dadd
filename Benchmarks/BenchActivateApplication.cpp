// Activate Application on the X11 desktop under a private Xvfb with openbox: from DoAction of a
// running application in the back until a second client sees _NET_ACTIVE_WINDOW name its
// window, beside the bare _NET_ACTIVE_WINDOW request a pager would send for the same window.
// Between iterations (untimed) the other application is brought forward again.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>

#include <xcb/xcb.h>

#include "Actions/InterfaceControl/AActivateApplication.h"
#include "BenchSupport.h"
#include "Platform/X11/X11Desktop.h"
#include "BenchXServer.h"
#include "PrivateXServer.h"
#include "XCAF/XRunningApplicationsList.h"

using namespace Platform;

namespace
{

QString gDisplay;
std::shared_ptr<X11Desktop> gDesktop;
xcb_connection_t* gClient = nullptr;
xcb_window_t gRoot = 0;
// Two applications, each a process of its own with one window (the running list never takes
// this process's own windows for the front application: they would be the engine's).
xcb_window_t gOwnWindow = 0;   // the application brought back between iterations
xcb_window_t gOtherWindow = 0; // the application that the action activates
qint64 gOwnProcess = 0;
qint64 gOtherProcess = 0;

xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
    auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

xcb_window_t MakeWindow(xcb_connection_t* c, qint64 process, const char* title)
{
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t mask = XCB_EVENT_MASK_NO_EVENT;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 100, 100, 300, 200, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &mask);
    const uint32_t pid = uint32_t(process);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, Atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        uint32_t(strlen(title)), title);
    xcb_map_window(c, window);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    return window;
}

xcb_window_t ActiveWindow()
{
    static const xcb_atom_t active = Atom(gClient, "_NET_ACTIVE_WINDOW");
    auto* reply = xcb_get_property_reply(
        gClient, xcb_get_property(gClient, 0, gRoot, active, XCB_ATOM_WINDOW, 0, 1), nullptr);
    xcb_window_t window = XCB_WINDOW_NONE;
    if (reply && xcb_get_property_value_length(reply) == 4)
        window = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return window;
}

// Waits (at most 2 s) until the second client sees `window` active.
bool AwaitActive(xcb_window_t window)
{
    QElapsedTimer waited;
    waited.start();
    while (ActiveWindow() != window)
        if (waited.elapsed() > 2000)
            return false;
    return true;
}

void RequestActive(xcb_connection_t* pager, xcb_window_t window)
{
    static const xcb_atom_t active = Atom(pager, "_NET_ACTIVE_WINDOW");
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = active;
    message.data.data32[0] = 2; // from a pager
    xcb_send_event(pager, 0, gRoot, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(pager);
}

// Brings the first application's window forward and lets the running list see it (untimed).
bool ResetToOwn(xcb_connection_t* pager)
{
    RequestActive(pager, gOwnWindow);
    if (!AwaitActive(gOwnWindow))
        return false;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 2000)
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        XRunningApplicationsList::UpdateNow();
        auto front = XRunningApplicationsList::GetApplication(1);
        if (front && front->processIdentifier() == gOwnProcess)
            return true;
    }
    return false;
}

void BM_BareActiveWindowRequest(benchmark::State& state)
{
    xcb_connection_t* pager = xcb_connect(gDisplay.toLocal8Bit().constData(), nullptr);
    for (auto _ : state)
    {
        state.PauseTiming();
        const bool reset = ResetToOwn(pager);
        state.ResumeTiming();
        if (!reset)
        {
            state.SkipWithError("the window manager did not activate the window");
            break;
        }
        RequestActive(pager, gOtherWindow);
        if (!AwaitActive(gOtherWindow))
        {
            state.SkipWithError("the window manager did not activate the window");
            break;
        }
    }
    xcb_disconnect(pager);
}
BENCHMARK(BM_BareActiveWindowRequest)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ActivateApplicationAction(benchmark::State& state)
{
    xcb_connection_t* pager = xcb_connect(gDisplay.toLocal8Bit().constData(), nullptr);
    AActivateApplication action;
    action.SetApplication(XApplicationIdentifier::FromProcessIdentifier(gOtherProcess));
    for (auto _ : state)
    {
        state.PauseTiming();
        const bool reset = ResetToOwn(pager);
        state.ResumeTiming();
        if (!reset)
        {
            state.SkipWithError("the window manager did not activate the window");
            break;
        }
        action.DoAction();
        if (!AwaitActive(gOtherWindow))
        {
            state.SkipWithError(action.ThisActionHasFailed() ? "the action failed"
                                                             : "the window manager did not activate the window");
            break;
        }
    }
    xcb_disconnect(pager);
}
BENCHMARK(BM_ActivateApplicationAction)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    Platform::RecordMainThread();
    QCoreApplication app(argc, argv);
    InstallQuavrelHooks();
    gDesktop = QVOpenDesktopOnPrivateXServer(gDisplay);
    if (!gDesktop)
        return 1;
    XDesktop::Install(gDesktop);
    // The windows name processes of their own, as other programs' would: two programs, since an
    // application made from a running process is found again by its program file.
    QProcess own, other;
    own.start(QStringLiteral("sleep"), {QStringLiteral("600")});
    other.start(QStringLiteral("cat"), {});
    if (!own.waitForStarted() || !other.waitForStarted())
        return 1;
    gOwnProcess = own.processId();
    gOtherProcess = other.processId();
    gClient = xcb_connect(gDisplay.toLocal8Bit().constData(), nullptr);
    gRoot = xcb_setup_roots_iterator(xcb_get_setup(gClient)).data->root;
    gOtherWindow = MakeWindow(gClient, gOtherProcess, "Other");
    gOwnWindow = MakeWindow(gClient, gOwnProcess, "Own");
    XRunningApplicationsList::Start();
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 10000 && XRunningApplicationsList::CountForegroundApplications() < 2)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    XRunningApplicationsList::Stop();
    XDesktop::Install(nullptr);
    gDesktop.reset();
    xcb_disconnect(gClient);
    for (QProcess* process : {&own, &other})
    {
        process->kill();
        process->waitForFinished();
    }
    TestSupport::PrivateXServer::Stop();
    return 0;
}
