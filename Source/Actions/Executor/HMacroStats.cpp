#include "Actions/Executor/HMacroStats.h"

#include <atomic>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include <QHash>
#include <QSet>

#include "Defines/QVPreferences.h"
#include "MFramework/HTimeSaved.h"
#include "Macros/MUIDEverSeen.h"
#include "Platform/Clock.h"
#include "Platform/Platform.h"
#include "Platform/Workspace.h"
#include "Platform/XDispatchQueue.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"

const QString kAllStatsUID = QStringLiteral("All");

namespace
{
const QString kExecutedCount = QStringLiteral("ExecutedCount");
const QString kLastExecuted = QStringLiteral("LastExecuted");
const QString kTimeSaved = QStringLiteral("TimeSaved");
constexpr double kSavePeriod = 10;
constexpr int kCleanCountWrap = 1024000;
constexpr int kPurgeEvery = 64;

// Touched only on the queue.
struct Stats
{
    bool running = false;
    QVariantMap statistics;
    std::optional<QSet<QString>> dirty;
    // Keys changed since the last write: posting empties `dirty`, not this.
    bool unsaved = false;
    // A save is due: its firing is scheduled on the queue.
    bool timer = false;
    // The timer's period after its last save: a change before then is saved at its end, as the
    // next firing of a repeating timer would; after it, the change starts a new timer. Nothing
    // fires while nothing changes, so an idle engine is not woken every period.
    double quietUntil = -1;
    bool timerByExecution = false;
    uint64_t timerGeneration = 0;
    int cleanCount = 0;
};

Stats& S()
{
    static Stats stats;
    return stats;
}

// What the main thread reads (sorting and searching macros by last use, for each macro): a copy
// of the numbers kept beside the statistics, changed entry by entry on the queue, so a read is a
// shared lock and a look-up rather than a trip to the queue and back.
std::shared_mutex gSnapshotMutex;
QHash<QString, HTimeSaved::Entry> gSnapshot;

HTimeSaved::Entry SnapshotOf(const QVariantMap& entry);

void PublishEntry(const QString& key)
{
    const std::optional<QVariantMap> entry = PlistDictionary(S().statistics.value(key));
    std::unique_lock lock(gSnapshotMutex);
    if (entry)
        gSnapshot.insert(key, SnapshotOf(*entry));
    else
        gSnapshot.remove(key);
}

void PublishAll()
{
    QHash<QString, HTimeSaved::Entry> snapshot;
    if (S().running)
        for (auto entry = S().statistics.cbegin(); entry != S().statistics.cend(); ++entry)
            if (const std::optional<QVariantMap> map = PlistDictionary(entry.value()))
                snapshot.insert(entry.key(), SnapshotOf(*map));
    std::unique_lock lock(gSnapshotMutex);
    gSnapshot.swap(snapshot);
}

// Created by the first Start and never destroyed, as every process-wide queue.
std::atomic<XDispatchQueue*> gQueue{nullptr};
const char gObserver = 0;

QString StatsPath()
{
    return QVPreferences::FilePath(QStringLiteral("Quavrel Macro Stats.plist"));
}

double Now()
{
    return Platform::Clock::Get().AbsoluteTime();
}

QVariantMap Entry(qint64 count, double last, double saved)
{
    return {{kExecutedCount, count}, {kLastExecuted, last}, {kTimeSaved, saved}};
}

double RealIn(const QVariantMap& entry, const QString& key)
{
    return PlistReal(entry.value(key)).value_or(0);
}

qint64 CountIn(const QVariantMap& entry)
{
    if (const std::optional<qint64> count = PlistInteger(entry.value(kExecutedCount)))
        return *count;
    return qint64(PlistReal(entry.value(kExecutedCount)).value_or(0));
}

HTimeSaved::Entry SnapshotOf(const QVariantMap& entry)
{
    return {CountIn(entry), RealIn(entry, kLastExecuted), RealIn(entry, kTimeSaved)};
}

void Post(bool all)
{
    Stats& s = S();
    QVariantMap info;
    if (all)
        info = s.statistics;
    else
    {
        if (s.dirty)
            for (const QString& key : *s.dirty)
                if (s.statistics.contains(key))
                    info.insert(key, s.statistics.value(key));
        if (!s.statistics.contains(kAllStatsUID))
            QVAssertFailed("gMacroStats[kAllStatsUID]");
        else
            info.insert(kAllStatsUID, s.statistics.value(kAllStatsUID));
    }
    s.dirty.reset();
    Platform::RunOnMainThread(
        [info]
        {
            QVLog("MacroStats", "Time Saved Send Notification");
            XNotificationCenter::PostNotification(QStringLiteral("QV_MacroStatsUpdated"), info);
        });
}

void Write()
{
    // A failed write is tried again by the next save.
    if (const QVResult<void> written = PlistWriteFile(S().statistics, StatsPath(), PlistFormat::Binary, 0600);
        !written.ok())
        QVLog("MacroStats", "Macro Stats write failed %@", written.error());
    S().unsaved = false;
}

// `quitting`: the last save, which tells the editor the total whatever changed.
void Save(bool purge, bool quitting = false)
{
    Stats& s = S();
    QVLog("MacroStats", "Macro Stats Save");
    // A timed save that only writes counts posted already has nothing new to tell.
    if (quitting || (s.dirty && !s.dirty->isEmpty()))
        Post(false);
    if (purge)
    {
        const QSet<QString> seen = MUIDEverSeen::AllSeen();
        for (auto entry = s.statistics.begin(); entry != s.statistics.end();)
        {
            if (entry.key() != kAllStatsUID && !seen.contains(entry.key()))
                entry = s.statistics.erase(entry);
            else
                ++entry;
        }
        PublishAll();
    }
    Write();
}

void ScheduleTimer(uint64_t generation, double seconds);

double EventNow()
{
    return Platform::Clock::Get().EventTime();
}

// The end of a timer that found nothing to save (said when the next change comes, so that
// the quiet timer needs no firing of its own).
void KillTimer()
{
    QVLog("MacroStats", "Macro Stats Kill Timer");
    S().quietUntil = -1;
}

void TimerFired(uint64_t generation)
{
    Stats& s = S();
    if (!s.timer || s.timerGeneration != generation)
        return;
    QVLog("MacroStats", "Macro Stats In Timer %@", s.dirty ? QStringList(s.dirty->values()) : QStringList());
    s.timer = false;
    if ((s.dirty && !s.dirty->isEmpty()) || s.unsaved)
    {
        if (s.timerByExecution)
            s.cleanCount = s.cleanCount >= kCleanCountWrap ? 0 : s.cleanCount + 1;
        Save(s.timerByExecution && s.cleanCount % kPurgeEvery == 0);
        s.quietUntil = EventNow() + kSavePeriod;
        return;
    }
    KillTimer();
}

void ScheduleTimer(uint64_t generation, double seconds)
{
    gQueue.load()->After(seconds, [generation] { TimerFired(generation); });
}

// A change with no save due: saved at the end of the last save's period while it lasts, else
// by a new timer at once.
void ArmTimer(bool execution)
{
    Stats& s = S();
    if (s.timer)
        return;
    s.timer = true;
    const double wait = s.quietUntil - EventNow();
    if (wait > 0)
    {
        ScheduleTimer(++s.timerGeneration, wait);
        return;
    }
    if (s.quietUntil >= 0)
        KillTimer();
    QVLog("MacroStats", "Macro Stats Add Create Timer");
    s.timerByExecution = execution;
    ScheduleTimer(++s.timerGeneration, 0);
}

void UpdateEntry(const QString& key, bool execution, double seconds, double now)
{
    Stats& s = S();
    QVariantMap entry;
    if (const std::optional<QVariantMap> existing = PlistDictionary(s.statistics.value(key)))
        entry = *existing;
    else
    {
        if (!execution)
            QVAssertFailed("execute or d");
        entry = Entry(execution ? 0 : 1, now, 0);
    }
    qint64 count = CountIn(entry);
    double last = RealIn(entry, kLastExecuted);
    if (execution)
    {
        last = now;
        ++count;
    }
    s.statistics.insert(key, Entry(count, last, RealIn(entry, kTimeSaved) + seconds));
    PublishEntry(key);
    if (!s.dirty)
        s.dirty.emplace();
    s.dirty->insert(key);
    s.unsaved = true;
}

void Count(const QString& key, bool execution, double seconds)
{
    Stats& s = S();
    if (!s.running)
        return;
    const double now = Now();
    if (!key.isEmpty())
        UpdateEntry(key, execution, seconds, now);
    UpdateEntry(kAllStatsUID, execution, seconds, now);
    if (execution)
        Post(false);
    ArmTimer(execution);
}

// Increments wait here for the queue, which takes them all in one job: a caller (the executor,
// once per macro run) then pays for a short lock and an append, not for a job of its own.
struct Increment
{
    QString key;
    bool execution;
    double seconds;
};
std::mutex gPendingMutex;
std::vector<Increment> gPending;

void CountPending()
{
    // Two buffers trade places, so neither side allocates once they have grown.
    static std::vector<Increment> taken;
    taken.clear();
    {
        std::lock_guard lock(gPendingMutex);
        taken.swap(gPending);
    }
    for (const Increment& increment : taken)
        Count(increment.key, increment.execution, increment.seconds);
    taken.clear();
}

void Enqueue(Increment increment)
{
    XDispatchQueue* queue = gQueue.load(std::memory_order_acquire);
    if (!queue)
        return;
    bool first = false;
    {
        std::lock_guard lock(gPendingMutex);
        first = gPending.empty();
        gPending.push_back(std::move(increment));
    }
    if (first)
        queue->Async(&CountPending);
}

void ReadFile()
{
    Stats& s = S();
    QVariantMap statistics;
    const QVResult<QVariant> read = PlistReadFile(StatsPath());
    const std::optional<QVariantMap> stored = read.ok() ? PlistDictionary(read.value()) : std::nullopt;
    if (stored)
        statistics = *stored;
    else
    {
        const QString older = QVPreferences::FilePath(QStringLiteral("Quavrel Last Executed.plist"));
        const QString journal = QVPreferences::FilePath(QStringLiteral("Quavrel Last Executed.journal"));
        const QVResult<QVariant> old = PlistReadFile(older);
        if (old.ok())
            if (const std::optional<QVariantMap> times = PlistDictionary(old.value()))
                for (auto time = times->cbegin(); time != times->cend(); ++time)
                    statistics.insert(time.key(), Entry(0, PlistReal(time.value()).value_or(0), 0));
        QVLog("MacroStats", "Set Initial Macro Stats to 0");
        statistics.insert(kAllStatsUID, Entry(0, Now(), 0));
        s.statistics = statistics;
        Write();
        (void)Platform::MoveToTrash(older);
        (void)Platform::MoveToTrash(journal);
    }
    if (!statistics.contains(kAllStatsUID))
    {
        QVAssertFailed("false");
        statistics.insert(kAllStatsUID, Entry(0, Now(), 0));
    }
    QVLog("MacroStats", "Macro Stats Read File %@", StatsPath());
    s.statistics = statistics;
    PublishAll();
    Post(true);
}
} // namespace

void HMacroStats::Start()
{
    QVAssertMainThread();
    QVLog("MacroStats", "Macro Stats Start");
    if (!gQueue.load())
        gQueue.store(new XDispatchQueue(QStringLiteral("MacroStats")));
    gQueue.load()->Async(
        []
        {
            Stats& s = S();
            // A timer of an earlier run must not take the new one for its own.
            const uint64_t generation = s.timerGeneration + 1;
            s = Stats{};
            s.running = true;
            s.timerGeneration = generation;
            ReadFile();
        });
    XNotificationCenter::AddCocoaObserver(
        &gObserver,
        [](const XNotification&)
        {
            if (XDispatchQueue* queue = gQueue.load())
                queue->Async(
                    []
                    {
                        if (S().running)
                            Post(true);
                    });
        },
        QStringLiteral("QV_SendAllMacroStats"));
}

void HMacroStats::Stop()
{
    QVAssertMainThread();
    XNotificationCenter::RemoveCocoaObserver(&gObserver, QStringLiteral("QV_SendAllMacroStats"));
    QVLog("MacroStats", "Macro Stats Stop");
    XDispatchQueue* queue = gQueue.load();
    if (!queue)
        return;
    queue->Sync(
        []
        {
            Stats& s = S();
            if (!s.running)
                return;
            Save(true, true);
            s.running = false;
            s.timer = false;
            PublishAll();
        });
}

void HMacroStats::Executed(const QString& macroUID)
{
    if (macroUID.isEmpty())
        QVAssertFailed("uid and !IsEmpty( uid )");
    Enqueue(Increment{macroUID, true, 0});
}

void HMacroStats::Add(const QString& macroUID, double seconds)
{
    Enqueue(Increment{macroUID, false, seconds});
}

std::optional<QVariantMap> HMacroStats::GetMacroStats(const QString& macroUID)
{
    XDispatchQueue* queue = gQueue.load(std::memory_order_acquire);
    if (!queue)
        return std::nullopt;
    std::optional<QVariantMap> entry;
    queue->Sync(
        [&]
        {
            if (S().running)
                entry = PlistDictionary(S().statistics.value(macroUID));
        });
    return entry;
}

void HMacroStats::FinishForTesting()
{
    if (XDispatchQueue* queue = gQueue.load())
        queue->Finish();
}

size_t HMacroStats::PendingForTesting()
{
    XDispatchQueue* queue = gQueue.load();
    return queue ? queue->PendingCount() : 0;
}

std::optional<HTimeSaved::Entry> HMacroStats::GetPublishedStats(const QString& macroUID)
{
    std::shared_lock lock(gSnapshotMutex);
    const auto entry = gSnapshot.constFind(macroUID);
    if (entry == gSnapshot.constEnd())
        return std::nullopt;
    return *entry;
}
