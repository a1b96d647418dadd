#include "MFramework/CSClipboardDomain.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <vector>

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QVariantMap>

#include "Defines/QVPreferences.h"
#include "MFramework/CSClipboardDataSet.h"
#include "Platform/Clock.h"
#include "Platform/Platform.h"
#include "Utility/Files/AsyncCoallescedWriter.h"
#include "Utility/Files/AtomicFileWriter.h"
#include "Utility/Files/ChunkedFileRead.h"
#include "Utility/Files/ChunkedFileWrite.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kWriterCode = QStringLiteral("CSClipboardDomain");
const QString kLegacyFileName = QStringLiteral("Quavrel Clipboards.plist");
constexpr double kPostInterval = 0.1;

std::vector<std::shared_ptr<CSClipboardDataSet>>& Store()
{
    // Descriptions show named clipboards by their current names.
    StringSearchee::NoteOutsideRead();
    static std::vector<std::shared_ptr<CSClipboardDataSet>> store;
    return store;
}

struct PostLimit
{
    // Insertion order, each origin once, so the flush posts in the order they arrived.
    QStringList queuedFroms;
    double nextAllowedTime = 0;
    uint64_t flushID = 0;
    // Announcements already on their way from the writer's queue are dropped after a Stop.
    uint64_t generation = 0;
};

PostLimit& Limit()
{
    static PostLimit limit;
    return limit;
}

std::shared_ptr<BlockNotificationObserver>& LoadClipDataObserver()
{
    static std::shared_ptr<BlockNotificationObserver> observer;
    return observer;
}

// Set once the store has handed work to its writer; a Stop before that has nothing to wait for
// and need not make the writer's thread.
bool gWriterUsed = false;

std::shared_ptr<AsyncCoallescedWriter> Writer()
{
    gWriterUsed = true;
    return AsyncCoallescedWriter::asyncCoallescedWriter(kWriterCode);
}

double MediaSeconds()
{
    return double(Platform::Clock::Get().MediaTime()) / 1e6;
}

bool IsEngineProcess()
{
    return Platform::GetProcessRole() == Platform::ProcessRole::Engine;
}

void PostLoadClipDataNotification(const QString& origin)
{
    XNotificationCenter::PostNotification(kQVLoadClipDataNotification,
                                          QVariantMap{{QStringLiteral("Engine"), IsEngineProcess()},
                                                      {QStringLiteral("From"), origin}},
                                          true);
    Limit().nextAllowedTime = MediaSeconds() + kPostInterval;
}

void FlushQueuedPosts()
{
    PostLimit& limit = Limit();
    limit.flushID = 0;
    const QStringList froms = std::exchange(limit.queuedFroms, {});
    for (const QString& from : froms)
        PostLoadClipDataNotification(from);
}

enum class ReadOutcome
{
    Missing,
    Read,
    Refused,
};

ReadOutcome ReadChunkedFile(const QString& path, QByteArray* bytes)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return ReadOutcome::Missing;
    if (info.size() > CSClipboardDomain::kMaximumFileSize)
    {
        QVLog("always", "CSClipboardDomain: %@ is larger than 1 GiB and is not read", path);
        return ReadOutcome::Refused;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ReadOutcome::Missing;
    // Bounded again here: the file may have grown since it was measured. Asking for the size it
    // has (and one byte more, to see growth) spares setting up a buffer of the whole bound.
    *bytes = file.read(std::min<qint64>(file.size(), CSClipboardDomain::kMaximumFileSize) + 1);
    while (bytes->size() <= CSClipboardDomain::kMaximumFileSize && !file.atEnd())
    {
        const QByteArray more = file.read(CSClipboardDomain::kMaximumFileSize + 1 - bytes->size());
        if (more.isEmpty())
            break;
        bytes->append(more);
    }
    if (bytes->size() > CSClipboardDomain::kMaximumFileSize)
    {
        QVLog("always", "CSClipboardDomain: %@ is larger than 1 GiB and is not read", path);
        bytes->clear();
        return ReadOutcome::Refused;
    }
    return ReadOutcome::Read;
}

void ReceiveLoadClipData(const std::optional<QVariantMap>& userInfo)
{
    const std::optional<bool> fromEngine =
        userInfo ? PlistBool(userInfo->value(QStringLiteral("Engine"))) : std::optional<bool>();
    if (!fromEngine)
        QVAssertFailed("false");
    else if (*fromEngine != IsEngineProcess())
    {
        CSClipboardDomain::LoadClipData();
        QVLog("CSClipboardDomain", "Reloaded %ld named clipboards after a save from %@",
              CSClipboardDomain::ClipListSize(), userInfo->value(QStringLiteral("From")));
    }
    XNotificationCenter::PostApplicationInternalNotification(kQVClipDataChangedNotification, QVariant(), userInfo);
}
} // namespace

QString CSClipboardDomain::FilePath()
{
    return QVPreferences::FilePath(QStringLiteral("Quavrel Clipboards.qvchunked"));
}

QString CSClipboardDomain::LegacyFilePath()
{
    return QVPreferences::FilePath(kLegacyFileName);
}

void CSClipboardDomain::Start()
{
    QVAssertMainThread();
    LoadClipData();
    LoadClipDataObserver() =
        BlockNotificationObserver::blockNotificationObserver(kQVLoadClipDataNotification, &ReceiveLoadClipData);
}

void CSClipboardDomain::Stop()
{
    LoadClipDataObserver().reset();
    if (gWriterUsed)
        if (const auto writer = Writer())
            writer->syncRead([] {});
    PostLimit& limit = Limit();
    if (limit.flushID != 0)
        Platform::Clock::Get().Cancel(limit.flushID);
    limit.flushID = 0;
    limit.queuedFroms.clear();
    limit.nextAllowedTime = 0;
    ++limit.generation;
    Store().clear();
}

void CSClipboardDomain::LoadClipData()
{
    QVAssertMainThread();
    Store().clear();

    const QString path = FilePath();
    ReadOutcome outcome = ReadOutcome::Missing;
    QByteArray bytes;
    std::optional<QVariant> legacy;
    const auto read = [&]
    {
        outcome = ReadChunkedFile(path, &bytes);
        if (outcome == ReadOutcome::Missing)
        {
            // Looked for only without the file, beside it (finding the folder again costs a look
            // at the disk, and this may be the writer's thread).
            QVResult<QVariant> plist =
                PlistReadFile(path.left(path.lastIndexOf(QLatin1Char('/')) + 1) + kLegacyFileName);
            if (plist)
                legacy = *plist;
        }
    };
    // Behind every queued or running save, so a load always sees the newest list; with none, on
    // this thread: saves replace the file by renaming (QSaveFile, never a direct write), so a
    // save asked for during the read leaves it the old file whole.
    if (const auto writer = Writer())
        writer->syncReadOnCallerWhenIdle(read);
    else
        read();

    try
    {
        if (outcome != ReadOutcome::Missing)
        {
            ChunkedFileRead reader(&bytes);
            while (!reader.Error() && reader.GetTag() != kChunkedFileEndTag)
                InsertClipDataSet(CSClipboardDataSet::MakeShared(reader), QString());
        }
        else if (legacy)
        {
            if (legacy->typeId() != QMetaType::QVariantList)
                QVThrow(QStringLiteral("array->IsCorrectTypeID()"));
            for (const QVariant& element : legacy->toList())
                InsertClipDataSet(CSClipboardDataSet::MakeShared(element), QString());
        }
        else
            InsertClipDataSet(CSClipboardDataSet::MakeShared(qvr::localized(QStringLiteral("UnnamedClipboardName")),
                                                             QString()),
                              QStringLiteral("DefaultCreate"));
    }
    catch (const XException& e)
    {
        // A damaged legacy file keeps what was read before the bad element.
        e.Log(QStringLiteral("CSClipboardDomain::LoadClipData"));
    }
}

void CSClipboardDomain::SaveClipData(const QString& origin)
{
    QVAssertMainThread();
    // The contents are shared with the clipboards rather than copied into one buffer: copying
    // them was most of the time a user waits here, and the writer's queue writes them in turn.
    QList<QByteArray> bytes;
    {
        ChunkedFileWrite writer(&bytes);
        for (long index = 0; index < ClipListSize(); ++index)
            GetClipDataSet(index)->SaveToChunkedFile(writer);
        writer.Close();
    }
    const auto writer = Writer();
    if (!writer)
    {
        QVLog("always", "CSClipboardDomain: named clipboards were not saved (%@): the program is quitting", origin);
        return;
    }
    const QString path = FilePath();
    const uint64_t generation = Limit().generation;
    writer->asyncCoallescedWrite(
        [bytes, path, origin, generation]
        {
            const bool written = AtomicFileWriter::Write(path, bytes, 0600).ok();
            // Announced even after a failed write: the other program then reads what is on disk.
            Platform::RunOnMainThread(
                [origin, generation]
                {
                    if (generation == Limit().generation)
                        RateLimitedPostLoadClipDataNotification(origin);
                });
            return written;
        });
}

void CSClipboardDomain::RateLimitedPostLoadClipDataNotification(const QString& origin)
{
    QVAssertMainThread();
    PostLimit& limit = Limit();
    const double now = MediaSeconds();
    if (limit.queuedFroms.isEmpty())
    {
        if (now >= limit.nextAllowedTime)
        {
            PostLoadClipDataNotification(origin);
            return;
        }
        limit.queuedFroms.append(origin);
        limit.flushID = Platform::Clock::Get().After(limit.nextAllowedTime - now, &FlushQueuedPosts);
        return;
    }
    if (!limit.queuedFroms.contains(origin))
        limit.queuedFroms.append(origin);
}

long CSClipboardDomain::ClipListSize()
{
    return long(Store().size());
}

std::shared_ptr<CSClipboardDataSet> CSClipboardDomain::GetClipDataSet(long index)
{
    if (index < 0 || index >= ClipListSize())
    {
        QVAssertFailed("inIndex < (CFIndex)mClipArray.size()");
        return {};
    }
    return Store()[size_t(index)];
}

long CSClipboardDomain::GetClipDataSetIndex(const std::shared_ptr<CSClipboardDataSet>& clip)
{
    if (!clip)
        return -1;
    const auto& store = Store();
    for (size_t index = 0; index < store.size(); ++index)
        if (*store[index] == *clip)
            return long(index);
    return -1;
}

void CSClipboardDomain::DeleteClipDataSetAt(long index)
{
    auto& store = Store();
    if (index < 0 || index >= long(store.size()))
    {
        QVAssertFailed("inIndex < (CFIndex)mClipArray.size()");
        return;
    }
    store.erase(store.begin() + index);
}

std::shared_ptr<CSClipboardDataSet> CSClipboardDomain::GetClipboardDataSetByTriggerValue(const QString& value)
{
    if (value.isEmpty())
        return {};
    for (const auto& clip : Store())
        if (clip->GetClipboardTriggerValue() == value)
            return clip;
    return {};
}

std::shared_ptr<CSClipboardDataSet> CSClipboardDomain::GetClipDataSetByUID(const QString& uid)
{
    if (uid.isEmpty())
        return {};
    for (const auto& clip : Store())
        if (clip->GetUID() == uid)
            return clip;
    return {};
}

std::shared_ptr<CSClipboardDataSet> CSClipboardDomain::GetClipDataSetByDisplayName(const QString& name)
{
    for (const auto& clip : Store())
        if (clip->GetDisplayName() == name)
            return clip;
    return {};
}

std::shared_ptr<CSClipboardDataSet> CSClipboardDomain::GetClipDataSetByUIDorName(const QString& uidOrName)
{
    if (auto clip = GetClipDataSetByUID(uidOrName))
        return clip;
    return GetClipDataSetByDisplayName(uidOrName);
}

std::optional<QString> CSClipboardDomain::StrictGetClipboardNameByUID(const QString& uid)
{
    if (const auto clip = GetClipDataSetByUID(uid))
        return clip->GetDisplayName();
    return std::nullopt;
}

std::shared_ptr<CSClipboardDataSet> CSClipboardDomain::GetAlphabeticallyFirstClipDataSet()
{
    std::shared_ptr<CSClipboardDataSet> first;
    for (const auto& clip : Store())
        if (!first || QVLocalizedCaseInsensitiveCompare(clip->GetDisplayName(), first->GetDisplayName()) < 0)
            first = clip;
    return first;
}

void CSClipboardDomain::InsertClipDataSet(const std::shared_ptr<CSClipboardDataSet>& clip, const QString& origin)
{
    QVAssert(clip);
    if (!clip)
        return;
    Store().push_back(clip);
    if (!origin.isEmpty())
        SaveClipData(origin);
}
