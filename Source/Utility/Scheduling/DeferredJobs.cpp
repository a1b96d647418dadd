#include "Utility/Scheduling/DeferredJobs.h"

#include <atomic>
#include <list>
#include <mutex>

#include "Platform/Clock.h"
#include "Platform/XDispatchQueue.h"
#include "XCAF/XErrorHandler.h"

namespace
{
struct DeferredJob
{
    QString key;
    double due = 0; // monotonic media time, seconds
    std::function<void()> block;
};

std::once_flag gStartOnce;
std::atomic<XDispatchQueue*> gQueue{nullptr};
std::list<DeferredJob> gJobs; // on the jobs queue only

double Now()
{
    return double(Platform::Clock::Get().MediaTime()) / 1e6;
}

// Runs, in list order, every job whose time has come. The pass is timed on the queue's clock in
// event seconds while due times are media microseconds: a millisecond of slack keeps rounding
// from leaving a job behind with no pass left to run it.
void RunDueJobs()
{
    const double now = Now() + 1e-3;
    std::list<DeferredJob> due;
    for (auto it = gJobs.begin(); it != gJobs.end();)
    {
        auto next = std::next(it);
        if (it->due <= now)
            due.splice(due.end(), gJobs, it);
        it = next;
    }
    for (DeferredJob& job : due)
        job.block();
}
} // namespace

void DeferredJobs::Start()
{
    std::call_once(gStartOnce, [] { gQueue = new XDispatchQueue(QStringLiteral("DeferredJobs")); });
}

void DeferredJobs::Add(const QString& key, double delay, std::function<void()> block)
{
    Start();
    if (!block)
    {
        QVAssertFailed("block");
        return;
    }
    XDispatchQueue* queue = gQueue.load();
    queue->Async([queue, key, delay, block = std::move(block)]() mutable {
        const double due = Now() + delay;
        auto it = std::find_if(gJobs.begin(), gJobs.end(), [&](const DeferredJob& job) { return job.key == key; });
        if (it != gJobs.end())
        {
            it->due = due;
            it->block = std::move(block);
        }
        else
            gJobs.push_back(DeferredJob{key, due, std::move(block)});
        queue->After(delay, RunDueJobs);
    });
}

void DeferredJobs::Finish()
{
    Start();
    gQueue.load()->Sync([] {
        std::list<DeferredJob> jobs;
        jobs.swap(gJobs);
        for (DeferredJob& job : jobs)
            job.block();
    });
}

size_t DeferredJobs::PendingCount()
{
    Start();
    gQueue.load()->Finish(); // passes that fell due run first
    size_t count = 0;
    gQueue.load()->Sync([&] { count = gJobs.size(); });
    return count;
}
