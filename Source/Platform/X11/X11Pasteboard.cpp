#include "Platform/X11/X11Pasteboard.h"

#include <algorithm>

#include <poll.h>

#include <QDeadlineTimer>

#include <xcb/xfixes.h>

#include "Platform/Platform.h"
#include "Platform/X11/XcbConnection.h"

namespace Platform
{

namespace
{

const char* kCategory = "X11";

// How long one step of a transfer may take the other client.
constexpr int kStepMilliseconds = 3000;

constexpr const char* kSelection = "CLIPBOARD";
constexpr const char* kReceiveProperty = "QUAVREL_SELECTION";
constexpr const char* kTimeProperty = "QUAVREL_TIME";

QVFailure NotAvailable(const char* operation)
{
    return QVFailure(
        QStringLiteral("%1 the clipboard is not available on this system").arg(QLatin1String(operation)));
}

} // namespace

QVResult<std::shared_ptr<X11Pasteboard>> X11Pasteboard::Open(const QString& displayName)
{
    auto connection = XcbConnection::Open(displayName);
    if (!connection)
        return QVFailure(connection.error());
    std::shared_ptr<X11Pasteboard> pasteboard(new X11Pasteboard);
    pasteboard->mConnection = *connection;
    XcbConnection& c = *pasteboard->mConnection;
    c.PrefetchAtoms({kSelection, kReceiveProperty, kTimeProperty, "TARGETS", "TIMESTAMP", "UTF8_STRING",
                     "INCR", "ATOM", "TEXT", "MULTIPLE", "text/plain;charset=utf-8"});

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
            ++mChangeCount;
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
        }
        break;
    }
    case XCB_SELECTION_NOTIFY:
    {
        const auto& notify = reinterpret_cast<const xcb_selection_notify_event_t&>(event);
        if (notify.requestor == mWindow)
            mNotify = notify;
        break;
    }
    case XCB_PROPERTY_NOTIFY:
    {
        const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        if (notify.window == mWindow)
        {
            if (notify.atom == c.Atom(kTimeProperty))
                mTimeSeen = notify.time;
            else if (notify.atom == c.Atom(kReceiveProperty) && notify.state == XCB_PROPERTY_NEW_VALUE)
                mNewValue = true;
        }
        else if (notify.state == XCB_PROPERTY_DELETE)
            Continue(notify);
        break;
    }
    case XCB_DESTROY_NOTIFY:
    {
        const auto& destroyed = reinterpret_cast<const xcb_destroy_notify_event_t&>(event);
        std::erase_if(mTransfers, [&](const Transfer& t) { return t.requestor == destroyed.window; });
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
            return Offer{c.Atom("UTF8_STRING"), entry.data};
        if (target == XCB_ATOM_STRING)
            return Offer{XCB_ATOM_STRING, QString::fromUtf8(entry.data).toLatin1()};
    }
    for (const PasteboardEntry& entry : mContents)
        if (MimeAtom(entry.mimeType) == target)
            return Offer{target, entry.data};
    return std::nullopt;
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
        xcb_change_property(raw, XCB_PROP_MODE_REPLACE, requestor, property, XCB_ATOM_ATOM, 32,
                            uint32_t(targets.size()), targets.data());
        return true;
    }
    if (target == c.Atom("TIMESTAMP"))
    {
        xcb_change_property(raw, XCB_PROP_MODE_REPLACE, requestor, property, XCB_ATOM_INTEGER, 32, 1,
                            &mOwnedSince);
        return true;
    }
    std::optional<Offer> offer = Content(target);
    if (!offer)
        return false;
    if (offer->data.size() <= mThreshold)
    {
        xcb_change_property(raw, XCB_PROP_MODE_REPLACE, requestor, property, offer->type, 8,
                            uint32_t(offer->data.size()), offer->data.constData());
        return true;
    }
    // The requestor deletes the INCR property to ask for each piece; a new request for the same
    // property replaces an unfinished transfer.
    std::erase_if(mTransfers,
                  [&](const Transfer& t) { return t.requestor == requestor && t.property == property; });
    const uint32_t size = uint32_t(offer->data.size());
    mTransfers.push_back({requestor, property, offer->type, std::move(offer->data), 0});
    // Structure events tell us when a requestor goes away in the middle.
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(raw, requestor, XCB_CW_EVENT_MASK, &mask);
    xcb_change_property(raw, XCB_PROP_MODE_REPLACE, requestor, property, c.Atom("INCR"), 32, 1, &size);
    return true;
}

bool X11Pasteboard::AnswerMultiple(xcb_window_t requestor, xcb_atom_t property)
{
    XcbConnection& c = *mConnection;
    // The requestor lists (target, property) pairs in the property it named; each pair is
    // answered in turn and a refused one gets None for its property, written back in place.
    auto reply = c.Reply(
        xcb_get_property_reply,
        xcb_get_property(c.Raw(), 0, requestor, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096), "GetProperty");
    if (!reply || reply->format != 32 || reply->type == XCB_ATOM_NONE)
        return false;
    const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    std::vector<xcb_atom_t> pairs(values, values + (xcb_get_property_value_length(reply.get()) / 4 & ~1));
    for (size_t i = 0; i < pairs.size(); i += 2)
        if (pairs[i + 1] == XCB_ATOM_NONE || pairs[i] == c.Atom("MULTIPLE") ||
            !Answer(requestor, pairs[i + 1], pairs[i]))
            pairs[i + 1] = XCB_ATOM_NONE;
    xcb_change_property(c.Raw(), XCB_PROP_MODE_REPLACE, requestor, property, reply->type, 32,
                        uint32_t(pairs.size()), pairs.data());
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
    if (answered && request.target == mConnection->Atom("MULTIPLE"))
        answered = request.property != XCB_ATOM_NONE && AnswerMultiple(request.requestor, request.property);
    else if (answered)
        answered = Answer(request.requestor, notify.property, request.target);
    if (!answered)
        notify.property = XCB_ATOM_NONE;
    xcb_send_event(mConnection->Raw(), 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&notify));
    mConnection->Flush();
}

void X11Pasteboard::Continue(const xcb_property_notify_event_t& event)
{
    auto it = std::find_if(mTransfers.begin(), mTransfers.end(),
                           [&](const Transfer& t)
                           { return t.requestor == event.window && t.property == event.atom; });
    if (it == mTransfers.end())
        return;
    const qsizetype length = std::min(mChunkSize, it->data.size() - it->offset);
    xcb_change_property(mConnection->Raw(), XCB_PROP_MODE_REPLACE, it->requestor, it->property, it->type, 8,
                        uint32_t(length), it->data.constData() + it->offset);
    it->offset += length;
    // The empty piece ends the transfer.
    if (length == 0)
    {
        const uint32_t none = XCB_EVENT_MASK_NO_EVENT;
        xcb_change_window_attributes(mConnection->Raw(), it->requestor, XCB_CW_EVENT_MASK, &none);
        mTransfers.erase(it);
    }
    mConnection->Flush();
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
    return {};
}

QString X11Pasteboard::AtomName(xcb_atom_t atom)
{
    if (auto it = mAtomNames.find(atom); it != mAtomNames.end())
        return it->second;
    auto reply = mConnection->Reply(xcb_get_atom_name_reply, xcb_get_atom_name(mConnection->Raw(), atom),
                                    "GetAtomName");
    QString name;
    if (reply)
        name = QString::fromUtf8(xcb_get_atom_name_name(reply.get()),
                                 xcb_get_atom_name_name_length(reply.get()));
    mAtomNames.emplace(atom, name);
    return name;
}

xcb_atom_t X11Pasteboard::MimeAtom(const QString& mimeType)
{
    return mConnection->Atom(mimeType.toUtf8().constData());
}

QVResult<QByteArray> X11Pasteboard::Convert(xcb_atom_t target, const QString& what)
{
    XcbConnection& c = *mConnection;
    xcb_connection_t* raw = c.Raw();
    const xcb_atom_t property = c.Atom(kReceiveProperty);
    mNotify.reset();
    xcb_delete_property(raw, mWindow, property);
    xcb_convert_selection(raw, mWindow, c.Atom(kSelection), target, property, XCB_CURRENT_TIME);
    if (!WaitFor([this] { return mNotify.has_value(); }))
        return QVFailure(QStringLiteral("The clipboard's owner did not answer"));
    if (mNotify->property == XCB_ATOM_NONE)
        return QVFailure(PasteboardTypeMissing(what));

    auto take = [&]()
    {
        mNewValue = false;
        return c.Reply(
            xcb_get_property_reply,
            xcb_get_property(raw, 1, mWindow, property, XCB_GET_PROPERTY_TYPE_ANY, 0, UINT32_MAX / 4),
            "GetProperty");
    };
    auto reply = take();
    if (!reply)
        return QVFailure(PasteboardTypeMissing(what));
    auto bytes = [](const xcb_get_property_reply_t& r)
    {
        // The length is in bytes already, whatever the format.
        return QByteArray(static_cast<const char*>(xcb_get_property_value(&r)),
                          xcb_get_property_value_length(&r));
    };
    if (reply->type != c.Atom("INCR"))
        return bytes(*reply);
    QByteArray data;
    for (;;)
    {
        if (!WaitFor([this] { return mNewValue; }))
            return QVFailure(QStringLiteral("The clipboard's owner stopped sending %1").arg(what));
        auto piece = take();
        if (!piece)
            return QVFailure(PasteboardTypeMissing(what));
        if (xcb_get_property_value_length(piece.get()) == 0)
            return data;
        data += bytes(*piece);
    }
}

QVResult<QStringList> X11Pasteboard::Types()
{
    if (Lost())
        return NotAvailable("Reading");
    QStringList types;
    if (OwnedByUs())
    {
        for (const PasteboardEntry& entry : mContents)
            types.append(entry.mimeType);
        return types;
    }
    auto owner = mConnection->Reply(
        xcb_get_selection_owner_reply,
        xcb_get_selection_owner(mConnection->Raw(), mConnection->Atom(kSelection)), "GetSelectionOwner");
    if (Lost())
        return NotAvailable("Reading");
    if (!owner || owner->owner == XCB_WINDOW_NONE)
        return types;
    auto targets = Convert(mConnection->Atom("TARGETS"), QStringLiteral("TARGETS"));
    if (!targets)
        return Lost() ? NotAvailable("Reading") : QVFailure(targets.error());
    const auto* atoms = reinterpret_cast<const xcb_atom_t*>(targets->constData());
    for (qsizetype i = 0; i < targets->size() / qsizetype(sizeof(xcb_atom_t)); ++i)
    {
        QString name = AtomName(atoms[i]);
        if (name == QLatin1String("UTF8_STRING"))
            name = Utf8TextMimeType();
        else if (!name.contains(QLatin1Char('/')))
            continue;
        if (!types.contains(name))
            types.append(name);
    }
    return types;
}

QVResult<QByteArray> X11Pasteboard::Read(const QString& mimeType)
{
    if (Lost())
        return NotAvailable("Reading");
    if (OwnedByUs())
    {
        for (const PasteboardEntry& entry : mContents)
            if (entry.mimeType == mimeType)
                return entry.data;
        return QVFailure(PasteboardTypeMissing(mimeType));
    }
    auto result = Convert(MimeAtom(mimeType), mimeType);
    // Most clients offer UTF-8 text only under its X name.
    if (!result && mimeType == Utf8TextMimeType() && result.error() == PasteboardTypeMissing(mimeType))
        if (auto text = Convert(mConnection->Atom("UTF8_STRING"), mimeType))
            return text;
    if (!result && Lost())
        return NotAvailable("Reading");
    return result;
}

} // namespace Platform
