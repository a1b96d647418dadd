#include "MFramework/XClipboardHistory.h"

#include <deque>

#include <opencv2/core.hpp>

#include "MFramework/XClipboardDataSet.h"
#include "Platform/Clock.h"
#include "Platform/Pasteboard.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"

namespace
{

// Bounded so that a macro filling the clipboard in a loop does not grow the engine.
constexpr size_t kHistoryLength = 200;
constexpr double kPollSeconds = 0.075;

const QString kPngType = QStringLiteral("image/png");
const QString kTiffType = QStringLiteral("image/tiff");

struct State
{
    std::deque<std::shared_ptr<XClipboardDataSet>> history;
    // The pasteboard and its change count as last seen.
    std::weak_ptr<Platform::XPasteboard> pasteboard;
    qint64 seen = 0;
    // Every change seen or made, for those who only need to know that one happened.
    int64_t seed = 0;
    std::unique_ptr<Platform::ClockTimer> timer;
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

// The image's bytes as the clipboard carries them: PNG and TIFF as they are, others as TIFF.
std::optional<Platform::PasteboardEntry> ImageEntry(const QVImage& image)
{
    const QByteArray data = image.EncodedData();
    if (data.startsWith("\x89PNG\r\n\x1a\n"))
        return Platform::PasteboardEntry{kPngType, data};
    if (data.startsWith("II*") || data.startsWith(QByteArray("MM\0*", 4)))
        return Platform::PasteboardEntry{kTiffType, data};
    if (!image.HasPixels())
        return std::nullopt;
    const cv::Mat& pixels = image.Pixels();
    const auto bgra = QVImage::FromBGRA(pixels.cols, pixels.rows,
                                        QByteArray(reinterpret_cast<const char*>(pixels.data),
                                                   qsizetype(pixels.total() * pixels.elemSize())));
    if (!bgra)
        return std::nullopt;
    return Platform::PasteboardEntry{kTiffType, bgra->EncodedData()};
}

Platform::PasteboardContents ContentsOf(const XClipboardDataSet& set)
{
    Platform::PasteboardContents contents;
    if (auto text = set.PlainText())
        contents.push_back({Platform::Utf8TextMimeType(), text->toUtf8()});
    if (auto image = set.Image())
        if (auto entry = ImageEntry(*image))
            contents.push_back(std::move(*entry));
    return contents;
}

// The first representation of the clipboard, in its own order of preference, that a data set
// can hold; none for an empty clipboard or one of other kinds.
std::shared_ptr<XClipboardDataSet> ReadClipboard(Platform::XPasteboard& pasteboard)
{
    const auto types = pasteboard.Types();
    if (!types)
    {
        QVLog("Pasteboard", "Reading the clipboard's types failed: %@", types.error());
        return nullptr;
    }
    for (const QString& type : *types)
    {
        if (type != Platform::Utf8TextMimeType() && type != kPngType && type != kTiffType)
            continue;
        const auto data = pasteboard.Read(type);
        if (!data)
        {
            QVLog("Pasteboard", "Reading the clipboard as %@ failed: %@", type, data.error());
            continue;
        }
        if (type == Platform::Utf8TextMimeType())
            return XClipboardDataSet::MakeShared(QVStyledText::FromPlain(QString::fromUtf8(*data)));
        if (auto image = QVImage::FromEncodedData(*data); image && image->HasPixels())
            return XClipboardDataSet::MakeShared(*image);
    }
    return nullptr;
}

} // namespace

void XClipboardHistory::Start()
{
    QVAssertMainThread();
    Sync();
    S().timer = Platform::Clock::Get().CreateMainTimer([] { Sync(); });
    S().timer->Arm(kPollSeconds, kPollSeconds);
}

void XClipboardHistory::Stop()
{
    S().timer.reset();
}

void XClipboardHistory::Sync()
{
    State& s = S();
    const auto pasteboard = Platform::XPasteboard::CurrentShared();
    const qint64 count = pasteboard->ChangeCount();
    const bool same = SamePasteboard(s.pasteboard, pasteboard);
    if (same && count == s.seen)
        return;
    s.pasteboard = pasteboard;
    s.seen = count;
    ++s.seed;
    if (auto set = ReadClipboard(*pasteboard))
        Record(set);
    if (same)
        Announce();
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
    return QStringLiteral("application/x-com.tollmere.quavrel.autogenerated");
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
    Platform::PasteboardContents contents = ContentsOf(*set);
    if (addGeneratedFlavour)
        contents.push_back({GeneratedMarkerType(), QByteArray("1")});
    if (auto written = pasteboard->Write(contents); !written)
        QVLog("always", "Could not put a clipboard on the system clipboard: %@", written.error());
    // Our own change is recorded as placed, not read back.
    s.pasteboard = pasteboard;
    s.seen = pasteboard->ChangeCount();
    ++s.seed;
    Record(set);
    Announce();
}
