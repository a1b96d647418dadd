// What the benchmarks of engine windows that take the keyboard share: another client of the
// private X server that holds the user's window, presses keys through XTest and watches which
// window _NET_ACTIVE_WINDOW names (or, for windows that leave the keyboard alone, which windows
// are mapped); the timing of one showing of a window seen that way; the
// engine started on a macro file whose one macro runs on F6, beside a bare peer told over a
// pipe what to show; and the loop that alternates the two showings.
#pragma once

#include <benchmark/benchmark.h>
#include <linux/input-event-codes.h>

#include <poll.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "BenchSupport.h"
#include "Macros/MMacroPreferenceFile.h"
#include "XCAF/XPropertyList.h"
#include "QVBuiltPaths.h"

namespace BenchActiveWindow
{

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
        const uint32_t rootMask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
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
                xcb_generic_event_t* event = NextEvent(timer, seconds);
                if (!event)
                    return 0;
                const bool changed = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
                                     reinterpret_cast<xcb_property_notify_event_t*>(event)->atom == mActive;
                std::free(event);
                if (changed)
                    break;
            }
        }
    }

    // Drops the events that came so far, so that a wait sees only what follows.
    void Drain()
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(mConnection))
            std::free(event);
    }

    // Waits until a window titled `title` is mapped on the root: that window, or the frame the
    // window manager maps around it; 0 when none came within `seconds`.
    xcb_window_t WaitForMapped(const QByteArray& title, double seconds)
    {
        QElapsedTimer timer;
        timer.start();
        while (xcb_generic_event_t* event = NextEvent(timer, seconds))
        {
            xcb_window_t mapped = 0;
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY)
                mapped = reinterpret_cast<xcb_map_notify_event_t*>(event)->window;
            std::free(event);
            if (mapped && (Title(mapped) == title || ChildTitled(mapped, title)))
                return mapped;
        }
        return 0;
    }

    // Waits until the top-level `window` is unmapped or destroyed; false when it was not
    // within `seconds`.
    bool WaitForUnmapped(xcb_window_t window, double seconds)
    {
        QElapsedTimer timer;
        timer.start();
        while (xcb_generic_event_t* event = NextEvent(timer, seconds))
        {
            const uint8_t type = event->response_type & 0x7f;
            const bool gone =
                (type == XCB_UNMAP_NOTIFY && reinterpret_cast<xcb_unmap_notify_event_t*>(event)->window == window) ||
                (type == XCB_DESTROY_NOTIFY && reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window == window);
            std::free(event);
            if (gone)
                return true;
        }
        return false;
    }

    QByteArray Title(xcb_window_t window)
    {
        auto* reply = xcb_get_property_reply(
            mConnection, xcb_get_property(mConnection, 0, window, mName, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
            nullptr);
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

    // Where `window` lies on the screen, in root coordinates and cut to the screen; empty when
    // it is gone.
    QRect OnScreen(xcb_window_t window)
    {
        auto* geometry = xcb_get_geometry_reply(mConnection, xcb_get_geometry(mConnection, window), nullptr);
        auto* place = xcb_translate_coordinates_reply(
            mConnection, xcb_translate_coordinates(mConnection, window, mScreen->root, 0, 0), nullptr);
        QRect area;
        if (geometry && place)
            area = QRect(place->dst_x, place->dst_y, geometry->width, geometry->height) &
                   QRect(0, 0, mScreen->width_in_pixels, mScreen->height_in_pixels);
        std::free(geometry);
        std::free(place);
        return area;
    }

    // The screen's pixels in `area` (root coordinates) as the server holds them, 4 bytes a
    // pixel row by row; empty when the server refused.
    QByteArray Pixels(const QRect& area)
    {
        auto* reply = xcb_get_image_reply(
            mConnection,
            xcb_get_image(mConnection, XCB_IMAGE_FORMAT_Z_PIXMAP, mScreen->root, int16_t(area.x()),
                          int16_t(area.y()), uint16_t(area.width()), uint16_t(area.height()), ~0u),
            nullptr);
        QByteArray pixels;
        if (reply)
            pixels = QByteArray(reinterpret_cast<const char*>(xcb_get_image_data(reply)),
                                xcb_get_image_data_length(reply));
        std::free(reply);
        return pixels;
    }

private:
    // The next event, or null once `seconds` since `timer` started have passed.
    xcb_generic_event_t* NextEvent(const QElapsedTimer& timer, double seconds)
    {
        for (;;)
        {
            if (xcb_generic_event_t* event = xcb_poll_for_event(mConnection))
                return event;
            const int left = int(seconds * 1000 - double(timer.elapsed()));
            if (left <= 0)
                return nullptr;
            pollfd fd = {xcb_get_file_descriptor(mConnection), POLLIN, 0};
            ::poll(&fd, 1, left);
        }
    }

    bool ChildTitled(xcb_window_t parent, const QByteArray& title)
    {
        auto* reply = xcb_query_tree_reply(mConnection, xcb_query_tree(mConnection, parent), nullptr);
        if (!reply)
            return false;
        const xcb_window_t* children = xcb_query_tree_children(reply);
        bool found = false;
        for (int i = 0; i < xcb_query_tree_children_length(reply) && !found; ++i)
            found = Title(children[i]) == title;
        std::free(reply);
        return found;
    }

    xcb_atom_t Atom(const char* name)
    {
        auto* reply = xcb_intern_atom_reply(
            mConnection, xcb_intern_atom(mConnection, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : XCB_ATOM_NONE;
        std::free(reply);
        return atom;
    }

    xcb_window_t ActiveWindow()
    {
        auto* reply = xcb_get_property_reply(
            mConnection, xcb_get_property(mConnection, 0, mScreen->root, mActive, XCB_ATOM_WINDOW, 0, 1),
            nullptr);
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

// One showing: `show` makes the window appear, `close` takes it away again; the milliseconds
// from `show` until the watcher sees the window titled `title` active (within `seconds`), or a
// negative value when it did not come or did not go. The user's window has the keyboard before
// and after; `shownSize` receives the window's size while it shows.
inline double TimeShowing(DesktopWatcher& watcher, const std::function<void()>& show,
                          const std::function<void()>& close, QSize* shownSize = nullptr,
                          const QByteArray& title = "Quavrel", double seconds = 10)
{
    const auto start = std::chrono::steady_clock::now();
    show();
    const xcb_window_t window =
        watcher.WaitForActive([&](xcb_window_t active) { return watcher.Title(active) == title; }, seconds);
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

// One showing of a window that leaves the keyboard where it is: the milliseconds from `show`
// until the watcher sees a window titled `title` mapped (within `seconds`), or a negative value
// when it did not come or `close` did not take it away again.
inline double TimeMapping(DesktopWatcher& watcher, const std::function<void()>& show,
                          const std::function<void()>& close, const QByteArray& title, double seconds = 10)
{
    watcher.Drain();
    const auto start = std::chrono::steady_clock::now();
    show();
    const xcb_window_t window = watcher.WaitForMapped(title, seconds);
    const auto shown = std::chrono::steady_clock::now();
    if (!window)
        return -1;
    close();
    if (!watcher.WaitForUnmapped(window, 10))
        return -1;
    return std::chrono::duration<double, std::milli>(shown - start).count();
}

// A hot-key trigger on F6, as the macro file stores its virtual key code.
inline QVariantMap F6HotKey()
{
    return {{QStringLiteral("MacroTriggerType"), QStringLiteral("HotKey")},
            {QStringLiteral("KeyCode"), qint64(97)},
            {QStringLiteral("Modifiers"), qint64(0)},
            {QStringLiteral("FireType"), QStringLiteral("Pressed")}};
}

// A macro file with one group holding one macro whose one action is `action`, run by a hot key
// on F6; the group's, the file's and the macro's UIDs end in `uidBase`, +1 and +2.
inline QVariant HotKeyMacroFile(const QVariantMap& action, const QString& macroName, const QString& groupName,
                                int uidBase)
{
    const auto uid = [uidBase](int offset)
    { return QStringLiteral("5A1E4B00-0000-4000-8000-%1").arg(uidBase + offset, 12, 10, QLatin1Char('0')); };
    const QVariantMap hotKey = F6HotKey();
    const QVariantMap macro{{QStringLiteral("Name"), macroName},
                            {QStringLiteral("UID"), uid(1)},
                            {QStringLiteral("Triggers"), QVariantList{hotKey}},
                            {QStringLiteral("Actions"), QVariantList{action}}};
    return QVariantMap{{QStringLiteral("MacroDefaultsVersion"), qint64(1)},
                       {QStringLiteral("MacroPreferencesVersion"), qint64(1)},
                       {QStringLiteral("PreferenceSaveUUID"), uid(0)},
                       {QStringLiteral("PreferenceSavedDate"), QStringLiteral("2026_12_19")},
                       {QStringLiteral("MacroGroups"),
                        QVariantList{QVariantMap{{QStringLiteral("Name"), groupName},
                                                 {QStringLiteral("UID"), uid(2)},
                                                 {QStringLiteral("Macros"), QVariantList{macro}}}}}};
}

// The engine program on `macroFile` and a bare peer program, both on `display`, with the
// watcher's window holding the keyboard once Start succeeds; both are ended when it goes.
class EngineBesidePeer
{
public:
    EngineBesidePeer(const QString& display, const QVariant& macroFile, const QString& peerProgram,
                     const QStringList& peerArguments = {})
        : mDisplay(display), mMacroFile(macroFile), mPeerProgram(peerProgram), mPeerArguments(peerArguments),
          mWatcher(display)
    {
    }
    ~EngineBesidePeer()
    {
        if (mPeer.state() != QProcess::NotRunning)
        {
            mPeer.closeWriteChannel();
            mPeer.waitForFinished(10000);
        }
        if (mEngine.state() != QProcess::NotRunning)
        {
            mEngine.terminate();
            mEngine.waitForFinished(30000);
        }
    }

    // Null when all is ready, else what went wrong.
    const char* Start()
    {
        if (!mWatcher.Ok() || !mWatcher.FocusOwnWindow())
            return "the watcher's window did not take the keyboard";
        if (!StartEngine())
            return "the engine did not log that it started";
        if (!StartPeer())
            return "the peer did not start";
        // The engine starts with the keyboard where it was.
        if (!mWatcher.FocusOwnWindow())
            return "the watcher's window lost the keyboard";
        return nullptr;
    }

    DesktopWatcher& Watcher() { return mWatcher; }

    // What writes `line` (ending in a new line) to the peer's standard input.
    std::function<void()> TellPeer(const QByteArray& line)
    {
        return [this, line]
        {
            mPeer.write(line);
            mPeer.waitForBytesWritten(1000);
        };
    }

private:
    // Waits until the engine has logged that it launched.
    bool StartEngine()
    {
        if (!PlistWriteFile(mMacroFile, MMacroPreferenceFile::MacroFilePath()))
            return false;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), mDisplay);
        environment.remove(QStringLiteral("QUAVREL_DESKTOP"));
        mEngine.setProcessEnvironment(environment);
        mEngine.setProcessChannelMode(QProcess::ForwardedChannels);
        mEngine.start(QString::fromUtf8(QV_ENGINE_PROGRAM), {QStringLiteral("--desktop=x11")});
        if (!mEngine.waitForStarted())
            return false;
        const QByteArray line =
            QStringLiteral("Quavrel Engine started (pid %1)").arg(mEngine.processId()).toUtf8();
        QElapsedTimer limit;
        limit.start();
        while (mEngine.state() == QProcess::Running && limit.elapsed() < 30000)
        {
            QFile file(qEnvironmentVariable("XDG_STATE_HOME") + QStringLiteral("/Quavrel/Engine.log"));
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(line))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    // Waits until the peer says it watches its input.
    bool StartPeer()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), mDisplay);
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        mPeer.setProcessEnvironment(environment);
        mPeer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        mPeer.setReadChannel(QProcess::StandardOutput);
        mPeer.start(mPeerProgram, mPeerArguments);
        return mPeer.waitForStarted() && mPeer.waitForReadyRead(30000) &&
               mPeer.readLine().startsWith("ready");
    }

    QString mDisplay;
    QVariant mMacroFile;
    QString mPeerProgram;
    QStringList mPeerArguments;
    DesktopWatcher mWatcher;
    QProcess mEngine;
    QProcess mPeer;
};

// Ours and the peer's showings alternate, one each per iteration, so that both meet the same
// load on the machine; each function gives one showing's milliseconds, negative when it failed.
// The iteration time is ours; the counters hold both medians and their ratio. False (the state
// told why) when a showing failed.
inline bool MeasureBesidePeer(benchmark::State& state, const std::function<double()>& ours,
                              const std::function<double()>& peer)
{
    std::vector<double> ourTimes;
    std::vector<double> peerTimes;
    for (auto _ : state)
    {
        const double our = ours();
        const double peerTime = peer();
        if (our < 0 || peerTime < 0)
        {
            state.SkipWithError("a window did not show or close");
            return false;
        }
        state.SetIterationTime(our / 1000);
        ourTimes.push_back(our);
        peerTimes.push_back(peerTime);
    }
    state.counters["ours_median_ms"] = Median(ourTimes);
    state.counters["peer_median_ms"] = Median(peerTimes);
    state.counters["ratio"] = Median(ourTimes) / Median(peerTimes);
    return true;
}

// The engine's window titled `title` that F6 shows and `close` takes away, as a user meets it,
// beside the peer's window of the same size (told "show WIDTH HEIGHT"); the counters also hold
// that size. The first showing of each is not counted; with `warmFrom`, none before that one
// is, and the counters also hold the first (cold) showings and their ratio. `what` names the
// window in the messages. False (the state told why) when a window did not show or close.
inline bool SizedWindowBesidePeer(benchmark::State& state, EngineBesidePeer& desktop,
                                  const std::function<void()>& close, const QByteArray& title,
                                  const std::string& what, int warmFrom = 2)
{
    auto& watcher = desktop.Watcher();
    const auto ours = [&] { watcher.Tap(KEY_F6); };
    QSize size;
    const double oursCold = TimeShowing(watcher, ours, close, &size, title);
    if (oursCold < 0 || size.isEmpty())
    {
        state.SkipWithError(("the " + what + " did not take the keyboard and close").c_str());
        return false;
    }
    const auto show =
        desktop.TellPeer(QStringLiteral("show %1 %2\n").arg(size.width()).arg(size.height()).toUtf8());
    const auto closePeer = desktop.TellPeer("close\n");
    const double peerCold = TimeShowing(watcher, show, closePeer, nullptr, title);
    if (peerCold < 0)
    {
        state.SkipWithError("the peer's window did not take the keyboard and close");
        return false;
    }
    for (int i = 2; i < warmFrom; ++i)
        if (TimeShowing(watcher, ours, close, nullptr, title) < 0 ||
            TimeShowing(watcher, show, closePeer, nullptr, title) < 0)
        {
            state.SkipWithError("a window did not show or close");
            return false;
        }
    if (!MeasureBesidePeer(
            state, [&] { return TimeShowing(watcher, ours, close, nullptr, title); },
            [&] { return TimeShowing(watcher, show, closePeer, nullptr, title); }))
        return false;
    if (warmFrom > 2)
    {
        state.counters["ours_cold_ms"] = oursCold;
        state.counters["peer_cold_ms"] = peerCold;
        state.counters["cold_ratio"] = oursCold / peerCold;
    }
    state.counters["width"] = size.width();
    state.counters["height"] = size.height();
    return true;
}

// The engine's window that F6 shows and Return closes, titled "Quavrel", beside the peer's
// window of the same size.
inline void HotKeyWindowBesideSizedPeer(benchmark::State& state, const QString& display,
                                        const QVariant& macroFile, const QString& peerProgram,
                                        const std::string& what)
{
    EngineBesidePeer desktop(display, macroFile, peerProgram);
    if (const char* failure = desktop.Start())
        return state.SkipWithError(failure);
    SizedWindowBesidePeer(state, desktop, [&] { desktop.Watcher().Tap(KEY_ENTER); }, "Quavrel", what);
}

// The UIDs the benchmarks' macro files give: numbered, in one range of their own.
inline QString NumberedUID(int number)
{
    return QStringLiteral("5A1E4B00-0000-4000-8000-%1").arg(number, 12, 10, QLatin1Char('0'));
}

// A macro whose one action logs its name.
inline QVariantMap LogMacro(const QString& name, int uidNumber, const QVariantList& triggers = {})
{
    const QVariantMap log{{QStringLiteral("MacroActionType"), QStringLiteral("Log")}, {QStringLiteral("Text"), name}};
    return QVariantMap{{QStringLiteral("Name"), name},
                       {QStringLiteral("UID"), NumberedUID(uidNumber)},
                       {QStringLiteral("Triggers"), triggers},
                       {QStringLiteral("Actions"), QVariantList{log}}};
}

// `macroFile` (as HotKeyMacroFile makes it) with `macros` added to its group after its macro.
inline QVariant WithMoreMacros(const QVariant& macroFile, const QVariantList& macros)
{
    QVariantMap root = macroFile.toMap();
    QVariantList groups = root.value(QStringLiteral("MacroGroups")).toList();
    QVariantMap group = groups.value(0).toMap();
    group.insert(QStringLiteral("Macros"), group.value(QStringLiteral("Macros")).toList() + macros);
    groups[0] = group;
    root.insert(QStringLiteral("MacroGroups"), groups);
    return root;
}

} // namespace BenchActiveWindow
