// The alert as a user meets it: the engine program runs on a private X server with openbox, a
// window of another client has the keyboard, and a hot key runs a macro whose one action is an
// Alert. Measured from the key press until another X client sees _NET_ACTIVE_WINDOW name a
// window titled "Quavrel" (mapped, in front and with the keyboard); Return then closes it and
// the other client's window takes the keyboard back, outside the measurement.
// The peer is a bare Qt Widgets program (Peers/BareAlertWindow.cpp), started beforehand, told
// over a pipe to map a window of the alert's size with two buttons and activate it; measured
// from the write to the same sight of the window. Both measure showing, not starting up.
// The two alternate, one showing each per iteration, so that both meet the same load; the
// first showing of each is not counted. Run under a session bus of its own:
//   dbus-run-session -- Benchmarks/BenchAlertWindow
// Time: ours (mean). Counters: ours_median_ms, peer_median_ms, ratio (of the medians), and the
// alert's width and height, which the peer's window takes.
#include "BenchSupport.h"

#include <linux/input-event-codes.h>
#include <poll.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSize>

#include "Macros/MMacroPreferenceFile.h"
#include "BenchXServer.h"
#include "PrivateXServer.h"
#include "XCAF/XPropertyList.h"

namespace
{

QString gDisplay;

// Another client of the server: it holds a window of its own (the one the user works in),
// presses keys through XTest and watches the root window's _NET_ACTIVE_WINDOW.
class DesktopWatcher
{
public:
    explicit DesktopWatcher(const QString& display)
    {
        mConnection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
        mScreen = xcb_setup_roots_iterator(xcb_get_setup(mConnection)).data;
        mActive = Atom("_NET_ACTIVE_WINDOW");
        mName = Atom("_NET_WM_NAME");
        const uint32_t rootMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(mConnection, mScreen->root, XCB_CW_EVENT_MASK, &rootMask);
        mWindow = xcb_generate_id(mConnection);
        xcb_create_window(mConnection, XCB_COPY_FROM_PARENT, mWindow, mScreen->root, 40, 40, 500, 400, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, mScreen->root_visual, 0, nullptr);
        const QByteArray title = "Notes";
        xcb_change_property(mConnection, XCB_PROP_MODE_REPLACE, mWindow, mName, Atom("UTF8_STRING"), 8,
                            uint32_t(title.size()), title.constData());
        xcb_map_window(mConnection, mWindow);
        xcb_flush(mConnection);
    }
    ~DesktopWatcher() { xcb_disconnect(mConnection); }

    bool Ok() const { return xcb_connection_has_error(mConnection) == 0; }

    // Asks the window manager to give the user's window the keyboard and waits until it has.
    bool FocusOwnWindow()
    {
        xcb_client_message_event_t message = {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = mWindow;
        message.type = mActive;
        message.data.data32[0] = 2;
        xcb_send_event(mConnection, 0, mScreen->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(mConnection);
        return WaitForActive([this](xcb_window_t window) { return window == mWindow; }, 10) != 0;
    }

    void Tap(uint8_t evdev)
    {
        for (const uint8_t type : {uint8_t(XCB_KEY_PRESS), uint8_t(XCB_KEY_RELEASE)})
            xcb_test_fake_input(mConnection, type, uint8_t(evdev + 8), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(mConnection);
    }

    // Waits until _NET_ACTIVE_WINDOW names a window `wanted` accepts; that window, or 0 when
    // none came within `seconds`.
    xcb_window_t WaitForActive(const std::function<bool(xcb_window_t)>& wanted, double seconds)
    {
        QElapsedTimer timer;
        timer.start();
        for (;;)
        {
            const xcb_window_t active = ActiveWindow();
            if (active && wanted(active))
                return active;
            // Only a change of the root's properties can change the answer.
            for (;;)
            {
                const int left = int(seconds * 1000 - double(timer.elapsed()));
                if (left <= 0)
                    return 0;
                xcb_generic_event_t* event = xcb_poll_for_event(mConnection);
                if (!event)
                {
                    pollfd fd = {xcb_get_file_descriptor(mConnection), POLLIN, 0};
                    ::poll(&fd, 1, left);
                    continue;
                }
                const bool changed = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
                                     reinterpret_cast<xcb_property_notify_event_t*>(event)->atom == mActive;
                std::free(event);
                if (changed)
                    break;
            }
        }
    }

    QByteArray Title(xcb_window_t window)
    {
        auto* reply = xcb_get_property_reply(
            mConnection, xcb_get_property(mConnection, 0, window, mName, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr);
        QByteArray title;
        if (reply)
            title = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                               xcb_get_property_value_length(reply));
        std::free(reply);
        return title;
    }

    QSize Size(xcb_window_t window)
    {
        auto* reply = xcb_get_geometry_reply(mConnection, xcb_get_geometry(mConnection, window), nullptr);
        const QSize size = reply ? QSize(reply->width, reply->height) : QSize();
        std::free(reply);
        return size;
    }

private:
    xcb_atom_t Atom(const char* name)
    {
        auto* reply = xcb_intern_atom_reply(mConnection, xcb_intern_atom(mConnection, 0, uint16_t(strlen(name)), name),
                                            nullptr);
        const xcb_atom_t atom = reply ? reply->atom : XCB_ATOM_NONE;
        std::free(reply);
        return atom;
    }

    xcb_window_t ActiveWindow()
    {
        auto* reply = xcb_get_property_reply(
            mConnection, xcb_get_property(mConnection, 0, mScreen->root, mActive, XCB_ATOM_WINDOW, 0, 1), nullptr);
        xcb_window_t window = 0;
        if (reply && xcb_get_property_value_length(reply) == 4)
            window = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
        std::free(reply);
        return window;
    }

    xcb_connection_t* mConnection = nullptr;
    xcb_screen_t* mScreen = nullptr;
    xcb_window_t mWindow = 0;
    xcb_atom_t mActive = 0;
    xcb_atom_t mName = 0;
};

double Median(std::vector<double> samples)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

QVariant AlertMacroFile()
{
    const QVariantMap alert{{QStringLiteral("MacroActionType"), QStringLiteral("Alert")},
                            {QStringLiteral("Title"), QStringLiteral("Copy the reports?")},
                            {QStringLiteral("Text"), QStringLiteral("The copy is about to start.")},
                            {QStringLiteral("SoundPath"), QString()}};
    // F6, as the macro file stores its virtual key code.
    const QVariantMap hotKey{{QStringLiteral("MacroTriggerType"), QStringLiteral("HotKey")},
                             {QStringLiteral("KeyCode"), qint64(97)},
                             {QStringLiteral("Modifiers"), qint64(0)},
                             {QStringLiteral("FireType"), QStringLiteral("Pressed")}};
    const QVariantMap macro{{QStringLiteral("Name"), QStringLiteral("Alert")},
                            {QStringLiteral("UID"), QStringLiteral("5A1E4B00-0000-4000-8000-000000000501")},
                            {QStringLiteral("Triggers"), QVariantList{hotKey}},
                            {QStringLiteral("Actions"), QVariantList{alert}}};
    return QVariantMap{
        {QStringLiteral("MacroDefaultsVersion"), qint64(1)},
        {QStringLiteral("MacroPreferencesVersion"), qint64(1)},
        {QStringLiteral("PreferenceSaveUUID"), QStringLiteral("5A1E4B00-0000-4000-8000-000000000500")},
        {QStringLiteral("PreferenceSavedDate"), QStringLiteral("2026_12_19")},
        {QStringLiteral("MacroGroups"),
         QVariantList{QVariantMap{{QStringLiteral("Name"), QStringLiteral("Alerts")},
                                  {QStringLiteral("UID"), QStringLiteral("5A1E4B00-0000-4000-8000-000000000502")},
                                  {QStringLiteral("Macros"), QVariantList{macro}}}}}};
}

// Starts the engine on the alert's macro file and waits until it has launched.
bool StartEngine(QProcess& engine)
{
    if (!PlistWriteFile(AlertMacroFile(), MMacroPreferenceFile::MacroFilePath()))
        return false;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), gDisplay);
    environment.remove(QStringLiteral("QUAVREL_DESKTOP"));
    engine.setProcessEnvironment(environment);
    engine.setProcessChannelMode(QProcess::ForwardedChannels);
    engine.start(QStringLiteral(QV_ENGINE_PROGRAM), {QStringLiteral("--desktop=x11")});
    if (!engine.waitForStarted())
        return false;
    const QByteArray line = QStringLiteral("Quavrel Engine started (pid %1)").arg(engine.processId()).toUtf8();
    QElapsedTimer limit;
    limit.start();
    while (engine.state() == QProcess::Running && limit.elapsed() < 30000)
    {
        QFile file(qEnvironmentVariable("XDG_STATE_HOME") + QStringLiteral("/Quavrel/Engine.log"));
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(line))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

bool StartPeer(QProcess& peer)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), gDisplay);
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    peer.setProcessEnvironment(environment);
    peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    peer.setReadChannel(QProcess::StandardOutput);
    peer.start(QStringLiteral(QV_BARE_ALERT_WINDOW), {});
    return peer.waitForStarted() && peer.waitForReadyRead(30000) && peer.readLine().startsWith("ready");
}

// One showing: `show` makes the window appear, `close` takes it away again; the milliseconds
// from `show` until the watcher sees the window titled "Quavrel" active, or a negative value
// when it did not come or did not go. The user's window has the keyboard before and after;
// `shownSize` receives the window's size while it shows.
double TimeShowing(DesktopWatcher& watcher, const std::function<void()>& show, const std::function<void()>& close,
                   QSize* shownSize = nullptr)
{
    const auto start = std::chrono::steady_clock::now();
    show();
    const xcb_window_t window =
        watcher.WaitForActive([&](xcb_window_t active) { return watcher.Title(active) == "Quavrel"; }, 10);
    const auto shown = std::chrono::steady_clock::now();
    if (!window)
        return -1;
    if (shownSize)
        *shownSize = watcher.Size(window);
    close();
    if (!watcher.WaitForActive([&](xcb_window_t active) { return active != window; }, 10) ||
        !watcher.FocusOwnWindow())
        return -1;
    return std::chrono::duration<double, std::milli>(shown - start).count();
}

// Ours and the peer's showings alternate, so that both see the same load on the machine.
void HotKeyToFocusedAlertBesideBareQtWindow(benchmark::State& state)
{
    DesktopWatcher watcher(gDisplay);
    if (!watcher.Ok() || !watcher.FocusOwnWindow())
        return state.SkipWithError("the watcher's window did not take the keyboard");
    QProcess engine;
    if (!StartEngine(engine))
        return state.SkipWithError("the engine did not log that it started");
    QProcess peer;
    if (!StartPeer(peer))
        return state.SkipWithError("the peer did not start");
    // The engine starts with the keyboard where it was.
    if (!watcher.FocusOwnWindow())
        return state.SkipWithError("the watcher's window lost the keyboard");

    const auto alert = [&] { watcher.Tap(KEY_F6); };
    const auto answer = [&] { watcher.Tap(KEY_ENTER); };
    // A first showing of each, not counted, which also tells the peer the alert's size.
    QSize size;
    if (TimeShowing(watcher, alert, answer, &size) < 0 || size.isEmpty())
        return state.SkipWithError("the alert did not take the keyboard and close on Return");
    const QByteArray showLine = QStringLiteral("show %1 %2\n").arg(size.width()).arg(size.height()).toUtf8();
    const auto show = [&]
    {
        peer.write(showLine);
        peer.waitForBytesWritten(1000);
    };
    const auto close = [&]
    {
        peer.write("close\n");
        peer.waitForBytesWritten(1000);
    };
    if (TimeShowing(watcher, show, close) < 0)
        return state.SkipWithError("the peer's window did not take the keyboard and close");

    std::vector<double> ours;
    std::vector<double> bare;
    for (auto _ : state)
    {
        const double our = TimeShowing(watcher, alert, answer);
        const double peerTime = TimeShowing(watcher, show, close);
        if (our < 0 || peerTime < 0)
            return state.SkipWithError("a window did not show or close");
        state.SetIterationTime(our / 1000);
        ours.push_back(our);
        bare.push_back(peerTime);
    }
    state.counters["ours_median_ms"] = Median(ours);
    state.counters["peer_median_ms"] = Median(bare);
    state.counters["ratio"] = Median(ours) / Median(bare);
    state.counters["width"] = size.width();
    state.counters["height"] = size.height();
    peer.closeWriteChannel();
    peer.waitForFinished(10000);
    engine.terminate();
    engine.waitForFinished(30000);
}
BENCHMARK(HotKeyToFocusedAlertBesideBareQtWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);

} // namespace

int main(int argc, char** argv)
{
    QVBenchmarkHome home;
    return QVBenchmarkMainOnPrivateXServer(argc, argv, gDisplay, true);
}
