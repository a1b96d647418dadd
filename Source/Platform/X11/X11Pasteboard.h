// The CLIPBOARD selection of an X11 display, on a connection of its own on the main thread.
//
// Writing makes us the selection owner: other clients convert to TARGETS, TIMESTAMP, MULTIPLE,
// UTF8_STRING, TEXT and STRING (Latin-1, for UTF-8 text, converted once per content) or any MIME
// type we hold, and contents above 256 KiB go in pieces (INCR). A requestor has at most
// kMaxTransfersPerRequestor pieced transfers under way, and one that asks for no piece within
// kTransferTimeout seconds loses its transfer; requestors that vanish meanwhile are dropped
// without a word in the log.
//
// Reading answers from our own contents while we own the clipboard; otherwise another client owns
// it, and an X11ClipboardReader converts it on the reader queue, never on the main thread
// (ReadFirst), so an owner that never answers, sends without end or offers absurd lists costs at
// most one failed read there. XFixes owner-change events count as changes, so the change count
// follows every client.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <xcb/xcb.h>

#include "Platform/Clock.h"
#include "Platform/Pasteboard.h"

namespace Platform
{

class X11ClipboardReader;
class XcbConnection;
class XDispatchQueue;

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
    void ReadFirst(const QStringList& wanted, std::function<void(FirstEntry)> done) override;
    QVResult<TargetList> Targets() override;
    QVResult<QByteArray> ReadAtMost(const QString& target, qint64 maxBytes, bool& tooLarge) override;

    // Contents above this size are sent in pieces.
    static constexpr qsizetype kIncrementalThreshold = 256 * 1024;
    static constexpr int kMaxTransfersPerRequestor = 4;
    static constexpr int kMaxTransfers = 64;
    static constexpr double kTransferTimeout = 5.0;

    // Pieced transfers under way (tests).
    size_t TransferCount() const { return mTransfers.size(); }

private:
    struct Transfer
    {
        xcb_window_t requestor = 0;
        xcb_atom_t property = 0;
        xcb_atom_t type = 0;
        QByteArray data;
        qsizetype offset = 0;
        double lastAsked = 0; // event time of the last piece asked for
    };
    struct ReaderSlot;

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
    // Content that is slow to make (a picture's encoding, its PNG form) is made on a worker
    // thread and the request answered once it is there; false when the request needs none.
    bool ServeWhenMade(const xcb_selection_request_event_t& request);
    // False when the target is not ours to give.
    bool Answer(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t target);
    bool AnswerMultiple(xcb_window_t requestor, xcb_atom_t property);
    void Continue(const xcb_property_notify_event_t& event);
    void EndTransfer(std::vector<Transfer>::iterator transfer);
    void DropStaleTransfers();
    // Sends nothing back for a request to another client's window: the window may be gone, and
    // the error would only say so.
    void Discard(xcb_void_cookie_t cookie);
    // Runs `job` with the reader on its queue and waits for it.
    template <typename T> QVResult<T> OnReader(const std::function<QVResult<T>(X11ClipboardReader&)>& job);
    // Handles events until `done` holds; false when the other side took too long or the
    // connection went.
    bool WaitFor(const std::function<bool()>& done);
    xcb_timestamp_t ServerTime();
    bool OwnedByUs();
    std::optional<Offer> Content(xcb_atom_t target);
    xcb_atom_t MimeAtom(const QString& mimeType);

    std::shared_ptr<XcbConnection> mConnection;
    xcb_window_t mWindow = 0;
    int mHandlerToken = 0;
    qsizetype mChunkSize = 64 * 1024;
    qsizetype mThreshold = kIncrementalThreshold;

    PasteboardContents mContents;
    std::optional<QByteArray> mLatin1; // the STRING form of the UTF-8 text, once asked for
    std::optional<QByteArray> mPng; // the PNG form of a TIFF-only image, once asked for
    // The TIFF of an image written without a PNG, when a converter can make one.
    const PasteboardEntry* TiffWithoutPng() const;
    bool mOwned = false;
    xcb_timestamp_t mOwnedSince = 0;
    qint64 mChangeCount = 0;
    std::vector<Transfer> mTransfers;
    std::unique_ptr<ClockTimer> mTransferTimer;

    std::optional<xcb_timestamp_t> mTimeSeen;

    // Work finished on a worker thread looks for this pasteboard only while it lives.
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
    // Rises with every change of mContents.
    uint64_t mContentsNumber = 0;

    std::unique_ptr<XDispatchQueue> mReaderQueue;
    std::shared_ptr<ReaderSlot> mReader; // used on the reader queue only
};

} // namespace Platform
