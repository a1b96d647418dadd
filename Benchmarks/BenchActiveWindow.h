// What the benchmarks of engine windows that take the keyboard share: another client of the
// private X server that holds the user's window, presses keys through XTest and watches which
// window _NET_ACTIVE_WINDOW names, and the timing of one showing of a window seen that way.
#pragma once

#include <poll.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include <QByteArray>
#include <QElapsedTimer>
#include <QSize>
#include <QString>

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

inline double Median(std::vector<double> samples)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// One showing: `show` makes the window appear, `close` takes it away again; the milliseconds
// from `show` until the watcher sees the window titled `title` active (within `seconds`), or a
// negative value when it did not come or did not go. The user's window has the keyboard before
// and after; `shownSize` receives the window's size while it shows.
inline double TimeShowing(DesktopWatcher& watcher, const std::function<void()>& show, const std::function<void()>& close,
                          QSize* shownSize = nullptr, const QByteArray& title = "Quavrel", double seconds = 10)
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

} // namespace BenchActiveWindow
