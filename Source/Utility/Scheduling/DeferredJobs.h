// Named background jobs on one serial queue, each run once its delay has passed; a newer job
// under the same key replaces the pending one. Whatever is still pending at quit runs then.
#pragma once

#include <functional>

#include <QString>

class DeferredJobs
{
public:
    // Creates the list and the queue "com.tollmere.quavrel.DeferredJobs" (once).
    static void Start();
    // Any thread: (re)schedules the job of `key` `delay` seconds from now, on the jobs queue.
    static void Add(const QString& key, double delay, std::function<void()> block);
    // At quit: runs every pending job now, in list order, on the jobs queue, and waits for them.
    static void Finish();
    // Jobs pending (tests; waits for the queue).
    static size_t PendingCount();
};
