// The CLIPBOARD selection of an X11 display, on a connection of its own on the main thread.
//
// Writing makes us the selection owner: other clients convert to TARGETS, TIMESTAMP, MULTIPLE,
// UTF8_STRING, TEXT and STRING (Latin-1, for UTF-8 text) or any MIME type we hold, and
// contents above 256 KiB go in pieces (INCR). Reading converts the selection from its owner (or answers from
// our own contents while we own it), taking INCR transfers too; each step waits at most a few seconds for the
// other client, so a stuck owner costs a failure, not a hung engine. XFixes owner-change events count as
// changes, so the change count follows every client.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include <xcb/xcb.h>

#include "Platform/Pasteboard.h"

namespace Platform
{

class XcbConnection;

class X11Pasteboard final : public XPasteboard
{
public:
    // `displayName` empty: the process's DISPLAY. Main thread, with its event loop.
    static QVResult<std::shared_ptr<X11Pasteboard>> Open(const QString& displayName);
    ~X11Pasteboard() override;

    QString Name() const override { return QStringLiteral("x11"); }
    qint64 ChangeCount() override;
    QVResult<void> Write(PasteboardContents contents) override;
    QVResult<QStringList> Types() override;
    QVResult<QByteArray> Read(const QString& mimeType) override;

    // Contents above this size are sent in pieces.
    static constexpr qsizetype kIncrementalThreshold = 256 * 1024;

private:
    struct Transfer
    {
        xcb_window_t requestor = 0;
        xcb_atom_t property = 0;
        xcb_atom_t type = 0;
        QByteArray data;
        qsizetype offset = 0;
    };

    // What one target is answered with: the property's type and bytes.
    struct Offer
    {
        xcb_atom_t type = 0;
        QByteArray data;
    };

    X11Pasteboard() = default;
    bool Lost();
    void HandleEvent(const xcb_generic_event_t& event);
    void Serve(const xcb_selection_request_event_t& request);
    // False when the target is not ours to give.
    bool Answer(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t target);
    bool AnswerMultiple(xcb_window_t requestor, xcb_atom_t property);
    void Continue(const xcb_property_notify_event_t& event);
    // Handles events until `done` holds; false when the other side took too long or the
    // connection went.
    bool WaitFor(const std::function<bool()>& done);
    xcb_timestamp_t ServerTime();
    bool OwnedByUs();
    std::optional<Offer> Content(xcb_atom_t target);
    QVResult<QByteArray> Convert(xcb_atom_t target, const QString& what);
    QString AtomName(xcb_atom_t atom);
    xcb_atom_t MimeAtom(const QString& mimeType);

    std::shared_ptr<XcbConnection> mConnection;
    xcb_window_t mWindow = 0;
    int mHandlerToken = 0;
    qsizetype mChunkSize = 64 * 1024;
    qsizetype mThreshold = kIncrementalThreshold;

    PasteboardContents mContents;
    bool mOwned = false;
    xcb_timestamp_t mOwnedSince = 0;
    qint64 mChangeCount = 0;
    std::vector<Transfer> mTransfers;

    // What the reader is waiting for.
    std::optional<xcb_selection_notify_event_t> mNotify;
    bool mNewValue = false;
    std::optional<xcb_timestamp_t> mTimeSeen;

    std::unordered_map<xcb_atom_t, QString> mAtomNames;
};

} // namespace Platform
