// One connection to the by-name usage database and the serial queue that owns it. Every write
// is queued and returns at once, so the pickers never wait on the disk while the user types;
// every lookup waits for the writes queued before it, so it sees each of them. A lookup with no
// write queued runs on the caller's thread under the connection's lock rather than hopping to
// the queue and back: the picker asks on every key the user types.
// Other processes (the editor) write the same file; SQLite's file locking orders them.
//
// The file opens on the queue. One that cannot be opened is moved to the trash and a fresh one
// takes its place; when that fails too the object works without a database: writes do nothing
// and lookups answer nothing.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include <QString>
#include <QStringList>

#include "Platform/XDispatchQueue.h"

class XSQLiteDatabase;

class UsageSortOrderDatabase
{
public:
    // The weights, single precision as the stored file has always been written with.
    static constexpr float kAddToSubStrings = 1.0f;
    static constexpr float kAddToFullStrings = 3.0f;
    static constexpr float kDecaySubStrings = 0.97f;
    static constexpr float kDecayAll = 0.99f;
    static constexpr float kKillLevel = 0.02f;

    // `path` is the database file; `queueName` the queue's name under "com.tollmere.quavrel.".
    UsageSortOrderDatabase(const QString& path, const QString& queueName);
    // Finishes when not finished yet.
    ~UsageSortOrderDatabase();

    UsageSortOrderDatabase(const UsageSortOrderDatabase&) = delete;
    UsageSortOrderDatabase& operator=(const UsageSortOrderDatabase&) = delete;

    // The user typed `typed` and chose `result` in the picker `kind`: every beginning of the
    // typed text gains weight for the result, everything else of the kind fades, and what has
    // faded below the kill level goes. Queued; an empty typed text records nothing.
    void AddKind(const QString& kind, const QString& typed, const QString& result);
    // The results recorded for exactly `typed` in `kind`, heaviest first; empty without a
    // database. Waits for the queue.
    QStringList GetKind(const QString& kind, const QString& typed);
    // Waits for the queued writes, then closes the file. Later calls do nothing, and so do
    // writes and lookups afterwards.
    void Finish();

    // Whether the file is open (waits for the queue).
    bool IsOpen();
    const QString& Path() const { return mPath; }
    const QString& QueueLabel() const { return mQueue->Label(); }

    // Where the 2 % chance of compacting the file is drawn from: uniformly random 32-bit
    // numbers, getrandom by default. Empty restores the default. Tests only; set before use.
    static void SetRandomSource(std::function<uint32_t()> source);

private:
    void OpenOnQueue();
    void RunSchema();
    void Record(const QString& kind, const QString& typed, const QString& result);
    void Lookup(const QString& kind, const QString& typed, QStringList& results);

    QString mPath;
    std::unique_ptr<XDispatchQueue> mQueue;
    // Used under mConnection only: by the queue, or by a lookup while nothing is queued.
    std::mutex mConnection;
    std::unique_ptr<XSQLiteDatabase> mDatabase;
    // The opening and the writes queued and not yet run.
    std::atomic<int> mPending{0};
    // Main thread.
    bool mFinished = false;
};
