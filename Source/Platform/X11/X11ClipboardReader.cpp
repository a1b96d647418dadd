#include "Platform/X11/X11ClipboardReader.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_set>

#include <poll.h>

#include "Platform/X11/XcbConnection.h"

namespace Platform
{

namespace
{

constexpr const char* kSelection = "CLIPBOARD";
constexpr const char* kReceiveProperty = "QUAVREL_SELECTION";
// Names of atoms already looked up; a hostile owner can offer any number of new ones, so the
// memory is dropped when it grows past this.
constexpr size_t kMaxRememberedNames = 4096;

QVFailure NotAvailable()
{
    return QVFailure(QStringLiteral("Reading the clipboard is not available on this system"));
}

QVFailure NoAnswer()
{
    return QVFailure(QStringLiteral("The clipboard's owner did not answer within %1 seconds")
                         .arg(X11ClipboardReader::kDeadlineMilliseconds / 1000.0));
}

QVFailure TooLarge(const QString& what, qint64 cap = X11ClipboardReader::kMaxBytes)
{
    return QVFailure(QStringLiteral("The clipboard's %1 is larger than %2 bytes").arg(what).arg(cap));
}

} // namespace

// One read: the window the owner answers into, the deadline of every step, and what has arrived.
struct X11ClipboardReader::Session
{
    explicit Session(XcbConnection& c) : connection(c), deadline(kDeadlineMilliseconds)
    {
        window = xcb_generate_id(c.Raw());
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c.Raw(), XCB_COPY_FROM_PARENT, window, c.Root(), -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    }
    ~Session()
    {
        if (!connection.IsLost())
        {
            xcb_destroy_window(connection.Raw(), window);
            connection.Flush();
        }
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    XcbConnection& connection;
    xcb_window_t window = 0;
    QDeadlineTimer deadline;
    std::optional<xcb_selection_notify_event_t> notify;
    bool newValue = false;
};

QVResult<std::unique_ptr<X11ClipboardReader>> X11ClipboardReader::Open(const QString& displayName)
{
    // Not on an event loop: this thread reads its own events while it waits.
    auto connection = XcbConnection::Open(displayName, false);
    if (!connection)
        return QVFailure(connection.error());
    std::unique_ptr<X11ClipboardReader> reader(new X11ClipboardReader);
    reader->mConnection = *connection;
    reader->mConnection->PrefetchAtoms({kSelection, kReceiveProperty, "TARGETS", "UTF8_STRING", "INCR",
                                        "text/plain;charset=utf-8", "image/png", "image/tiff"});
    return reader;
}

X11ClipboardReader::~X11ClipboardReader() = default;

bool X11ClipboardReader::IsLost()
{
    return mConnection->IsLost();
}

bool X11ClipboardReader::WaitFor(Session& session, const std::function<bool()>& done)
{
    xcb_connection_t* raw = mConnection->Raw();
    const xcb_atom_t property = mConnection->Atom(kReceiveProperty);
    xcb_flush(raw);
    for (;;)
    {
        // Checked before every step and every event: an owner that answers at once, piece after
        // piece, or floods us with events, gains no time either.
        if (IsLost() || session.deadline.hasExpired())
            return false;
        if (done())
            return true;
        if (xcb_generic_event_t* event = xcb_poll_for_event(raw))
        {
            // Errors are the owner's doing (a window or atom it gave that is gone): the step that
            // needed the answer fails by itself.
            switch (event->response_type & 0x7f)
            {
            case XCB_SELECTION_NOTIFY:
            {
                const auto& notify = *reinterpret_cast<const xcb_selection_notify_event_t*>(event);
                if (notify.requestor == session.window)
                    session.notify = notify;
                break;
            }
            case XCB_PROPERTY_NOTIFY:
            {
                const auto& notify = *reinterpret_cast<const xcb_property_notify_event_t*>(event);
                if (notify.window == session.window && notify.atom == property &&
                    notify.state == XCB_PROPERTY_NEW_VALUE)
                    session.newValue = true;
                break;
            }
            default:
                break;
            }
            std::free(event);
            continue;
        }
        pollfd fd = {xcb_get_file_descriptor(raw), POLLIN, 0};
        ::poll(&fd, 1, int(std::max<qint64>(session.deadline.remainingTime(), 0)));
    }
}

QVResult<X11ClipboardReader::Property> X11ClipboardReader::Take(Session& session, qsizetype room,
                                                                const QString& what)
{
    xcb_connection_t* raw = mConnection->Raw();
    const xcb_atom_t property = mConnection->Atom(kReceiveProperty);
    session.newValue = false;
    // Taken with deletion, which asks an INCR owner for its next piece. One word more than there is
    // room for tells an oversized property from one that fits.
    xcb_generic_error_t* error = nullptr;
    XcbReply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(raw,
                               xcb_get_property(raw, 1, session.window, property, XCB_GET_PROPERTY_TYPE_ANY,
                                                0, uint32_t(room / 4 + 1)),
                               &error));
    std::free(error);
    if (!reply)
        return IsLost() ? NotAvailable() : QVFailure(PasteboardTypeMissing(what));
    const int length = xcb_get_property_value_length(reply.get());
    if (reply->bytes_after > 0 || length > room)
    {
        xcb_delete_property(raw, session.window, property);
        return TooLarge(what);
    }
    // The length is in bytes already, whatever the format.
    return Property{reply->type,
                    QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())), length)};
}

QVResult<QByteArray> X11ClipboardReader::Convert(Session& session, xcb_atom_t target, const QString& what,
                                                 qsizetype cap, bool* tooLarge)
{
    // Content above the cap is cut off as it arrives: no more of it is taken than the cap.
    auto fail = [&](QVFailure failure)
    {
        if (tooLarge &&
            failure.message.startsWith(QStringLiteral("The clipboard's %1 is larger than").arg(what)))
            *tooLarge = true;
        return QVResult<QByteArray>(std::move(failure));
    };
    XcbConnection& c = *mConnection;
    session.notify.reset();
    xcb_convert_selection(c.Raw(), session.window, c.Atom(kSelection), target, c.Atom(kReceiveProperty),
                          XCB_CURRENT_TIME);
    if (!WaitFor(session, [&] { return session.notify && session.notify->target == target; }))
        return IsLost() ? NotAvailable() : NoAnswer();
    if (session.notify->property == XCB_ATOM_NONE)
        return QVFailure(PasteboardTypeMissing(what));

    // The contents, or an INCR announcement whose deletion starts the pieces.
    auto first = Take(session, cap, what);
    if (!first)
        return fail(QVFailure(first.error()));
    if (first->type != c.Atom("INCR"))
        return std::move(first->bytes);
    // The announced size is a lower bound; one already above the cap needs no pieces.
    if (first->bytes.size() >= 4 &&
        *reinterpret_cast<const uint32_t*>(first->bytes.constData()) > quint64(cap))
        return fail(TooLarge(what, cap));
    QByteArray data;
    for (;;)
    {
        if (!WaitFor(session, [&] { return session.newValue; }))
            return IsLost()
                       ? NotAvailable()
                       : QVFailure(QStringLiteral(
                                       "The clipboard's owner did not finish sending %1 within %2 seconds")
                                       .arg(what)
                                       .arg(kDeadlineMilliseconds / 1000.0));
        auto piece = Take(session, cap - data.size(), what);
        if (!piece)
            return fail(QVFailure(piece.error()));
        // The empty piece ends the transfer.
        if (piece->bytes.isEmpty())
            return data;
        data += piece->bytes;
    }
}

QVResult<std::vector<xcb_atom_t>> X11ClipboardReader::Targets(Session& session)
{
    // An empty clipboard is no failure: nobody owns it.
    auto owner = mConnection->Reply(
        xcb_get_selection_owner_reply,
        xcb_get_selection_owner(mConnection->Raw(), mConnection->Atom(kSelection)), "GetSelectionOwner");
    if (IsLost())
        return NotAvailable();
    if (!owner || owner->owner == XCB_WINDOW_NONE)
        return std::vector<xcb_atom_t>();
    auto targets = Convert(session, mConnection->Atom("TARGETS"), QStringLiteral("TARGETS"));
    if (!targets)
        return QVFailure(targets.error());
    const auto* atoms = reinterpret_cast<const xcb_atom_t*>(targets->constData());
    return std::vector<xcb_atom_t>(atoms, atoms + targets->size() / qsizetype(sizeof(xcb_atom_t)));
}

void X11ClipboardReader::NameAtoms(const std::vector<xcb_atom_t>& atoms)
{
    if (mAtomNames.size() + atoms.size() > kMaxRememberedNames)
        mAtomNames.clear();
    // Asked all at once: one round trip to the server, not one per atom.
    xcb_connection_t* raw = mConnection->Raw();
    std::vector<xcb_get_atom_name_cookie_t> cookies;
    cookies.reserve(atoms.size());
    for (xcb_atom_t atom : atoms)
        cookies.push_back(xcb_get_atom_name(raw, atom));
    for (size_t i = 0; i < atoms.size(); ++i)
    {
        xcb_generic_error_t* error = nullptr;
        XcbReply<xcb_get_atom_name_reply_t> reply(xcb_get_atom_name_reply(raw, cookies[i], &error));
        // An atom the server does not know has no name: the owner made it up.
        std::free(error);
        mAtomNames[atoms[i]] = reply ? QString::fromUtf8(xcb_get_atom_name_name(reply.get()),
                                                         xcb_get_atom_name_name_length(reply.get()))
                                     : QString();
    }
}

QString X11ClipboardReader::AtomName(xcb_atom_t atom)
{
    const auto it = mAtomNames.find(atom);
    return it == mAtomNames.end() ? QString() : it->second;
}

std::vector<xcb_atom_t> X11ClipboardReader::FirstOffersNamed(const std::vector<xcb_atom_t>& targets)
{
    std::vector<xcb_atom_t> offered;
    std::unordered_set<xcb_atom_t> seen;
    for (xcb_atom_t atom : targets)
    {
        if (offered.size() >= size_t(kMaxAtomLookups))
            break;
        if (seen.insert(atom).second)
            offered.push_back(atom);
    }
    std::vector<xcb_atom_t> unknown;
    for (xcb_atom_t atom : offered)
        if (!mAtomNames.contains(atom))
            unknown.push_back(atom);
    NameAtoms(unknown);
    return offered;
}

QVResult<QStringList> X11ClipboardReader::Types()
{
    if (IsLost())
        return NotAvailable();
    Session session(*mConnection);
    auto targets = Targets(session);
    if (!targets)
        return QVFailure(targets.error());
    // Only the first offers are named, each once.
    const std::vector<xcb_atom_t> offered = FirstOffersNamed(*targets);
    QStringList types;
    for (xcb_atom_t atom : offered)
    {
        QString name = AtomName(atom);
        if (name == QLatin1String("UTF8_STRING"))
            name = Utf8TextMimeType();
        else if (!name.contains(QLatin1Char('/')))
            continue;
        if (!types.contains(name))
            types.append(name);
    }
    return types;
}

QVResult<QByteArray> X11ClipboardReader::Read(const QString& mimeType)
{
    if (IsLost())
        return NotAvailable();
    Session session(*mConnection);
    auto result = Convert(session, mConnection->Atom(mimeType.toUtf8().constData()), mimeType);
    // Most clients offer UTF-8 text only under its X name.
    if (!result && mimeType == Utf8TextMimeType() && result.error() == PasteboardTypeMissing(mimeType))
        return Convert(session, mConnection->Atom("UTF8_STRING"), mimeType);
    return result;
}

QVResult<XPasteboard::TargetList> X11ClipboardReader::AllTargets()
{
    if (IsLost())
        return NotAvailable();
    Session session(*mConnection);
    auto targets = Targets(session);
    if (!targets)
        return QVFailure(targets.error());
    // Only the first offers are named; a longer list is known by its length alone.
    const std::vector<xcb_atom_t> offered = FirstOffersNamed(*targets);
    XPasteboard::TargetList list;
    list.count = qsizetype(targets->size());
    for (xcb_atom_t atom : offered)
        if (const QString name = AtomName(atom); !name.isEmpty())
            list.names.append(name);
    return list;
}

QVResult<QByteArray> X11ClipboardReader::ReadTarget(const QString& target, qint64 maxBytes, bool& tooLarge)
{
    tooLarge = false;
    if (IsLost())
        return NotAvailable();
    Session session(*mConnection);
    const qsizetype cap = qsizetype(std::clamp<qint64>(maxBytes, 0, kMaxBytes));
    auto data = Convert(session, mConnection->Atom(target.toUtf8().constData()), target, cap, &tooLarge);
    // Above our own cap counts as too large too: the owner's content is dropped either way.
    return data;
}

XPasteboard::FirstEntry X11ClipboardReader::ReadFirst(const QStringList& wanted)
{
    if (IsLost())
        return NotAvailable();
    Session session(*mConnection);
    auto targets = Targets(session);
    if (!targets)
        return QVFailure(targets.error());
    // Matched by atom, so no offer needs its name: a list of any length costs one pass.
    std::vector<std::pair<xcb_atom_t, QString>> atoms;
    for (const QString& type : wanted)
    {
        atoms.emplace_back(mConnection->Atom(type.toUtf8().constData()), type);
        if (type == Utf8TextMimeType())
            atoms.emplace_back(mConnection->Atom("UTF8_STRING"), type);
    }
    for (xcb_atom_t offered : *targets)
    {
        const auto match =
            std::find_if(atoms.begin(), atoms.end(), [&](const auto& a) { return a.first == offered; });
        if (match == atoms.end())
            continue;
        auto data = Convert(session, offered, match->second);
        if (!data)
            return QVFailure(data.error());
        return std::optional<PasteboardEntry>(PasteboardEntry{match->second, std::move(*data)});
    }
    return std::optional<PasteboardEntry>();
}

} // namespace Platform
