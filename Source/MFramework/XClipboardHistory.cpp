#include "MFramework/XClipboardHistory.h"

#include <deque>

#include "MFramework/XClipboardDataSet.h"
#include "Platform/Platform.h"
#include "Platform/Pasteboard.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"

namespace
{

// Bounded so that a macro filling the clipboard in a loop does not grow the engine.
constexpr size_t kHistoryLength = 200;

const QString kPngType = QStringLiteral("image/png");
const QString kTiffType = QStringLiteral("image/tiff");

struct State
{
    std::deque<std::shared_ptr<XClipboardDataSet>> history;
    // The pasteboard and its change count as last seen.
    std::weak_ptr<Platform::XPasteboard> pasteboard;
    // Its address while it lives, for the check the executor makes before every action.
    const Platform::XPasteboard* pasteboardAddress = nullptr;
    qint64 seen = 0;
    // Every change seen or made, for those who only need to know that one happened.
    int64_t seed = 0;
    bool watching = false;
    bool syncScheduled = false;
    // The read on its way (0: none). A read whose number is no longer this one has been overtaken
    // (by our own placing, or another pasteboard) and is dropped when it ends.
    uint64_t reading = 0;
    uint64_t lastRead = 0;
};

State& S()
{
    static State state;
    return state;
}

void Record(const std::shared_ptr<XClipboardDataSet>& set)
{
    S().history.push_front(set);
    if (S().history.size() > kHistoryLength)
        S().history.pop_back();
}

void Announce()
{
    QVLog("Pasteboard", "Post kSystemClipboardChanged");
    XNotificationCenter::PostNotification(QStringLiteral("QV_SystemClipboardChanged"));
}

bool SamePasteboard(const std::weak_ptr<Platform::XPasteboard>& seen,
                    const std::shared_ptr<Platform::XPasteboard>& current)
{
    return !seen.owner_before(current) && !current.owner_before(seen);
}

// What the clipboard offers in a form a data set can hold.
const QStringList& WantedTypes()
{
    static const QStringList types = {Platform::Utf8TextMimeType(), kPngType, kTiffType};
    return types;
}

// A data set of the first representation of the clipboard, in its own order of preference, that
// one can hold; none for an empty clipboard, one of other kinds, or a failed read.
std::shared_ptr<XClipboardDataSet> DataSetOf(const Platform::XPasteboard::FirstEntry& read)
{
    if (!read)
    {
        QVLog("Pasteboard", "Reading the clipboard failed: %@", read.error());
        return nullptr;
    }
    if (!read->has_value())
        return nullptr;
    const Platform::PasteboardEntry& entry = **read;
    if (entry.mimeType == Platform::Utf8TextMimeType())
        return XClipboardDataSet::MakeShared(QVStyledText::FromPlain(QString::fromUtf8(entry.data)));
    if (auto image = QVImage::FromEncodedData(entry.data); image && image->HasPixels())
        return XClipboardDataSet::MakeShared(*image);
    QVLog("Pasteboard", "The clipboard's %@ is not an image", entry.mimeType);
    return nullptr;
}

// Reads the clipboard off the main thread (where the pasteboard can); the history takes what was
// read, and announces it as a change (`announce`), once the read ends.
void StartRead(const std::shared_ptr<Platform::XPasteboard>& pasteboard, bool announce)
{
    const uint64_t number = ++S().lastRead;
    S().reading = number;
    pasteboard->ReadFirst(WantedTypes(),
                          [number, announce](Platform::XPasteboard::FirstEntry read)
                          {
                              State& s = S();
                              if (s.reading != number)
                                  return;
                              s.reading = 0;
                              if (auto set = DataSetOf(read))
                                  Record(set);
                              if (announce)
                                  Announce();
                              // Changes while it read are read next.
                              XClipboardHistory::Sync();
                          });
}

} // namespace

void XClipboardHistory::Start()
{
    QVAssertMainThread();
    Sync();
    // The pasteboard says when it changes, so an idle engine is not woken to look. The sync runs
    // from the event loop: the pasteboard tells from inside its own event handling.
    S().watching = true;
    Platform::XPasteboard::SetChangeObserver(
        []
        {
            State& s = S();
            if (s.syncScheduled)
                return;
            s.syncScheduled = true;
            Platform::RunOnMainThread(
                []
                {
                    S().syncScheduled = false;
                    if (S().watching)
                        Sync();
                });
        });
}

void XClipboardHistory::Stop()
{
    S().watching = false;
    Platform::XPasteboard::SetChangeObserver(nullptr);
}

void XClipboardHistory::Sync()
{
    State& s = S();
    // Nothing changed, found without touching the shared pointer's counts (the seen one is
    // still alive, so an equal address is the same pasteboard).
    Platform::XPasteboard& current = Platform::XPasteboard::Current();
    if (&current == s.pasteboardAddress && current.ChangeCount() == s.seen && !s.pasteboard.expired())
        return;
    const auto pasteboard = Platform::XPasteboard::CurrentShared();
    const qint64 count = pasteboard->ChangeCount();
    const bool same = SamePasteboard(s.pasteboard, pasteboard);
    if (same && count == s.seen)
        return;
    // One read at a time: the one on its way looks again when it ends.
    if (same && s.reading)
        return;
    s.pasteboard = pasteboard;
    s.pasteboardAddress = pasteboard.get();
    s.seen = count;
    ++s.seed;
    StartRead(pasteboard, same);
}

int XClipboardHistory::Count()
{
    Sync();
    return int(S().history.size());
}

std::shared_ptr<XClipboardDataSet> XClipboardHistory::Get(int index)
{
    Sync();
    if (index < 0 || size_t(index) >= S().history.size())
        return {};
    return S().history[size_t(index)];
}

int64_t XClipboardHistory::ClipboardSeed()
{
    Sync();
    return S().seed;
}

QString XClipboardHistory::GeneratedMarkerType()
{
    return ClipboardType::kAutoGenerated;
}

std::shared_ptr<XClipboardDataSet> XClipboardHistory::GetByTriggerValue(const QString& value)
{
    if (value.isEmpty())
        return {};
    Sync();
    for (const auto& set : S().history)
        if (set->GetClipboardTriggerValue() == value)
            return set;
    return {};
}

void XClipboardHistory::SetByTriggerValue(const QString& value, const std::shared_ptr<XClipboardDataSet>& set)
{
    if (!set || value.isEmpty())
        return;
    for (auto& entry : S().history)
        if (entry->GetClipboardTriggerValue() == value)
        {
            entry = set;
            return;
        }
}

void XClipboardHistory::PlaceInClipboard(const std::shared_ptr<XClipboardDataSet>& set, bool addGeneratedFlavour)
{
    QVAssert(set);
    if (!set)
        return;
    State& s = S();
    const auto pasteboard = Platform::XPasteboard::CurrentShared();
    if (auto written = set->PrivatePlaceInClipboard(
            *pasteboard, addGeneratedFlavour ? AddAutoGeneratedFlavour::kYes : AddAutoGeneratedFlavour::kNo);
        !written)
        QVLog("always", "Could not put a clipboard on the system clipboard: %@", written.error());
    // Our own change is recorded as placed, not read back; a read on its way came before it.
    s.reading = 0;
    s.pasteboard = pasteboard;
    s.pasteboardAddress = pasteboard.get();
    s.seen = pasteboard->ChangeCount();
    ++s.seed;
    Record(set);
    Announce();
}
