// One connection to an X server, used from the thread that opened it (the main thread for the
// desktop; the capture queue opens its own).
//
// libxcb reads events into its queue while it waits for a reply; the socket then has nothing
// new, so the socket notifier stays silent and those events would sit there until the next
// unrelated traffic. Every reply therefore schedules a drain of the queue on the event loop.
#pragma once

#include <cstdlib>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include <QObject>
#include <QString>

#include <xcb/xcb.h>

#include "Platform/QVResult.h"

class QSocketNotifier;

namespace Platform
{

struct XcbFree
{
    void operator()(void* pointer) const { std::free(pointer); }
};
template <typename T>
using XcbReply = std::unique_ptr<T, XcbFree>;

class XcbConnection final : public QObject
{
public:
    // `displayName` empty: the DISPLAY of the process. With `watchEvents` the connection reads
    // its socket on this thread's event loop (which must exist); without, it only answers.
    static QVResult<std::shared_ptr<XcbConnection>> Open(const QString& displayName, bool watchEvents = true);
    ~XcbConnection() override;

    xcb_connection_t* Raw() const { return mConnection; }
    const xcb_screen_t& Screen() const { return *mScreen; }
    xcb_window_t Root() const { return mScreen->root; }
    const QString& DisplayName() const { return mDisplayName; }

    // True once the server has gone; logged once. Nothing is sent afterwards.
    bool IsLost();

    // Interned on first use, then cached.
    xcb_atom_t Atom(const char* name);
    // Interns several at once with one round trip.
    void PrefetchAtoms(std::initializer_list<const char*> names);

    // Optional extensions, asked for at open.
    bool HasRandR() const { return mRandR; }   // version 1.5: monitors
    bool HasShm() const { return mShm; }       // version 1.2: file-descriptor segments
    bool HasComposite() const { return mComposite; }
    bool HasXFixes() const { return mXFixes; } // selection owner events
    bool HasRes() const { return mRes; }       // version 1.2: the process behind a client
    uint8_t RandREventBase() const { return mRandREventBase; }
    uint8_t XFixesEventBase() const { return mXFixesEventBase; }

    // Waits for the reply of `cookie`; an error is logged with the name of `request` and gives
    // nullptr.
    template <typename ReplyFunction, typename Cookie>
    auto Reply(ReplyFunction function, Cookie cookie, const char* request)
    {
        xcb_generic_error_t* error = nullptr;
        auto* reply = function(mConnection, cookie, &error);
        AfterReply(error, request);
        return XcbReply<std::remove_pointer_t<decltype(reply)>>(reply);
    }
    // How often this connection has waited for the server's answer (replies and checked
    // requests), for tests that show an answer kept needs no round trip.
    uint64_t RoundTrips() const { return mRoundTrips; }
    // Adds `mask` to the events this connection selects on the root window: every part of the
    // desktop asks through here, as one selection replaces the one before.
    void SelectRootEvents(uint32_t mask);
    // Sends a checked request's outcome: false (logged) when the server refused it.
    bool Check(xcb_void_cookie_t cookie, const char* request);
    // Like Check, without logging: for requests whose refusal is an answer.
    bool Succeeds(xcb_void_cookie_t cookie);

    // Handlers see every event (errors of unchecked requests are logged, not passed on).
    int AddEventHandler(std::function<void(const xcb_generic_event_t&)> handler);
    void RemoveEventHandler(int token);
    // Called after each drain: the end of a batch, for handlers that gather what a batch brings
    // and act once, or that look for a reply they did not wait for.
    int AddBatchEndHandler(std::function<void()> handler);
    void RemoveBatchEndHandler(int token);
    // Called once when the connection is lost.
    void SetLostHandler(std::function<void()> handler) { mLostHandler = std::move(handler); }

    // Stops and restarts reading the socket on the event loop (for a reader that gathers what
    // comes in for a while and reads it at once); events already queued are still drained.
    void PauseReading();
    void ResumeReading();

    void Flush() { xcb_flush(mConnection); }
    // Handles every event already read, and with `readSocket` those waiting on the socket too.
    void Drain(bool readSocket);
    // What a wake-up of the socket notifier does: handles every event already read and those of
    // one read of the socket. A second read would mostly find nothing (one more system call per
    // event while events trickle in); whatever is still on the socket wakes the notifier again.
    void DrainWakeUp();

private:
    XcbConnection() = default;
    void AfterReply(xcb_generic_error_t* error, const char* request);
    void ScheduleDrain();
    // `socketReads`: how often the socket may be read when the queue is empty; -1 until the
    // socket is empty too.
    void DrainReading(int socketReads);
    void Dispatch(xcb_generic_event_t* event);
    template <typename List, typename... Args> void CallEach(List& handlers, const Args&... args);
    void QueryExtensions();

    xcb_connection_t* mConnection = nullptr;
    const xcb_screen_t* mScreen = nullptr;
    QString mDisplayName;
    QSocketNotifier* mNotifier = nullptr;
    bool mWatching = false;
    bool mDrainScheduled = false;
    bool mDraining = false;
    bool mLost = false;
    bool mRandR = false;
    bool mShm = false;
    bool mComposite = false;
    bool mXFixes = false;
    bool mRes = false;
    uint8_t mRandREventBase = 0;
    uint8_t mXFixesEventBase = 0;
    uint64_t mRoundTrips = 0;
    uint32_t mRootEventMask = 0;
    std::unordered_map<std::string, xcb_atom_t> mAtoms;
    // Shared, so that a handler held while it runs costs no copy of its captures.
    std::vector<std::pair<int, std::shared_ptr<const std::function<void(const xcb_generic_event_t&)>>>> mHandlers;
    std::vector<std::pair<int, std::shared_ptr<const std::function<void()>>>> mBatchEndHandlers;
    int mNextToken = 1;
    std::function<void()> mLostHandler;
};

} // namespace Platform
