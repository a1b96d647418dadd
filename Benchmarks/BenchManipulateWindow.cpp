// Manipulate Window on the X11 desktop under a private Xvfb with openbox, with both pause
// preferences 0: a MoveWindowTo from DoAction until the window's client sees it moved, beside
// the bare _NET_MOVERESIZE_WINDOW a pager would send; and DoAction
// finding a window by name among 200 windows of the front application.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <cstdio>
#include <poll.h>
#include <xcb/xcb.h>

#include "Actions/InterfaceControl/AManipulateWindow.h"
#include "BenchSupport.h"
#include "Defines/QVPreferences.h"
#include "MFramework/ScreenInfo.h"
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
std::vector<xcb_window_t> gWindows;

xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
    auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// 200 mapped windows of this process, made by a connection of their own.
void MakeWindows(xcb_connection_t* c)
{
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_atom_t pidAtom = Atom(c, "_NET_WM_PID");
    const uint32_t pid = uint32_t(QCoreApplication::applicationPid());
    const uint32_t mask = XCB_EVENT_MASK_NO_EVENT;
    for (int i = 0; i < 200; ++i)
    {
        const xcb_window_t window = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, int16_t(5 * i), int16_t(3 * i), 300, 200, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &mask);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, pidAtom, XCB_ATOM_CARDINAL, 32, 1, &pid);
        const QByteArray title = "Window " + QByteArray::number(i);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            uint32_t(title.size()), title.constData());
        xcb_map_window(c, window);
        gWindows.push_back(window);
    }
    const uint32_t structure = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, gWindows.front(), XCB_CW_EVENT_MASK, &structure);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

int RootX(xcb_window_t window)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(gClient)).data->root;
    auto* reply = xcb_translate_coordinates_reply(gClient, xcb_translate_coordinates(gClient, window, root, 0, 0), nullptr);
    const int x = reply ? reply->dst_x : -1;
    std::free(reply);
    return x;
}

// Waits, without polling the server, for the ConfigureNotify that tells the client `window` has
// left the horizontal position `before` (the window manager's synthetic one carries root
// coordinates); at most 2 s.
bool AwaitMove(xcb_window_t window, int before)
{
    QElapsedTimer waited;
    waited.start();
    for (;;)
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(gClient))
        {
            bool moved = false;
            if ((event->response_type & 0x7f) == XCB_CONFIGURE_NOTIFY)
            {
                const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
                moved = configure->window == window && (event->response_type & 0x80) && configure->x != before;
            }
            std::free(event);
            if (moved)
                return true;
        }
        const qint64 left = 2000 - waited.elapsed();
        if (left <= 0)
            return false;
        pollfd descriptor{xcb_get_file_descriptor(gClient), POLLIN, 0};
        ::poll(&descriptor, 1, int(left));
    }
}

// A frame position the client at `before` is surely not at (its decorations are narrower than 100).
int Away(int before)
{
    return before >= 100 && before < 200 ? 300 : 100;
}

// The client's horizontal root position, with the reports of earlier moves dropped.
int SettledX(xcb_window_t window)
{
    while (xcb_generic_event_t* event = xcb_poll_for_event(gClient))
        std::free(event);
    return RootX(window);
}

void BM_BareMoveResize(benchmark::State& state)
{
    xcb_connection_t* pager = xcb_connect(gDisplay.toLocal8Bit().constData(), nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(pager)).data->root;
    const xcb_atom_t moveResize = Atom(pager, "_NET_MOVERESIZE_WINDOW");
    const xcb_window_t window = gWindows.front();
    for (auto _ : state)
    {
        // Where the window is now is read outside the timing, as for the action.
        state.PauseTiming();
        const int before = SettledX(window);
        state.ResumeTiming();
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = moveResize;
        message.data.data32[0] = 1 | (1 << 8) | (1 << 9) | (2 << 12);
        message.data.data32[1] = uint32_t(Away(before));
        message.data.data32[2] = 100;
        xcb_send_event(pager, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(pager);
        if (!AwaitMove(window, before))
        {
            state.SkipWithError("the window manager did not move the window");
            break;
        }
    }
    xcb_disconnect(pager);
}
// Medians of several runs, so that a busy moment of the shared machine does not decide the ratio.
BENCHMARK(BM_BareMoveResize)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(7)->ReportAggregatesOnly(true);

void BM_MoveWindowToAction(benchmark::State& state)
{
    AManipulateWindow action;
    action.SetAction(kManipulateWindowMoveWindowTo);
    action.SetTargeting(kManipulateWindowNamedWindow);
    action.SetWindowName(QStringLiteral("Window 0"));
    action.SetVertical(QStringLiteral("100"));
    const xcb_window_t window = gWindows.front();
    for (auto _ : state)
    {
        state.PauseTiming();
        const int before = SettledX(window);
        action.SetHorizontal(QString::number(Away(before)));
        state.ResumeTiming();
        action.DoAction();
        while (!action.IsActionCompleted())
        {
        }
        if (!AwaitMove(window, before))
        {
            state.SkipWithError(action.ThisActionHasFailed() ? "the action failed"
                                                             : "the window manager did not move the window");
            break;
        }
    }
}
BENCHMARK(BM_MoveWindowToAction)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(7)->ReportAggregatesOnly(true);

void BM_FindByNameAmong200(benchmark::State& state)
{
    AManipulateWindow action;
    action.SetAction(kManipulateWindowMoveWindowTo);
    action.SetTargeting(kManipulateWindowNamedWindow);
    action.SetWindowName(QStringLiteral("window 199"));
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(action.DoAction());
        action.ActionAborted();
    }
}
BENCHMARK(BM_FindByNameAmong200)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

// What finding by name cost while every window's frame was read: the whole list of the front
// application's windows.
void BM_ListAll200(benchmark::State& state)
{
    const qint64 process = QCoreApplication::applicationPid();
    for (auto _ : state)
        benchmark::DoNotOptimize(ScreenInfo::NewGoodWindowList(process));
}
BENCHMARK(BM_ListAll200)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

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
    QVPreferences::Set(QVPreferences::kWindowSetFrameAnimationTimeID, 0.0f);
    QVPreferences::Set(QVPreferences::kWindowSetSingleAnimationTimeID, 0.0f);
    gClient = xcb_connect(gDisplay.toLocal8Bit().constData(), nullptr);
    MakeWindows(gClient);
    if (QVResult<void> activated = gDesktop->ActivateApplication(QCoreApplication::applicationPid(), false);
        !activated)
    {
        // The windows measured are this program's: behind another program the figures say nothing.
        std::fprintf(stderr, "this program could not come to the front: %s\n", qPrintable(activated.error()));
        xcb_disconnect(gClient);
        TestSupport::PrivateXServer::Stop();
        return 1;
    }
    XRunningApplicationsList::Start();
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 10000)
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        auto front = XRunningApplicationsList::GetApplication(1);
        if (auto list = gDesktop->Windows(); list && list->size() >= 200 && front &&
            front->processIdentifier() == QCoreApplication::applicationPid())
            break;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    XRunningApplicationsList::Stop();
    XDesktop::Install(nullptr);
    gDesktop.reset();
    xcb_disconnect(gClient);
    TestSupport::PrivateXServer::Stop();
    return 0;
}
