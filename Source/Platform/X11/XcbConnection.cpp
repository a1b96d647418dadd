#include "Platform/X11/XcbConnection.h"

#include <cstring>

#include <QMetaObject>
#include <QSocketNotifier>

#include <xcb/composite.h>
#include <xcb/randr.h>
#include <xcb/res.h>
#include <xcb/shm.h>
#include <xcb/xfixes.h>

#include "Platform/Platform.h"

namespace Platform
{

namespace
{

const char* kXcbConnectionCategory = "X11";

QString ErrorText(const xcb_generic_error_t& error, const char* request)
{
    return QStringLiteral("X error %1 in %2 (opcode %3.%4, resource 0x%5)")
        .arg(error.error_code)
        .arg(QString::fromLatin1(request))
        .arg(error.major_code)
        .arg(error.minor_code)
        .arg(error.resource_id, 0, 16);
}

} // namespace

QVResult<std::shared_ptr<XcbConnection>> XcbConnection::Open(const QString& displayName, bool watchEvents)
{
    const QByteArray name = displayName.toLocal8Bit();
    int screenNumber = 0;
    xcb_connection_t* raw = xcb_connect(name.isEmpty() ? nullptr : name.constData(), &screenNumber);
    if (const int error = xcb_connection_has_error(raw))
    {
        xcb_disconnect(raw);
        return QVFailure(QStringLiteral("Cannot open the X display \"%1\" (error %2)")
                             .arg(displayName.isEmpty() ? qEnvironmentVariable("DISPLAY") : displayName)
                             .arg(error));
    }
    std::shared_ptr<XcbConnection> connection(new XcbConnection);
    connection->mConnection = raw;
    connection->mDisplayName = displayName;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(raw));
    for (int i = 0; i < screenNumber && it.rem > 1; ++i)
        xcb_screen_next(&it);
    connection->mScreen = it.data;
    connection->QueryExtensions();
    if (watchEvents)
    {
        connection->mWatching = true;
        connection->mNotifier = new QSocketNotifier(xcb_get_file_descriptor(raw), QSocketNotifier::Read, connection.get());
        QObject::connect(connection->mNotifier, &QSocketNotifier::activated, connection.get(),
                         [c = connection.get()] { c->DrainWakeUp(); });
    }
    return connection;
}

XcbConnection::~XcbConnection()
{
    delete mNotifier;
    xcb_disconnect(mConnection);
}

void XcbConnection::QueryExtensions()
{
    xcb_prefetch_extension_data(mConnection, &xcb_randr_id);
    xcb_prefetch_extension_data(mConnection, &xcb_shm_id);
    xcb_prefetch_extension_data(mConnection, &xcb_composite_id);
    xcb_prefetch_extension_data(mConnection, &xcb_xfixes_id);
    xcb_prefetch_extension_data(mConnection, &xcb_res_id);

    const auto* randr = xcb_get_extension_data(mConnection, &xcb_randr_id);
    const auto* shm = xcb_get_extension_data(mConnection, &xcb_shm_id);
    const auto* composite = xcb_get_extension_data(mConnection, &xcb_composite_id);
    const auto* xfixes = xcb_get_extension_data(mConnection, &xcb_xfixes_id);
    const auto* res = xcb_get_extension_data(mConnection, &xcb_res_id);

    // Versions are asked together so that their round trips overlap.
    xcb_randr_query_version_cookie_t randrCookie{};
    xcb_shm_query_version_cookie_t shmCookie{};
    xcb_composite_query_version_cookie_t compositeCookie{};
    xcb_xfixes_query_version_cookie_t xfixesCookie{};
    xcb_res_query_version_cookie_t resCookie{};
    if (randr && randr->present)
        randrCookie = xcb_randr_query_version(mConnection, 1, 5);
    if (shm && shm->present)
        shmCookie = xcb_shm_query_version(mConnection);
    if (composite && composite->present)
        compositeCookie = xcb_composite_query_version(mConnection, 0, 4);
    if (xfixes && xfixes->present)
        xfixesCookie = xcb_xfixes_query_version(mConnection, 5, 0);
    if (res && res->present)
        resCookie = xcb_res_query_version(mConnection, 1, 2);

    if (randr && randr->present)
        if (auto reply = Reply(xcb_randr_query_version_reply, randrCookie, "RRQueryVersion"))
        {
            mRandR = reply->major_version > 1 || (reply->major_version == 1 && reply->minor_version >= 5);
            mRandREventBase = randr->first_event;
        }
    if (shm && shm->present)
        if (auto reply = Reply(xcb_shm_query_version_reply, shmCookie, "ShmQueryVersion"))
            mShm = reply->major_version > 1 || (reply->major_version == 1 && reply->minor_version >= 2);
    if (composite && composite->present)
        if (auto reply = Reply(xcb_composite_query_version_reply, compositeCookie, "CompositeQueryVersion"))
            mComposite = reply->major_version > 0 || reply->minor_version >= 2;
    if (xfixes && xfixes->present)
        if (auto reply = Reply(xcb_xfixes_query_version_reply, xfixesCookie, "XFixesQueryVersion"))
        {
            mXFixes = reply->major_version >= 1;
            mXFixesEventBase = xfixes->first_event;
        }
    if (res && res->present)
        if (auto reply = Reply(xcb_res_query_version_reply, resCookie, "ResQueryVersion"))
            mRes = reply->server_major > 1 || (reply->server_major == 1 && reply->server_minor >= 2);
}

bool XcbConnection::IsLost()
{
    if (mLost)
        return true;
    if (xcb_connection_has_error(mConnection) == 0)
        return false;
    mLost = true;
    Log(kXcbConnectionCategory, QStringLiteral("Lost the connection to the X display; the desktop is no longer available"));
    if (mNotifier)
        mNotifier->setEnabled(false);
    if (mLostHandler)
        mLostHandler();
    return true;
}

xcb_atom_t XcbConnection::Atom(const char* name)
{
    if (auto it = mAtoms.find(name); it != mAtoms.end())
        return it->second;
    auto reply = Reply(xcb_intern_atom_reply, xcb_intern_atom(mConnection, 0, uint16_t(std::strlen(name)), name),
                       "InternAtom");
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    if (atom != XCB_ATOM_NONE)
        mAtoms.emplace(name, atom);
    return atom;
}

void XcbConnection::PrefetchAtoms(std::initializer_list<const char*> names)
{
    std::vector<std::pair<const char*, xcb_intern_atom_cookie_t>> cookies;
    for (const char* name : names)
        if (!mAtoms.count(name))
            cookies.emplace_back(name, xcb_intern_atom(mConnection, 0, uint16_t(std::strlen(name)), name));
    for (auto& [name, cookie] : cookies)
        if (auto reply = Reply(xcb_intern_atom_reply, cookie, "InternAtom"); reply && reply->atom != XCB_ATOM_NONE)
            mAtoms.emplace(name, reply->atom);
}

bool XcbConnection::Check(xcb_void_cookie_t cookie, const char* request)
{
    xcb_generic_error_t* error = xcb_request_check(mConnection, cookie);
    const bool ok = error == nullptr;
    AfterReply(error, request);
    return ok;
}

bool XcbConnection::Succeeds(xcb_void_cookie_t cookie)
{
    xcb_generic_error_t* error = xcb_request_check(mConnection, cookie);
    ++mRoundTrips;
    std::free(error);
    ScheduleDrain();
    return error == nullptr && !IsLost();
}

void XcbConnection::SelectRootEvents(uint32_t mask)
{
    if ((mRootEventMask | mask) == mRootEventMask)
        return;
    mRootEventMask |= mask;
    xcb_change_window_attributes(mConnection, Root(), XCB_CW_EVENT_MASK, &mRootEventMask);
}

void XcbConnection::AfterReply(xcb_generic_error_t* error, const char* request)
{
    ++mRoundTrips;
    if (error)
    {
        Log(kXcbConnectionCategory, ErrorText(*error, request));
        std::free(error);
    }
    ScheduleDrain();
    IsLost();
}

void XcbConnection::ScheduleDrain()
{
    // A drain in progress reads the queue again before it returns.
    if (!mWatching || mDrainScheduled || mDraining)
        return;
    mDrainScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            mDrainScheduled = false;
            Drain(false);
        },
        Qt::QueuedConnection);
}

void XcbConnection::PauseReading()
{
    if (mNotifier && mNotifier->isEnabled())
        mNotifier->setEnabled(false);
}

void XcbConnection::ResumeReading()
{
    if (mNotifier && !mLost && !mNotifier->isEnabled())
        mNotifier->setEnabled(true);
}

int XcbConnection::AddEventHandler(std::function<void(const xcb_generic_event_t&)> handler)
{
    mHandlers.emplace_back(mNextToken,
                           std::make_shared<const std::function<void(const xcb_generic_event_t&)>>(std::move(handler)));
    return mNextToken++;
}

void XcbConnection::RemoveEventHandler(int token)
{
    std::erase_if(mHandlers, [token](const auto& entry) { return entry.first == token; });
}

template <typename List, typename... Args> void XcbConnection::CallEach(List& handlers, const Args&... args)
{
    // A handler may add or remove handlers, itself included: each is found again by its token,
    // without copying the list for every event. Handlers added meanwhile wait for the next event.
    const int last = mNextToken;
    for (size_t i = 0; i < handlers.size();)
    {
        const int token = handlers[i].first;
        if (token >= last)
            break;
        const auto handler = handlers[i].second;
        (*handler)(args...);
        while (i < handlers.size() && handlers[i].first <= token)
            ++i;
    }
}

int XcbConnection::AddBatchEndHandler(std::function<void()> handler)
{
    mBatchEndHandlers.emplace_back(mNextToken, std::make_shared<const std::function<void()>>(std::move(handler)));
    return mNextToken++;
}

void XcbConnection::RemoveBatchEndHandler(int token)
{
    std::erase_if(mBatchEndHandlers, [token](const auto& entry) { return entry.first == token; });
}

void XcbConnection::Drain(bool readSocket)
{
    DrainReading(readSocket ? -1 : 0);
}

void XcbConnection::DrainWakeUp()
{
    DrainReading(1);
}

void XcbConnection::DrainReading(int socketReads)
{
    if (IsLost())
        return;
    const bool outermost = !mDraining;
    mDraining = true;
    // Replies waited for by the handlers (a click asks where the pointer is) read the events that
    // came meanwhile into the queue: they are handled here, as further batches, rather than by a
    // drain scheduled on the event loop. A few rounds at most, so that a stream of events cannot
    // hold the loop.
    for (int round = 0;; ++round)
    {
        bool handledThisRound = false;
        for (;;)
        {
            xcb_generic_event_t* event = xcb_poll_for_queued_event(mConnection);
            if (!event && socketReads != 0)
            {
                // The queue is empty, so this reads the socket.
                if (socketReads > 0)
                    --socketReads;
                event = xcb_poll_for_event(mConnection);
            }
            if (!event)
                break;
            handledThisRound = true;
            Dispatch(event);
            std::free(event);
        }
        socketReads = 0;
        // The first round ends with the handlers even without events: what was read may have been
        // a reply they wait for.
        if (mBatchEndHandlers.empty() || (!handledThisRound && round > 0))
            break;
        CallEach(mBatchEndHandlers);
        if (round == 7)
        {
            if (outermost)
            {
                mDraining = false;
                ScheduleDrain();
            }
            break;
        }
    }
    if (outermost)
        mDraining = false;
    IsLost();
}

void XcbConnection::Dispatch(xcb_generic_event_t* event)
{
    if (event->response_type == 0)
    {
        Log(kXcbConnectionCategory, ErrorText(*reinterpret_cast<xcb_generic_error_t*>(event), "an unchecked request"));
        return;
    }
    CallEach(mHandlers, *event);
}

} // namespace Platform
