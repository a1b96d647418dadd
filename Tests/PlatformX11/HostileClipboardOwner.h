// Another X client that takes the CLIPBOARD and then misbehaves as its owner, on a thread and a
// connection of its own, so it keeps misbehaving whatever the test's main thread is doing:
// - Silent: never answers a request.
// - EndlessIncr: offers UTF-8 text and sends it in pieces (INCR) that never end.
// - BogusTargets: offers 200,000 made-up targets before the one real one, UTF-8 text.
#pragma once

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <poll.h>

#include <QByteArray>
#include <QString>

#include <xcb/xcb.h>

class HostileClipboardOwner
{
public:
    enum class Kind
    {
        Silent,
        EndlessIncr,
        BogusTargets,
    };
    static constexpr int kBogusTargets = 200000;
    static constexpr const char* kRealText = "found behind the made-up targets";

    // Owns the CLIPBOARD when this returns (Owns() says whether it could).
    HostileClipboardOwner(const QString& display, Kind kind) : mKind(kind)
    {
        mConnection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
        if (xcb_connection_has_error(mConnection))
            return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(mConnection)).data;
        mWindow = xcb_generate_id(mConnection);
        xcb_create_window(mConnection, XCB_COPY_FROM_PARENT, mWindow, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        mClipboard = Atom("CLIPBOARD");
        mTargets = Atom("TARGETS");
        mUtf8 = Atom("UTF8_STRING");
        mIncr = Atom("INCR");
        xcb_set_selection_owner(mConnection, mWindow, mClipboard, XCB_CURRENT_TIME);
        auto* owner = xcb_get_selection_owner_reply(
            mConnection, xcb_get_selection_owner(mConnection, mClipboard), nullptr);
        mOwns = owner && owner->owner == mWindow;
        std::free(owner);
        mThread = std::thread([this] { Run(); });
    }
    ~HostileClipboardOwner()
    {
        mStop = true;
        if (mThread.joinable())
            mThread.join();
        xcb_disconnect(mConnection);
    }
    HostileClipboardOwner(const HostileClipboardOwner&) = delete;
    HostileClipboardOwner& operator=(const HostileClipboardOwner&) = delete;

    bool Owns() const { return mOwns; }
    // Requests for the clipboard's contents (not TARGETS) it has had.
    int ContentRequests() const { return mContentRequests.load(); }
    int Requests() const { return mRequests.load(); }
    // Pieces of the endless transfer sent.
    int PiecesSent() const { return mPieces.load(); }

private:
    xcb_atom_t Atom(const char* name)
    {
        auto* reply = xcb_intern_atom_reply(
            mConnection, xcb_intern_atom(mConnection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }

    void Run()
    {
        while (!mStop)
        {
            pollfd fd = {xcb_get_file_descriptor(mConnection), POLLIN, 0};
            ::poll(&fd, 1, 20);
            while (xcb_generic_event_t* event = xcb_poll_for_event(mConnection))
            {
                const uint8_t type = event->response_type & 0x7f;
                if (type == XCB_SELECTION_REQUEST)
                    Serve(*reinterpret_cast<xcb_selection_request_event_t*>(event));
                else if (type == XCB_PROPERTY_NOTIFY)
                    Continue(*reinterpret_cast<xcb_property_notify_event_t*>(event));
                std::free(event);
            }
            if (xcb_connection_has_error(mConnection))
                return;
        }
    }

    void Notify(const xcb_selection_request_event_t& request, xcb_atom_t property)
    {
        xcb_selection_notify_event_t notify = {};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request.time;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        notify.property = property;
        xcb_send_event(mConnection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&notify));
        xcb_flush(mConnection);
    }

    void Serve(const xcb_selection_request_event_t& request)
    {
        ++mRequests;
        if (request.target != mTargets)
            ++mContentRequests;
        if (mKind == Kind::Silent)
            return;
        if (request.target == mTargets)
        {
            std::vector<xcb_atom_t> targets = {mTargets};
            if (mKind == Kind::BogusTargets)
                for (int i = 0; i < kBogusTargets; ++i)
                    targets.push_back(xcb_atom_t(0x10000000 + i));
            targets.push_back(mUtf8);
            xcb_change_property(mConnection, XCB_PROP_MODE_REPLACE, request.requestor, request.property,
                                XCB_ATOM_ATOM, 32, uint32_t(targets.size()), targets.data());
            Notify(request, request.property);
            return;
        }
        if (request.target != mUtf8)
        {
            Notify(request, XCB_ATOM_NONE);
            return;
        }
        if (mKind == Kind::BogusTargets)
        {
            xcb_change_property(mConnection, XCB_PROP_MODE_REPLACE, request.requestor, request.property,
                                mUtf8, 8, uint32_t(std::strlen(kRealText)), kRealText);
            Notify(request, request.property);
            return;
        }
        // A modest announced size, then pieces for as long as the requestor asks for them.
        mRequestor = request.requestor;
        mProperty = request.property;
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(mConnection, request.requestor, XCB_CW_EVENT_MASK, &mask);
        const uint32_t size = 1024;
        xcb_change_property(mConnection, XCB_PROP_MODE_REPLACE, request.requestor, request.property, mIncr,
                            32, 1, &size);
        Notify(request, request.property);
    }

    void Continue(const xcb_property_notify_event_t& event)
    {
        if (mKind != Kind::EndlessIncr || event.window != mRequestor || event.atom != mProperty ||
            event.state != XCB_PROPERTY_DELETE)
            return;
        static const QByteArray piece(64 * 1024, 'x');
        xcb_change_property(mConnection, XCB_PROP_MODE_REPLACE, mRequestor, mProperty, mUtf8, 8,
                            uint32_t(piece.size()), piece.constData());
        xcb_flush(mConnection);
        ++mPieces;
    }

    Kind mKind;
    xcb_connection_t* mConnection = nullptr;
    xcb_window_t mWindow = 0;
    xcb_atom_t mClipboard = 0, mTargets = 0, mUtf8 = 0, mIncr = 0;
    bool mOwns = false;
    xcb_window_t mRequestor = 0;
    xcb_atom_t mProperty = 0;
    std::atomic<bool> mStop{false};
    std::atomic<int> mRequests{0};
    std::atomic<int> mContentRequests{0};
    std::atomic<int> mPieces{0};
    std::thread mThread;
};
