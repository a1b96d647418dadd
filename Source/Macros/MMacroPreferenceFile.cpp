#include "Macros/MMacroPreferenceFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <optional>

#include <QFile>
#include <QSaveFile>
#include <QTimer>

#include "Defines/QVMacroEnableOverrides.h"
#include "Defines/QVPreferences.h"
#include "MFramework/RemoteTriggerMonitor.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroFilesSeen.h"
#include "Macros/MMacroGroupStream.h"
#include "Macros/MMacroSearchRecords.h"
#include "Macros/MMacroSharing.h"
#include "Macros/MacroGroupDisplays.h"
#include "Macros/MacroMarks.h"
#include "Platform/Clock.h"
#include "Platform/Platform.h"
#include "Platform/QVFormat.h"
#include "Platform/XDispatchQueue.h"
#include "Recording/QMRecorderDomain.h"
#include "XCAF/XBinaryPropertyList.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"

namespace
{

// The freed pages, the previous domain's among them, go back to the system a second after the
// last reload, since the allocator would keep them: returning them walks the whole heap under
// its lock, which a reload running beside it would wait on, and a burst of reloads needs it once.
void ReturnFreedMemorySoon()
{
    static QTimer* const timer = []
    {
        auto* made = new QTimer;
        made->setSingleShot(true);
        made->setInterval(1000);
        QObject::connect(made, &QTimer::timeout,
                         [] { XDispatchQueue::Global().Async([] { Platform::ReturnFreedMemory(); }); });
        return made;
    }();
    timer->start();
}

// Frees each loaded file's parsed tree away from the main thread. Freeing a tree beside a parse
// in the same allocator arena (reloads in quick succession) costs both threads far more than
// freeing it alone, since every allocation then fights over that arena's lock: a reload parses
// where the trees still being freed are not (see ParseAwayFromReleases).
XDispatchQueue& ReleaseQueue()
{
    static auto* queue = new XDispatchQueue(QStringLiteral("MacroFileRelease"));
    return *queue;
}

// Where a tree was parsed: the allocator gives each thread an arena of its own, so a tree's
// blocks belong to the arena of the thread that parsed it.
enum class Parser
{
    MainThread,
    ParseQueue,
    // A second parse queue, for reading a file while the model it replaces is torn down (see
    // StreamingParser).
    OtherParseQueue,
};
constexpr int kParsers = 3;

// Trees handed to the release queue and not yet freed, by where they were parsed.
std::atomic<int> gTreesBeingFreed[kParsers];
// Where the loaded model's file was parsed: the model keeps texts of that tree, so its teardown
// frees blocks of that arena.
Parser gModelParser = Parser::MainThread;

// Each made when first used: the other one only from the second reload on.
XDispatchQueue& ParseQueue(Parser parser = Parser::ParseQueue)
{
    if (parser == Parser::OtherParseQueue)
    {
        static auto* other = new XDispatchQueue(QStringLiteral("MacroFileParseOther"));
        return *other;
    }
    static auto* queue = new XDispatchQueue(QStringLiteral("MacroFileParse"));
    return *queue;
}

// The parse queue that can read a file while this thread builds the model from it: one whose
// arena is neither freeing a tree nor holding the texts of the model being replaced, which this
// thread frees meanwhile (each of those frees would wait for the parse's allocations in that
// arena); none when both are busy.
std::optional<Parser> StreamingParser()
{
    for (const Parser parser : {Parser::ParseQueue, Parser::OtherParseQueue})
        if (parser != gModelParser && gTreesBeingFreed[int(parser)].load() == 0)
            return parser;
    return std::nullopt;
}

// Reloads that come a moment after the one before find nothing being freed and parse on the
// main thread, as ever. A reload that comes while the previous tree is still being freed parses
// on the other side, whose arena that tree does not use, instead of waiting 50-90 ms for it to
// be gone (the parse takes longer than that, so the model is built after it in any case).
QVResult<QVariant> ParseAwayFromReleases(const QByteArray& bytes, Parser& parser)
{
    XDispatchQueue* parseQueue = &ParseQueue();
    if (gTreesBeingFreed[int(Parser::MainThread)].load() == 0)
        parser = Parser::MainThread;
    else if (gTreesBeingFreed[int(Parser::ParseQueue)].load() == 0)
        parser = Parser::ParseQueue;
    else
    {
        // Trees of both sides still going (a burst of reloads): wait for them, as before.
        ReleaseQueue().Finish();
        parser = Parser::MainThread;
    }
    if (parser == Parser::MainThread)
        return PlistFromData(bytes);
    std::optional<QVResult<QVariant>> parsed;
    parseQueue->Sync([&] { parsed.emplace(PlistFromData(bytes)); });
    return std::move(*parsed);
}

// Hands a loaded file's parsed tree to the release queue once the reload is over. Freeing it
// beside the rest of the reload (triggers registered, groups activated) made both threads fight
// over the allocator's lock for as long as that rest took.
class ReleaseWhenDone
{
public:
    ReleaseWhenDone() = default;
    ReleaseWhenDone(const ReleaseWhenDone&) = delete;
    ReleaseWhenDone& operator=(const ReleaseWhenDone&) = delete;
    ~ReleaseWhenDone()
    {
        if (!tree.isValid())
            return;
        std::atomic<int>& count = gTreesBeingFreed[int(parser)];
        ++count;
        ReleaseQueue().Async(
            [dropped = std::move(tree), &count]() mutable
            {
                dropped = QVariant();
                --count;
            });
        ReturnFreedMemorySoon();
    }

    QVariant tree;
    Parser parser = Parser::MainThread;
};

bool gReloading = false;
// A reload asked for while one runs: the latest request, carried out when the running one ends.
std::optional<std::optional<QByteArray>> gPendingReload;

// Where a reload's time goes, in microseconds of the main thread (the parse's own on the queue
// that reads the file), logged under "ReloadTiming" when the Debug list names it.
struct ReloadTimes
{
    uint64_t read = 0;
    uint64_t parse = 0;
    uint64_t waitingForParse = 0;
    uint64_t previousModelFreed = 0;
    uint64_t model = 0;
    uint64_t triggers = 0;
    // Of the triggers' time: the internal macros added.
    uint64_t internalMacros = 0;
    // After the last group: the end of the parse and the root's keys.
    uint64_t lastGroupToEnd = 0;
    uint64_t total = 0;
};

uint64_t Microseconds()
{
    return Platform::Clock::Get().MediaTime();
}

class LogReloadTimes
{
public:
    explicit LogReloadTimes(ReloadTimes& times) : mTimes(times) {}
    LogReloadTimes(const LogReloadTimes&) = delete;
    LogReloadTimes& operator=(const LogReloadTimes&) = delete;
    ~LogReloadTimes()
    {
        mTimes.total = Microseconds() - start;
        QVLog("ReloadTiming",
              "Reload times (us): read %llu parse %llu waiting for the parse %llu previous model freed %llu "
              "model %llu after the last group %llu triggers %llu internal macros %llu total %llu",
              (unsigned long long)mTimes.read, (unsigned long long)mTimes.parse,
              (unsigned long long)mTimes.waitingForParse, (unsigned long long)mTimes.previousModelFreed,
              (unsigned long long)mTimes.model, (unsigned long long)mTimes.lastGroupToEnd,
              (unsigned long long)mTimes.triggers, (unsigned long long)mTimes.internalMacros,
              (unsigned long long)mTimes.total);
    }

    const uint64_t start = Microseconds();

private:
    ReloadTimes& mTimes;
};

// The engine reads what the editor would read; a larger file is refused by both.
constexpr qint64 kLargestMacroFile = qint64(1) << 30;

std::optional<QByteArray> ReadWholeFile(const QString& path, QString* error = nullptr)
{
    QVResult<QByteArray> read = MMacroPreferenceFile::ReadMacroFileBytes(path, kLargestMacroFile);
    if (!read)
    {
        if (error)
            *error = read.error();
        return std::nullopt;
    }
    return std::move(*read);
}

void LogNoMacrosActive(const QString& path, const QString& reason)
{
    QVLog("always", "The macro file %@ could not be read (%@): no macros are active", path, reason);
}

// Ends the deferrals and clears the re-entrancy flag however the load ends.
class ReloadScope
{
public:
    ReloadScope()
    {
        gReloading = true;
        QMRecorderDomain::StopAllRecorders();
        MacroGroupDisplays::Get().DeferKills();
        RemoteTriggerMonitor::DeferChanges();
    }
    ~ReloadScope()
    {
        RemoteTriggerMonitor::ProcessChanges();
        MacroGroupDisplays::Get().CompleteKills();
        MacroMarks::RemoveUnused();
        gReloading = false;
    }
    ReloadScope(const ReloadScope&) = delete;
    ReloadScope& operator=(const ReloadScope&) = delete;
};

void FinishReload(MMacroDomain& domain, ReloadTimes& times)
{
    const uint64_t start = Microseconds();
    try
    {
        MMacroDomain::AddInternalMacros();
    }
    catch (const XException& exception)
    {
        // The file's own macros still get their triggers.
        QVLog("always", "Internal macros could not be added: %@ (%@)", exception.Message(), exception.Location());
    }
    times.internalMacros = Microseconds() - start;
    domain.AdjustMacrosForFrontApp();
    times.triggers = Microseconds() - start;
}

// Reads the file whole, then builds the model from it.
void LoadWhole(MMacroDomain& domain, const QByteArray& bytes, const QString& source, ReleaseWhenDone& parsed,
               ReloadTimes& times)
{
    const uint64_t start = Microseconds();
    QVResult<QVariant> root = ParseAwayFromReleases(bytes, parsed.parser);
    const uint64_t parsedAt = Microseconds();
    times.parse = parsedAt - start;
    if (!root)
    {
        QVAssertMessage(false, "properties");
        LogNoMacrosActive(source, root.error());
        domain.Empty();
        return;
    }
    // The model keeps what it needs (shared, with atomic counts); the rest of a large tree is
    // freed away from the main thread.
    parsed.tree = std::move(*root);
    domain.LoadFromPropertyList(parsed.tree, QVMacroEnableOverrides::Get());
    gModelParser = parsed.parser;
    times.model = Microseconds() - parsedAt;
}

// Reads a binary macro file on the parse queue while this thread builds each group as it comes.
// The outcome is the whole read's: a file that fails to read leaves no macros, as ever (the
// groups built from its first part are dropped); one whose root holds no group array is loaded
// whole once read, and so refused with the previous macros kept. Throws as
// MMacroDomain::LoadFromPropertyList does.
void LoadWhileReading(MMacroDomain& domain, const QByteArray& bytes, const QString& source, Parser parser,
                      ReleaseWhenDone& parsed, ReloadTimes& times)
{
    MMacroGroupStream stream;
    parsed.parser = parser;
    const uint64_t start = Microseconds();
    // Written by the parse job before it ends the stream, read after the stream's end.
    uint64_t parseEnd = 0;
    ParseQueue(parser).Async(
        [&stream, &bytes, &parseEnd]
        {
            QVResult<QVariant> root = XBinaryPropertyList::Read(bytes, MMacroDomain::MacroGroupsKey(), stream);
            parseEnd = Microseconds();
            stream.End(std::move(root));
        });
    const bool begun = stream.WaitForBegin();
    times.waitingForParse = Microseconds() - start;
    // Each element goes with the rest of the tree to the release queue, not freed here.
    QVariantList elements;
    if (begun)
    {
        const std::optional<QVariantMap> overrides = QVMacroEnableOverrides::Get();
        const QVariantMap noOverrides;
        const uint64_t freeing = Microseconds();
        // The previous model is freed after the reply, in idle slices.
        domain.BeginGroupsLoad(true);
        times.previousModelFreed = Microseconds() - freeing;
        for (;;)
        {
            const uint64_t waiting = Microseconds();
            std::optional<QVariant> element = stream.Next();
            const uint64_t building = Microseconds();
            times.waitingForParse += building - waiting;
            if (!element)
                break;
            domain.AddGroupElement(*element, overrides ? *overrides : noOverrides);
            elements.append(std::move(*element));
            times.model += Microseconds() - building;
        }
    }
    const uint64_t lastGroup = Microseconds();
    QVResult<QVariant> root = stream.TakeResult();
    times.parse = parseEnd - start;
    parsed.tree = QVariantList{QVariant(std::move(elements)), root ? *root : QVariant()};
    if (!root)
    {
        QVAssertMessage(false, "properties");
        LogNoMacrosActive(source, root.error());
        domain.Empty();
    }
    else
    {
        if (begun)
            domain.LoadRootKeys(*static_cast<const QVariantMap*>(root->constData()));
        else
            domain.LoadFromPropertyList(*root, QVMacroEnableOverrides::Get());
        gModelParser = parser;
    }
    times.lastGroupToEnd = Microseconds() - lastGroup;
}

void ReloadOnce(const std::optional<QByteArray>& given)
{
    MMacroDomain* domain = MMacroDomain::Get();
    QVAssertMessage(domain, "gMacroDomain");
    if (!domain)
        return;

    ReloadTimes times;
    // Declared before the rest, so that its time covers their ends too.
    LogReloadTimes logTimes(times);
    // Declared first, so that it hands the tree over after everything else of the reload.
    ReleaseWhenDone parsed;
    ReloadScope scope;
    try
    {
        std::optional<QByteArray> bytes = given;
        QString source = given ? QStringLiteral("(given data)") : MMacroPreferenceFile::MacroFilePath();
        QString error;
        if (!bytes && MMacroSharing::IsSharingOn())
        {
            bytes = ReadWholeFile(MMacroPreferenceFile::SharedIncomingFilePath());
            if (bytes)
                source = MMacroPreferenceFile::SharedIncomingFilePath();
        }
        if (!bytes)
            bytes = ReadWholeFile(MMacroPreferenceFile::MacroFilePath(), &error);
        times.read = Microseconds() - logTimes.start;

        if (!bytes)
        {
            QVAssertMessage(false, "filedata");
            QVAssertMessage(false, "properties");
            LogNoMacrosActive(source, error);
            domain->Empty();
        }
        else
        {
            MMacroFilesSeen::AddSeen(*bytes);
            // XML files are read whole.
            const std::optional<Parser> streaming = StreamingParser();
            if (XBinaryPropertyList::LooksBinary(*bytes) && streaming)
                LoadWhileReading(*domain, *bytes, source, *streaming, parsed, times);
            else
                LoadWhole(*domain, *bytes, source, parsed, times);
        }
    }
    catch (const XException& exception)
    {
        // The domain refused the file before changing anything: the macros loaded before stay
        // in force, registered as they were, and a later reload can still succeed.
        QVLog("always", "The macro file could not be loaded, the previous macros stay in force: %@ (%@)",
              exception.Message(), exception.Location());
        return;
    }
    FinishReload(*domain, times);
    // After the reply to whoever asked for the reload, and only while the loop is idle.
    MMacroSearchRecords::BuildWhenIdle();
}

XDispatchQueue& CopyQueue()
{
    static auto* queue = new XDispatchQueue(QStringLiteral("CopyRemoteMacroShareTowardsEditor"));
    return *queue;
}

} // namespace

QString MMacroPreferenceFile::MacroFilePath()
{
    return QVPreferences::FilePath(QStringLiteral("Quavrel Macros.plist"));
}

QString MMacroPreferenceFile::SharedIncomingFilePath()
{
    return QVPreferences::FilePath(QStringLiteral("Quavrel Macros From Shared.plist"));
}

bool MMacroPreferenceFile::IsReloading()
{
    return gReloading;
}

void MMacroPreferenceFile::LoadOrReloadAllMacros(const QByteArray* data)
{
    std::optional<QByteArray> request;
    if (data)
        request = *data;
    if (gReloading)
    {
        QVLog("always", "%@", QStringLiteral("LoadOrReloadAllMacros called re-enterantly! Maybe a syncing problem?"));
        // Dropping it could leave the engine on an older file than the last one announced.
        gPendingReload = std::move(request);
        return;
    }
    for (;;)
    {
        ReloadOnce(request);
        if (!gPendingReload)
            break;
        request = std::move(*gPendingReload);
        gPendingReload.reset();
    }
}

void MMacroPreferenceFile::InitialLaunchCopySharedFile()
{
    if (const std::optional<QString> path = MMacroSharing::SyncFilePath())
        CopyRemoteMacroShareTowardsEditor(*path);
}

void MMacroPreferenceFile::CopyRemoteMacroShareTowardsEditor(const QString& path)
{
    CopyQueue().Async([path] {
        const QVResult<QByteArray> data = MMacroSharing::ReadSyncFile(path);
        if (!data)
        {
            QVLog("MacroSharing", "Sync file not copied: %@", data.error());
            return;
        }
        if (MMacroFilesSeen::ContainsSeen(*data, true))
            return;

        bool written = false;
        QString description;
        {
            MMacroSharedIncomingFileLock lock;
            QSaveFile file(SharedIncomingFilePath());
            if (file.open(QIODevice::WriteOnly))
            {
                file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
                file.write(*data);
                written = file.commit();
            }
            description = file.errorString();
        }
        if (!written)
        {
            QVLog("always", "Preference write share to incoming failed with error: %@; %@", description,
                  QStringLiteral("Check that the application-support folder can be written."));
            return;
        }
        Platform::RunOnMainThread([data = *data] {
            LoadOrReloadAllMacros(&data);
            XNotificationCenter::PostNotification(QStringLiteral("QV_SharingIncomingChange"), std::nullopt, true);
        });
    });
}

void MMacroPreferenceFile::WaitForReleasedFilesForTesting()
{
    ReleaseQueue().Finish();
}

void MMacroPreferenceFile::RunWhereFilesAreReleasedForTesting(std::function<void()> job)
{
    ReleaseQueue().Async(std::move(job));
}

void MMacroPreferenceFile::WaitForCopiesForTesting()
{
    CopyQueue().Sync([] {});
}

QVResult<QByteArray> MMacroPreferenceFile::ReadMacroFileBytes(const QString& path, qint64 largest,
                                                             bool refuseWritableByOthers, bool* missing)
{
    auto refuse = [](const QString& reason) { return QVFailure(reason); };

    const QByteArray native = path.toLocal8Bit();
    // Check the opened file, not the path, so nothing can be swapped in between.
    // Non-blocking: a FIFO or a device in the file's place must not hold the thread.
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
    {
        const int error = errno;
        if (missing)
            *missing = error == ENOENT;
        return refuse(QVFormat("cannot open %@: %s", path, strerror(error)));
    }

    struct stat info = {};
    if (::fstat(fd, &info) != 0)
    {
        const int error = errno;
        ::close(fd);
        return refuse(QVFormat("cannot examine %@: %s", path, strerror(error)));
    }
    if (!S_ISREG(info.st_mode))
    {
        ::close(fd);
        return refuse(QVFormat("%@ is not a regular file", path));
    }
    if (info.st_uid != ::geteuid())
    {
        ::close(fd);
        return refuse(QVFormat("%@ belongs to another user", path));
    }
    if (refuseWritableByOthers && (info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
    {
        ::close(fd);
        return refuse(QVFormat("%@ is writable by other users", path));
    }
    if (info.st_size > largest)
    {
        ::close(fd);
        return refuse(QVFormat("%@ is larger than any macro file", path));
    }
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(info.st_size));
    char buffer[65536];
    for (;;)
    {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
        {
            const int error = errno;
            ::close(fd);
            return refuse(QVFormat("cannot read %@: %s", path, strerror(error)));
        }
        if (got == 0)
            break;
        bytes.append(buffer, got);
        if (bytes.size() > largest)
        {
            ::close(fd);
            return refuse(QVFormat("%@ is larger than any macro file", path));
        }
    }
    ::close(fd);
    return bytes;
}
