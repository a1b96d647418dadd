// The system clipboard as the engine reads and writes it: contents in several representations,
// each named by a MIME type, and a change count that rises whenever anyone changes it.
// The system's flavour names map to MIME types in one table. Installing a desktop installs the
// pasteboard that goes with it: the X11 clipboard for the x11 desktop, else one in memory.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "Platform/QVResult.h"

namespace Platform
{

class XDesktop;

struct PasteboardFlavour
{
    const char* flavour;
    const char* mimeType;
};

// Every flavour that has a MIME type, in order of preference.
const std::vector<PasteboardFlavour>& PasteboardFlavours();
// Empty for a flavour without a MIME type, and the other way round.
QString MimeTypeForFlavour(const QString& flavour);
QString FlavourForMimeType(const QString& mimeType);
// The MIME type of UTF-8 text, which X clients also ask for as UTF8_STRING.
QString Utf8TextMimeType();

// Most X clients paste images only as PNG, while our clipboards keep them as TIFF: an image
// written only as TIFF is offered as PNG too, made by this converter when first asked for. The
// layer that has the image codecs installs it; without one only the TIFF is offered.
using TiffToPngConverter = std::function<QByteArray(const QByteArray& tiff)>;
void InstallTiffToPngConverter(TiffToPngConverter converter);
const TiffToPngConverter& InstalledTiffToPngConverter();

// Bytes made the first time anyone asks for them, once, on whichever thread asks first (the
// encoding of a picture that may never be pasted). Later askers wait for that one making.
class PasteboardDeferredBytes
{
public:
    explicit PasteboardDeferredBytes(std::function<QByteArray()> make) : mMake(std::move(make)) {}
    const QByteArray& Get() const;
    bool IsMade() const { return mMade.load(std::memory_order_acquire); }

private:
    mutable std::once_flag mOnce;
    mutable std::function<QByteArray()> mMake;
    mutable QByteArray mBytes;
    mutable std::atomic<bool> mMade{false};
};

struct PasteboardEntry
{
    QString mimeType;
    QByteArray data;
    // When set, the bytes are made when first asked for and `data` is empty.
    std::shared_ptr<const PasteboardDeferredBytes> deferred = nullptr;

    QByteArray Bytes() const { return deferred ? deferred->Get() : data; }
    bool operator==(const PasteboardEntry& other) const
    {
        return mimeType == other.mimeType && Bytes() == other.Bytes();
    }
};
// Representations of one content, preferred first; a MIME type appears at most once.
using PasteboardContents = std::vector<PasteboardEntry>;

class XPasteboard
{
public:
    virtual ~XPasteboard() = default;

    virtual QString Name() const = 0;
    // Rises by at least one with every change, whoever made it. Never blocks.
    virtual qint64 ChangeCount() = 0;
    // Replaces the clipboard's contents.
    virtual QVResult<void> Write(PasteboardContents contents) = 0;
    // The MIME types on the clipboard now, preferred first (empty when it is empty).
    // Types and Read may wait for the program that owns the clipboard, up to a few seconds: the
    // main thread reads through ReadFirst.
    virtual QVResult<QStringList> Types() = 0;
    // The contents in `mimeType`; a failure when the clipboard does not hold that type.
    virtual QVResult<QByteArray> Read(const QString& mimeType) = 0;

    // Every target the clipboard offers as its owner names it, other encodings of the same content
    // (UTF8_STRING, TARGETS, …) included, in the owner's order. An absurdly long list is named
    // only in part, but `count` is its whole length. This one gives Types.
    struct TargetList
    {
        QStringList names;
        qsizetype count = 0;
    };
    virtual QVResult<TargetList> Targets();
    // The flags the system keeps for a flavour (kFlavorFlag…): 0 for real content, and
    // kDerivedTargetFlags for a target that is only another encoding of another target or a
    // question about the clipboard itself.
    virtual uint32_t TargetFlags(const QString& target);
    // As Read, but gives up, with `tooLarge` set, as soon as more than `maxBytes` have arrived.
    // This one reads the whole content first.
    virtual QVResult<QByteArray> ReadAtMost(const QString& target, qint64 maxBytes, bool& tooLarge);

    // The first representation on the clipboard, in its own order of preference, whose MIME type
    // is one of `wanted`; none when it holds none of them (or is empty).
    using FirstEntry = QVResult<std::optional<PasteboardEntry>>;
    // Reads that without holding up the calling thread (the main thread): `done` runs on the main
    // thread once the read has ended, or before this returns when there is nothing to wait for.
    // This one reads at once through Types and Read.
    virtual void ReadFirst(const QStringList& wanted, std::function<void(FirstEntry)> done);

    // Whoever watches the clipboard (the clipboard history): told on the main thread, after the
    // change count has risen, that the pasteboard in use changed, or that another was installed.
    // The X11 clipboard learns of other clients' changes from XFixes events and the one in memory
    // of its writes, so nobody needs to poll. Called from inside the pasteboard's own work:
    // `observer` must not call back into it before returning.
    static void SetChangeObserver(std::function<void()> observer);

    // The pasteboard in use; one in memory until another is installed.
    static XPasteboard& Current();
    static std::shared_ptr<XPasteboard> CurrentShared();
    // nullptr installs an empty one in memory.
    static void Install(std::shared_ptr<XPasteboard> pasteboard);
    // The pasteboard for `desktop`: the display's clipboard for an x11 desktop (in memory, logged,
    // when it cannot be opened), else one in memory.
    static std::shared_ptr<XPasteboard> CreateFor(XDesktop& desktop);

protected:
    // Implementations call this whenever their change count has risen.
    void Changed();
};

// Flavour flags as the system reports them.
constexpr uint32_t kFlavorFlagSenderOnly = 0x1;
constexpr uint32_t kFlavorFlagSenderTranslated = 0x2;
constexpr uint32_t kFlavorFlagNotSaved = 0x4;
constexpr uint32_t kFlavorFlagRequestOnly = 0x8;
constexpr uint32_t kFlavorFlagSystemTranslated = 0x100;
constexpr uint32_t kFlavorFlagPromised = 0x200;
// Sender translated, not saved, system translated: not worth keeping.
constexpr uint32_t kDerivedTargetFlags = 0x106;
// X11 targets that only re-encode another target or describe the selection.
bool IsDerivedTarget(const QString& target);

// The message of a clipboard without `mimeType`.
QString PasteboardTypeMissing(const QString& mimeType);

} // namespace Platform
