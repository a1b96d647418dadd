// How often each macro ran, when it last ran and how much of the user's time its actions saved,
// with "All" for the grand total. Everything lives on one serial queue
// ("com.tollmere.quavrel.MacroStats"): counting only queues a job, so the executor never waits,
// and the editor hears of changes through QV_MacroStatsUpdated.
//
// Saving: a timer on the queue (at once, then every 10 s of the clock) writes
// "Quavrel Macro Stats.plist" while anything changed since the last write. It fires only when
// there is something to write: a change within 10 s of a save is written 10 s after it, a later
// one at once, and an idle engine is never woken for it. Executions arm it
// too, not only time-saved changes: their counts are posted at once, which empties the set of
// changes that the timer looks at, so without that they would reach the file only at quit and a
// crash would lose them. Every 64th save that an execution started also drops the entries of
// macros this run has never seen; so does the save at quit.
#pragma once

#include <optional>

#include <QString>
#include <QVariantMap>

#include "MFramework/HTimeSaved.h"

extern const QString kAllStatsUID; // "All"

class HMacroStats
{
public:
    // Main thread, at engine start: loads the file (converting the older one) on the queue and
    // starts answering QV_SendAllMacroStats.
    static void Start();
    // Main thread, at quit: saves with purge and waits for it.
    static void Stop();

    // One execution of the macro now (an empty UID counts only in the total). Any thread.
    static void Executed(const QString& macroUID);
    // Seconds of the user's time saved by the macro's actions. Any thread.
    static void Add(const QString& macroUID, double seconds);
    // The entry (ExecutedCount, LastExecuted, TimeSaved), read on the queue; nullopt when there
    // is none or the statistics are not started. Any thread but the queue's.
    static std::optional<QVariantMap> GetMacroStats(const QString& macroUID);

    // The entry's numbers as the queue last left them, without waiting for the queue: what the
    // main thread's readers (HTimeSaved) use, once per macro when sorting or searching. Any
    // thread; nullopt when there is none or the statistics are stopped.
    static std::optional<HTimeSaved::Entry> GetPublishedStats(const QString& macroUID);

    // Tests: waits until every job queued so far has run.
    static void FinishForTesting();
    // Tests: the jobs the statistics queue holds, timed ones included.
    static size_t PendingForTesting();
};
