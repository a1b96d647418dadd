// Reads the CLIPBOARD selection from the client that owns it, which may be slow, broken or hostile.
//
// It works on the thread that calls it (the pasteboard's reader queue) over a connection of its
// own, so an owner that never answers holds up that queue and nothing else. Each read has one
// deadline for all its steps (TARGETS, the conversion, every piece of an INCR transfer) and a cap
// on the bytes it takes, and names at most kMaxAtomLookups of the atoms an owner offers. Each read
// asks into a window of its own that is destroyed when the read ends, so whatever an owner sends
// afterwards lands nowhere and cannot be taken for the next read's answer.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include <QDeadlineTimer>
#include <QString>
#include <QStringList>

#include <xcb/xcb.h>

#include "Platform/Pasteboard.h"
#include "Platform/QVResult.h"

namespace Platform
{

class XcbConnection;

class X11ClipboardReader
{
public:
    static constexpr int kDeadlineMilliseconds = 3000;
    static constexpr qsizetype kMaxBytes = 64 * 1024 * 1024;
    static constexpr int kMaxAtomLookups = 256;

    // `displayName` empty: the process's DISPLAY. Any thread; used on that thread afterwards.
    static QVResult<std::unique_ptr<X11ClipboardReader>> Open(const QString& displayName);
    ~X11ClipboardReader();

    X11ClipboardReader(const X11ClipboardReader&) = delete;
    X11ClipboardReader& operator=(const X11ClipboardReader&) = delete;

    // As XPasteboard's: MIME types preferred first, only the first kMaxAtomLookups offers named.
    QVResult<QStringList> Types();
    QVResult<QByteArray> Read(const QString& mimeType);
    XPasteboard::FirstEntry ReadFirst(const QStringList& wanted);
    // Every target as the owner names it; see XPasteboard::Targets.
    QVResult<XPasteboard::TargetList> AllTargets();
    // One target by its own name, cut off once more than `maxBytes` (at most kMaxBytes) arrive.
    QVResult<QByteArray> ReadTarget(const QString& target, qint64 maxBytes, bool& tooLarge);
    bool IsLost();

private:
    struct Session;
    struct Property
    {
        xcb_atom_t type = 0;
        QByteArray bytes;
    };

    X11ClipboardReader() = default;
    QVResult<QByteArray> Convert(Session& session, xcb_atom_t target, const QString& what,
                                 qsizetype cap = kMaxBytes, bool* tooLarge = nullptr);
    // Takes (and deletes) the property the owner answered in, when it holds at most `room` bytes.
    QVResult<Property> Take(Session& session, qsizetype room, const QString& what);
    bool WaitFor(Session& session, const std::function<bool()>& done);
    QVResult<std::vector<xcb_atom_t>> Targets(Session& session);
    QString AtomName(xcb_atom_t atom);
    void NameAtoms(const std::vector<xcb_atom_t>& atoms);
    // The first distinct targets (at most the lookup limit), each with its name known.
    std::vector<xcb_atom_t> FirstOffersNamed(const std::vector<xcb_atom_t>& targets);

    std::shared_ptr<XcbConnection> mConnection;
    std::unordered_map<xcb_atom_t, QString> mAtomNames;
};

} // namespace Platform
