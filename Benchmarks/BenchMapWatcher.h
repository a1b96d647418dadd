// An X client of a benchmark's own that watches the root window for top-level windows being
// mapped, as the server reports them, timed on the benchmark's clock.
#pragma once

#include <cstdlib>
#include <memory>
#include <vector>

#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QString>

#include <xcb/xcb.h>

// An X client of its own watching the root window: the time each top-level window was mapped,
// as the server reports it, on the benchmark's clock (its socket wakes the event loop).
class MapWatcher
{
public:
    explicit MapWatcher(const QString& display) : mConnection(xcb_connect(display.toUtf8().constData(), nullptr))
    {
        if (xcb_connection_has_error(mConnection))
            return;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(mConnection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(mConnection, root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(mConnection);
        mNotifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(mConnection), QSocketNotifier::Read);
        QObject::connect(mNotifier.get(), &QSocketNotifier::activated, [this] { Read(); });
    }
    ~MapWatcher()
    {
        mNotifier.reset();
        xcb_disconnect(mConnection);
    }
    MapWatcher(const MapWatcher&) = delete;
    MapWatcher& operator=(const MapWatcher&) = delete;

    bool Ok() const { return mNotifier != nullptr; }
    // Forgets every map reported so far (a round trip first, so none is still on its way) and
    // times the next ones from `clock`.
    void Restart(const QElapsedTimer* clock)
    {
        std::free(xcb_get_input_focus_reply(mConnection, xcb_get_input_focus(mConnection), nullptr));
        mClock = nullptr;
        Read();
        mMapped.clear();
        mClock = clock;
    }
    // Milliseconds until the `count`th window was mapped, or -1 while fewer were.
    double Mapped(size_t count)
    {
        Read();
        return mMapped.size() >= count ? mMapped[count - 1] : -1;
    }

private:
    void Read()
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(mConnection))
        {
            if ((event->response_type & 0x7F) == XCB_MAP_NOTIFY && mClock)
                mMapped.push_back(double(mClock->nsecsElapsed()) / 1e6);
            std::free(event);
        }
    }

    xcb_connection_t* mConnection;
    std::unique_ptr<QSocketNotifier> mNotifier;
    const QElapsedTimer* mClock = nullptr;
    std::vector<double> mMapped;
};
