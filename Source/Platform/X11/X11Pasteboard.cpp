#include "Platform/X11/X11Pasteboard.h"

#include <algorithm>

#include <poll.h>

#include <QDeadlineTimer>

#include <xcb/xfixes.h>

#include "Platform/Platform.h"
#include "Platform/X11/X11ClipboardReader.h"
#include "Platform/X11/XcbConnection.h"
#include "Platform/XDispatchQueue.h"

namespace Platform
{

namespace
{

const char* kCategory = "X11";

// How long the server may take to stamp our own property change.
constexpr int kStepMilliseconds = 3000;

constexpr const char* kSelection = "CLIPBOARD";
constexpr const char* kTimeProperty = "QUAVREL_TIME";
constexpr const char* kPngMimeType = "image/png";
constexpr const char* kTiffMimeType = "image/tiff";

QVFailure NotAvailable(const char* operation)
{
    return QVFailure(
        QStringLiteral("%1 the clipboard is not available on this system").arg(QLatin1String(operation)));
}

} // namespace

// The reader belongs to the reader queue's thread: opened there on first use, and again after its
// connection went.
struct X11Pasteboard::ReaderSlot
{
    QString displayName;
    std::unique_ptr<X11ClipboardReader> reader;

    QVResult<X11ClipboardReader*> Get()
    {
        if (reader && reader->IsLost())
            reader.reset();
        if (!reader)
        {
            auto opened = X11ClipboardReader::Open(displayName);
            if (!opened)
                return QVFailure(opened.error());
            reader = std::move(*opened);
        }
        return reader.get();
    }
};

QVResult<std::shared_ptr<X11Pasteboard>> X11Pasteboard::Open(const QString& displayName)
{
    auto connection = XcbConnection::Open(displayName);
    if (!connection)
        return QVFailure(connection.error());
    std::shared_ptr<X11Pasteboard> pasteboard(new X11Pasteboard);
    pasteboard->mConnection = *connection;
    XcbConnection& c = *pasteboard->mConnection;
    c.PrefetchAtoms({kSelection, kTimeProperty, "TARGETS", "TIMESTAMP", "UTF8_STRING", "INCR", "ATOM", "TEXT",
                     "MULTIPLE", "text/plain;charset=utf-8"});
    pasteboard->mReaderQueue = std::make_unique<XDispatchQueue>(QStringLiteral("ClipboardReader"));
    pasteboard->mReader = std::make_shared<ReaderSlot>();
    pasteboard->mReader->displayName = displayName;

    pasteboard->mWindow = xcb_generate_id(c.Raw());
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c.Raw(), XCB_COPY_FROM_PARENT, pasteboard->mWindow, c.Root(), -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    if (c.HasXFixes())
        xcb_xfixes_select_selection_input(c.Raw(), pasteboard->mWindow, c.Atom(kSelection),
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    else
        Log(kCategory,
            QStringLiteral("Without XFixes the clipboard's change count sees only our own changes"));

    // Room for the request header, whatever the server's limit.
    const qsizetype maxRequest = qsizetype(xcb_get_maximum_request_length(c.Raw())) * 4 - 64;
    pasteboard->mThreshold = std::min(kIncrementalThreshold, maxRequest);
    pasteboard->mChunkSize = std::min<qsizetype>(pasteboard->mChunkSize, maxRequest);

    X11Pasteboard* raw = pasteboard.get();
    pasteboard->mHandlerToken =
        c.AddEventHandler([raw](const xcb_generic_event_t& event) { raw->HandleEvent(event); });
    c.Flush();
    return pasteboard;
}

X11Pasteboard::~X11Pasteboard()
{
    // The reader's connection is closed on its own thread, after any read under way.
    mReaderQueue->Async([slot = mReader] { slot->reader.reset(); });
    mReaderQueue.reset();
    mConnection->RemoveEventHandler(mHandlerToken);
    if (!mConnection->IsLost())
    {
        xcb_destroy_window(mConnection->Raw(), mWindow);
        mConnection->Flush();
    }
}

bool X11Pasteboard::Lost()
{
    return mConnection->IsLost();
}

qint64 X11Pasteboard::ChangeCount()
{
    // Changes already announced count even when the event loop has not run since.
    mConnection->Drain(true);
    return mChangeCount;
}

void X11Pasteboard::HandleEvent(const xcb_generic_event_t& event)
{
    const uint8_t type = event.response_type & 0x7f;
    XcbConnection& c = *mConnection;
    if (c.HasXFixes() && type == c.XFixesEventBase() + XCB_XFIXES_SELECTION_NOTIFY)
    {
        const auto& notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t&>(event);
        // Our own taking was counted when we wrote.
        if (!(notify.owner == mWindow && notify.selection_timestamp == mOwnedSince))
        {
            ++mChangeCount;
            Changed();
        }
        return;
    }
    switch (type)
    {
    case XCB_SELECTION_REQUEST:
        Serve(reinterpret_cast<const xcb_selection_request_event_t&>(event));
        break;
    case XCB_SELECTION_CLEAR:
    {
        const auto& clear = reinterpret_cast<const xcb_selection_clear_event_t&>(event);
        if (clear.owner == mWindow && clear.time >= mOwnedSince)
        {
            mOwned = false;
            mContents.clear();
            ++mContentsNumber;
            mLatin1.reset();
            mPng.reset();
        }
        break;
    }
    case XCB_PROPERTY_NOTIFY:
    {
        const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        if (notify.window == mWindow)
        {
            if (notify.atom == c.Atom(kTimeProperty))
                mTimeSeen = notify.time;
        }
        else if (notify.state == XCB_PROPERTY_DELETE)
            Continue(notify);
        break;
    }
    case XCB_DESTROY_NOTIFY:
    {
        // A requestor gone in the middle: its transfers end without a word.
        const auto& destroyed = reinterpret_cast<const xcb_destroy_notify_event_t&>(event);
        std::erase_if(mTransfers, [&](const Transfer& t) { return t.requestor == destroyed.window; });
        if (mTransfers.empty() && mTransferTimer)
            mTransferTimer->Disarm();
        break;
    }
    default:
        break;
    }
}

std::optional<X11Pasteboard::Offer> X11Pasteboard::Content(xcb_atom_t target)
{
    XcbConnection& c = *mConnection;
    // Older clients ask for text as STRING (Latin-1) or TEXT (any encoding the type names).
    for (const PasteboardEntry& entry : mContents)
    {
        if (entry.mimeType != Utf8TextMimeType())
            continue;
        if (target == c.Atom("UTF8_STRING") || target == c.Atom("TEXT"))
            return Offer{c.Atom("UTF8_STRING"), entry.Bytes()};
        if (target == XCB_ATOM_STRING)
        {
            // Converted once: a client asking again and again costs no conversion each time.
            if (!mLatin1)
                mLatin1 = QString::fromUtf8(entry.Bytes()).toLatin1();
            return Offer{XCB_ATOM_STRING, *mLatin1};
        }
    }
    for (const PasteboardEntry& entry : mContents)
        if (MimeAtom(entry.mimeType) == target)
            return Offer{target, entry.Bytes()};
    if (target == c.Atom(kPngMimeType))
        if (const PasteboardEntry* tiff = TiffWithoutPng())
        {
            // Converted once: every paste of the same image takes the same bytes.
            if (!mPng)
                mPng = InstalledTiffToPngConverter()(tiff->Bytes());
            if (!mPng->isEmpty())
                return Offer{target, *mPng};
        }
    return std::nullopt;
}

const PasteboardEntry* X11Pasteboard::TiffWithoutPng() const
{
    if (!InstalledTiffToPngConverter())
        return nullptr;
    const PasteboardEntry* tiff = nullptr;
    for (const PasteboardEntry& entry : mContents)
    {
        if (entry.mimeType == QLatin1String(kPngMimeType))
            return nullptr;
        if (entry.mimeType == QLatin1String(kTiffMimeType))
            tiff = &entry;
    }
    return tiff;
}

bool X11Pasteboard::Answer(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t target)
{
    XcbConnection& c = *mConnection;
    xcb_connection_t* raw = c.Raw();
    if (target == c.Atom("TARGETS"))
    {
        std::vector<xcb_atom_t> targets = {c.Atom("TARGETS"), c.Atom("TIMESTAMP"), c.Atom("MULTIPLE")};
        for (const PasteboardEntry& entry : mContents)
        {
            if (entry.mimeType == Utf8TextMimeType())
                targets.insert(targets.end(), {c.Atom("UTF8_STRING"), XCB_ATOM_STRING, c.Atom("TEXT")});
            targets.push_back(MimeAtom(entry.mimeType));
        }
        if (TiffWithoutPng())
            targets.push_back(c.Atom(kPngMimeType));
        Discard(xcb_change_property_checked(raw, XCB_PROP_MODE_REPLACE, requestor, property, XCB_ATOM_ATOM,
                                            32, uint32_t(targets.size()), targets.data()));
        return true;
    }
    if (target == c.Atom("TIMESTAMP"))
    {
        Discard(xcb_change_property_checked(raw, XCB_PROP_MODE_REPLACE, requestor, property, XCB_ATOM_INTEGER,
                                            32, 1, &mOwnedSince));
        return true;
    }
    std::optional<Offer> offer = Content(target);
    if (!offer)
        return false;
    if (offer->data.size() <= mThreshold)
    {
        Discard(xcb_change_property_checked(raw, XCB_PROP_MODE_REPLACE, requestor, property, offer->type, 8,
                                            uint32_t(offer->data.size()), offer->data.constData()));
        return true;
    }
    // The requestor deletes the INCR property to ask for each piece; a new request for the same
    // property replaces an unfinished transfer.
    if (auto same = std::find_if(mTransfers.begin(), mTransfers.end(),
                                 [&](const Transfer& t)
                                 { return t.requestor == requestor && t.property == property; });
        same != mTransfers.end())
        mTransfers.erase(same);
    const auto pending = std::count_if(mTransfers.begin(), mTransfers.end(),
                                       [&](const Transfer& t) { return t.requestor == requestor; });
    if (pending >= kMaxTransfersPerRequestor || mTransfers.size() >= size_t(kMaxTransfers))
        return false;
    const uint32_t size = uint32_t(offer->data.size());
    mTransfers.push_back(
        {requestor, property, offer->type, std::move(offer->data), 0, Clock::Get().EventTime()});
    if (!mTransferTimer)
        mTransferTimer = Clock::Get().CreateMainTimer([this] { DropStaleTransfers(); });
    if (!mTransferTimer->IsArmed())
        mTransferTimer->Arm(kTransferTimeout, 1.0);
    // Structure events tell us when a requestor goes away in the middle; one gone already is
    // dropped at once (the server answers that without the requestor's help).
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    if (!c.Succeeds(xcb_change_window_attributes_checked(raw, requestor, XCB_CW_EVENT_MASK, &mask)))
    {
        mTransfers.pop_back();
        if (mTransfers.empty())
            mTransferTimer->Disarm();
        return false;
    }
    Discard(xcb_change_property_checked(raw, XCB_PROP_MODE_REPLACE, requestor, property, c.Atom("INCR"), 32,
                                        1, &size));
    return true;
}

bool X11Pasteboard::AnswerMultiple(xcb_window_t requestor, xcb_atom_t property)
{
    XcbConnection& c = *mConnection;
    // The requestor lists (target, property) pairs in the property it named; each pair is
    // answered in turn and a refused one gets None for its property, written back in place.
    xcb_generic_error_t* error = nullptr;
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c.Raw(), xcb_get_property(c.Raw(), 0, requestor, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096),
        &error));
    std::free(error); // a requestor gone already
    if (!reply || reply->format != 32 || reply->type == XCB_ATOM_NONE)
        return false;
    const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    std::vector<xcb_atom_t> pairs(values, values + (xcb_get_property_value_length(reply.get()) / 4 & ~1));
    for (size_t i = 0; i < pairs.size(); i += 2)
        if (pairs[i + 1] == XCB_ATOM_NONE || pairs[i] == c.Atom("MULTIPLE") ||
            !Answer(requestor, pairs[i + 1], pairs[i]))
            pairs[i + 1] = XCB_ATOM_NONE;
    Discard(xcb_change_property_checked(c.Raw(), XCB_PROP_MODE_REPLACE, requestor, property, reply->type, 32,
                                        uint32_t(pairs.size()), pairs.data()));
    return true;
}

void X11Pasteboard::Serve(const xcb_selection_request_event_t& request)
{
    xcb_selection_notify_event_t notify = {};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    // Obsolete clients name no property: the target is the property then.
    notify.property = request.property == XCB_ATOM_NONE ? request.target : request.property;
    const bool current = request.time == XCB_CURRENT_TIME || request.time >= mOwnedSince;
    bool answered = mOwned && current && request.selection == mConnection->Atom(kSelection);
    if (answered && request.target != mConnection->Atom("MULTIPLE") && ServeWhenMade(request))
        return;
    if (answered && request.target == mConnection->Atom("MULTIPLE"))
        answered = request.property != XCB_ATOM_NONE && AnswerMultiple(request.requestor, request.property);
    else if (answered)
        answered = Answer(request.requestor, notify.property, request.target);
    if (!answered)
        notify.property = XCB_ATOM_NONE;
    Discard(xcb_send_event_checked(mConnection->Raw(), 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                                   reinterpret_cast<const char*>(&notify)));
    mConnection->Flush();
}

bool X11Pasteboard::ServeWhenMade(const xcb_selection_request_event_t& request)
{
    XcbConnection& c = *mConnection;
    std::shared_ptr<const PasteboardDeferredBytes> deferred;
    QByteArray tiff;
    bool png = false;
    for (const PasteboardEntry& entry : mContents)
        if (entry.deferred && !entry.deferred->IsMade() && MimeAtom(entry.mimeType) == request.target)
            deferred = entry.deferred;
    if (!deferred && request.target == c.Atom(kPngMimeType) && !mPng)
        if (const PasteboardEntry* entry = TiffWithoutPng())
        {
            png = true;
            deferred = entry->deferred;
            if (!deferred)
                tiff = entry->data;
        }
    if (!deferred && !png)
        return false;
    Platform::XDispatchQueue::Global().Async(
        [this, request, deferred, tiff, png, converter = InstalledTiffToPngConverter(),
         alive = std::weak_ptr<bool>(mAlive), number = mContentsNumber]
        {
            const QByteArray source = deferred ? deferred->Get() : tiff;
            std::optional<QByteArray> made;
            if (png)
                made = converter(source);
            RunOnMainThread(
                [this, request, made = std::move(made), alive, number]
                {
                    if (!alive.lock())
                        return;
                    if (made && number == mContentsNumber && !mPng)
                        mPng = made;
                    // Made now: answered at once (or refused, when the clipboard changed hands).
                    Serve(request);
                });
        });
    return true;
}

void X11Pasteboard::Continue(const xcb_property_notify_event_t& event)
{
    auto it = std::find_if(mTransfers.begin(), mTransfers.end(),
                           [&](const Transfer& t)
                           { return t.requestor == event.window && t.property == event.atom; });
    if (it == mTransfers.end())
        return;
    const qsizetype length = std::min(mChunkSize, it->data.size() - it->offset);
    Discard(xcb_change_property_checked(mConnection->Raw(), XCB_PROP_MODE_REPLACE, it->requestor,
                                        it->property, it->type, 8, uint32_t(length),
                                        it->data.constData() + it->offset));
    it->offset += length;
    it->lastAsked = Clock::Get().EventTime();
    // The empty piece ends the transfer.
    if (length == 0)
        EndTransfer(it);
    mConnection->Flush();
}

void X11Pasteboard::EndTransfer(std::vector<Transfer>::iterator transfer)
{
    const xcb_window_t requestor = transfer->requestor;
    mTransfers.erase(transfer);
    // The requestor's events stay selected while another of its transfers goes on.
    if (std::none_of(mTransfers.begin(), mTransfers.end(),
                     [&](const Transfer& t) { return t.requestor == requestor; }))
    {
        const uint32_t none = XCB_EVENT_MASK_NO_EVENT;
        Discard(
            xcb_change_window_attributes_checked(mConnection->Raw(), requestor, XCB_CW_EVENT_MASK, &none));
    }
    if (mTransfers.empty() && mTransferTimer)
        mTransferTimer->Disarm();
}

void X11Pasteboard::DropStaleTransfers()
{
    const double now = Clock::Get().EventTime();
    for (size_t i = 0; i < mTransfers.size();)
    {
        if (now - mTransfers[i].lastAsked >= kTransferTimeout)
            EndTransfer(mTransfers.begin() + qsizetype(i));
        else
            ++i;
    }
    mConnection->Flush();
}

void X11Pasteboard::Discard(xcb_void_cookie_t cookie)
{
    xcb_discard_reply(mConnection->Raw(), cookie.sequence);
}

bool X11Pasteboard::WaitFor(const std::function<bool()>& done)
{
    xcb_connection_t* raw = mConnection->Raw();
    QDeadlineTimer deadline(kStepMilliseconds);
    xcb_flush(raw);
    while (!done())
    {
        if (Lost())
            return false;
        if (xcb_generic_event_t* event = xcb_poll_for_event(raw))
        {
            if (event->response_type == 0)
                Log(kCategory, QStringLiteral("X error %1 while using the clipboard")
                                   .arg(reinterpret_cast<xcb_generic_error_t*>(event)->error_code));
            else
                HandleEvent(*event);
            std::free(event);
            continue;
        }
        const qint64 remaining = deadline.remainingTime();
        if (remaining == 0)
            return false;
        pollfd fd = {xcb_get_file_descriptor(raw), POLLIN, 0};
        ::poll(&fd, 1, int(remaining));
    }
    return true;
}

xcb_timestamp_t X11Pasteboard::ServerTime()
{
    // Appending nothing changes no value, but the server stamps the notification it sends.
    mTimeSeen.reset();
    xcb_change_property(mConnection->Raw(), XCB_PROP_MODE_APPEND, mWindow, mConnection->Atom(kTimeProperty),
                        XCB_ATOM_INTEGER, 32, 0, nullptr);
    if (!WaitFor([this] { return mTimeSeen.has_value(); }))
        return XCB_CURRENT_TIME;
    return *mTimeSeen;
}

bool X11Pasteboard::OwnedByUs()
{
    auto reply = mConnection->Reply(
        xcb_get_selection_owner_reply,
        xcb_get_selection_owner(mConnection->Raw(), mConnection->Atom(kSelection)), "GetSelectionOwner");
    return mOwned && reply && reply->owner == mWindow;
}

QVResult<void> X11Pasteboard::Write(PasteboardContents contents)
{
    if (Lost())
        return NotAvailable("Writing");
    const xcb_timestamp_t time = ServerTime();
    if (Lost())
        return NotAvailable("Writing");
    xcb_set_selection_owner(mConnection->Raw(), mWindow, mConnection->Atom(kSelection), time);
    // Take the contents before the server can ask for them.
    mContents = std::move(contents);
    ++mContentsNumber;
    mLatin1.reset();
    mPng.reset();
    mOwned = true;
    mOwnedSince = time;
    if (!OwnedByUs())
    {
        mOwned = false;
        mContents.clear();
        if (Lost())
            return NotAvailable("Writing");
        return QVFailure(QStringLiteral("Could not take ownership of the clipboard"));
    }
    ++mChangeCount;
    Changed();
    return {};
}

xcb_atom_t X11Pasteboard::MimeAtom(const QString& mimeType)
{
    return mConnection->Atom(mimeType.toUtf8().constData());
}

template <typename T>
QVResult<T> X11Pasteboard::OnReader(const std::function<QVResult<T>(X11ClipboardReader&)>& job)
{
    QVResult<T> result = NotAvailable("Reading");
    mReaderQueue->Sync(
        [&]
        {
            auto reader = mReader->Get();
            result = reader ? job(**reader) : QVResult<T>(QVFailure(reader.error()));
        });
    return result;
}

QVResult<QStringList> X11Pasteboard::Types()
{
    if (Lost())
        return NotAvailable("Reading");
    if (OwnedByUs())
    {
        QStringList types;
        for (const PasteboardEntry& entry : mContents)
            types.append(entry.mimeType);
        return types;
    }
    if (Lost())
        return NotAvailable("Reading");
    return OnReader<QStringList>([](X11ClipboardReader& reader) { return reader.Types(); });
}

QVResult<QByteArray> X11Pasteboard::Read(const QString& mimeType)
{
    if (Lost())
        return NotAvailable("Reading");
    if (OwnedByUs())
    {
        for (const PasteboardEntry& entry : mContents)
            if (entry.mimeType == mimeType)
                return entry.Bytes();
        return QVFailure(PasteboardTypeMissing(mimeType));
    }
    if (Lost())
        return NotAvailable("Reading");
    return OnReader<QByteArray>([&](X11ClipboardReader& reader) { return reader.Read(mimeType); });
}

QVResult<XPasteboard::TargetList> X11Pasteboard::Targets()
{
    if (Lost())
        return NotAvailable("Reading");
    if (OwnedByUs())
    {
        // As other clients see them: the selection's own targets first.
        TargetList list;
        list.names = {QStringLiteral("TARGETS"), QStringLiteral("TIMESTAMP"), QStringLiteral("MULTIPLE")};
        for (const PasteboardEntry& entry : mContents)
            list.names.append(entry.mimeType);
        list.count = list.names.size();
        return list;
    }
    return OnReader<TargetList>([](X11ClipboardReader& reader) { return reader.AllTargets(); });
}

QVResult<QByteArray> X11Pasteboard::ReadAtMost(const QString& target, qint64 maxBytes, bool& tooLarge)
{
    tooLarge = false;
    if (Lost())
        return NotAvailable("Reading");
    if (OwnedByUs())
        return XPasteboard::ReadAtMost(target, maxBytes, tooLarge);
    bool cut = false;
    auto data = OnReader<QByteArray>([&](X11ClipboardReader& reader)
                                     { return reader.ReadTarget(target, maxBytes, cut); });
    tooLarge = cut;
    return data;
}

void X11Pasteboard::ReadFirst(const QStringList& wanted, std::function<void(FirstEntry)> done)
{
    if (Lost())
        return done(NotAvailable("Reading"));
    // Our own contents need nobody else.
    if (OwnedByUs())
        return XPasteboard::ReadFirst(wanted, std::move(done));
    if (Lost())
        return done(NotAvailable("Reading"));
    mReaderQueue->Async(
        [slot = mReader, wanted, done = std::move(done)]() mutable
        {
            auto reader = slot->Get();
            FirstEntry result = reader ? (*reader)->ReadFirst(wanted) : FirstEntry(QVFailure(reader.error()));
            Platform::RunOnMainThread([done = std::move(done), result = std::move(result)] { done(result); });
        });
}

} // namespace Platform
