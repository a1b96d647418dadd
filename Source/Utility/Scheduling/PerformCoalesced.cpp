#include "Utility/Scheduling/PerformCoalesced.h"

#include <atomic>
#include <vector>

#include "Platform/Clock.h"
#include "Platform/Platform.h"
#include "Platform/XDispatchQueue.h"
#include "XCAF/XErrorHandler.h"

namespace
{
struct Entry
{
    std::weak_ptr<void> target; // empty (or expired): dead
    QString key;
    double fireTime = 0;
    PerformCoalesced::ErasedBlock block;
};

// The queue is created once and never destroyed; entries and the timer belong to it.
std::atomic<XDispatchQueue*> gPerformCoalescedQueue{nullptr};
std::once_flag gQueueOnce;
std::vector<Entry> gEntries;
// The timer is one re-armable timed job: arming bumps the generation, and a firing whose
// generation is no longer current does nothing (that is how it is disarmed).
uint64_t gTimerGeneration = 0;
std::atomic<bool> gStopped{false};

QString Describe(const void* address)
{
    return QString::asprintf("%p", address);
}

bool SameObject(const std::weak_ptr<void>& a, const std::weak_ptr<void>& b)
{
    return !a.owner_before(b) && !b.owner_before(a);
}

void QResetTimer();

void QHandleTimer(uint64_t generation)
{
    if (generation != gTimerGeneration)
        return;
    QVLog("PerformCoalesced", "QHandleTimer");
    if (!gStopped)
        QResetTimer();
}

XDispatchQueue& Start()
{
    std::call_once(gQueueOnce, [] { gPerformCoalescedQueue = new XDispatchQueue(QStringLiteral("CoalescedTimer")); });
    return *gPerformCoalescedQueue.load();
}

void QCancel(const std::weak_ptr<void>& target, const void* address, const QString& key)
{
    QVLog("PerformCoalesced", "QCancel %@ key %@", Describe(address), key);
    for (Entry& entry : gEntries)
    {
        if (entry.block && SameObject(entry.target, target) && entry.key == key)
        {
            entry.target.reset();
            entry.block = nullptr;
            QVLog("PerformCoalesced", "QCancel remove entry");
        }
    }
    QVLog("PerformCoalesced", "QCancel %@ exit", Describe(address));
}

void QResetTimer()
{
    QVLog("PerformCoalesced", "QResetTimer");
    std::erase_if(gEntries, [](const Entry& entry) { return !entry.block || entry.target.expired(); });

    Entry* earliest = nullptr;
    for (Entry& entry : gEntries)
        if (!earliest || entry.fireTime < earliest->fireTime)
            earliest = &entry;

    ++gTimerGeneration;
    if (gStopped)
    {
        QVLog("PerformCoalesced", "QResetTimer timer Stopped");
        return;
    }
    if (!earliest)
    {
        QVLog("PerformCoalesced", "QResetTimer entries empty");
        return;
    }
    // A microsecond of slack: the timer runs on event time while fire times are absolute, and
    // rounding between the two must not re-arm for a wait no clock can reach.
    const double wait = earliest->fireTime - Platform::Clock::Get().AbsoluteTime();
    if (wait > 1e-6)
    {
        QVLog("PerformCoalesced", "QResetTimer wait %f", wait);
        const uint64_t generation = gTimerGeneration;
        gPerformCoalescedQueue.load()->After(wait, [generation] { QHandleTimer(generation); });
        return;
    }

    std::weak_ptr<void> target = std::move(earliest->target);
    const QString key = earliest->key;
    PerformCoalesced::ErasedBlock block = std::move(earliest->block);
    earliest->target.reset();
    earliest->block = nullptr;
    QVLog("PerformCoalesced", "QResetTimer Perform %@ key %@", Describe(target.lock().get()), key);
    Platform::RunOnMainThread([target = std::move(target), key, block = std::move(block)] {
        QVLog("PerformCoalesced", "CoalescedTimer Perform block %@ key %@", Describe(target.lock().get()), key);
        if (!gStopped)
        {
            if (std::shared_ptr<void> object = target.lock())
            {
                QVLog("PerformCoalesced", "CoalescedTimer Run block %@ key %@", Describe(object.get()), key);
                block(object);
            }
        }
        if (!gStopped)
            gPerformCoalescedQueue.load()->Async([] { QResetTimer(); });
    });
}
} // namespace

void PerformCoalesced::PerformErased(std::weak_ptr<void> target, const void* address, const QString& key,
                                     double delay, ErasedBlock block)
{
    QVLog("PerformCoalesced", "PerformCoalesced::Perform %@ key %@ afterDelay %f", Describe(address), key, delay);
    QVAssertMainThread();
    if (gStopped)
    {
        QVAssertFailed("!gStopped");
        return;
    }
    if (!address)
    {
        QVAssertFailed("weakTarget");
        return;
    }
    if (key.isNull())
    {
        QVAssertFailed("key");
        return;
    }
    if (!block)
    {
        QVAssertFailed("block");
        return;
    }
    QVAssertText(delay >= 0, "afterDelay >= 0");

    XDispatchQueue& queue = Start();
    const double fireTime = Platform::Clock::Get().AbsoluteTime() + delay;
    queue.Sync([&] {
        QCancel(target, address, key);
        gEntries.push_back(Entry{std::move(target), key, fireTime, std::move(block)});
        QVLog("PerformCoalesced", "PerformCoalesced::Perform add entry");
        QResetTimer();
    });
    QVLog("PerformCoalesced", "PerformCoalesced::Perform %@ key %@ exit", Describe(address), key);
}

void PerformCoalesced::CancelErased(std::weak_ptr<void> target, const void* address, const QString& key)
{
    QVLog("PerformCoalesced", "PerformCoalesced::Cancel %@ key %@", Describe(address), key);
    QVAssertMainThread();
    if (gStopped)
        return;
    if (!address)
    {
        QVAssertFailed("weakTarget");
        return;
    }
    if (key.isNull())
    {
        QVAssertFailed("key");
        return;
    }
    // The queue comes with the first perform; before that there is nothing to cancel.
    XDispatchQueue* queue = gPerformCoalescedQueue.load();
    if (!queue)
        return;
    queue->Sync([&] {
        QCancel(target, address, key);
        QResetTimer();
    });
    QVLog("PerformCoalesced", "PerformCoalesced::Cancel %@ key %@ exit", Describe(address), key);
}

void PerformCoalesced::Finish()
{
    QVLog("PerformCoalesced", "PerformCoalesced::Stop");
    QVAssertMainThread();
    gStopped = true;
    if (XDispatchQueue* queue = gPerformCoalescedQueue.load())
        queue->Sync([] {
            ++gTimerGeneration;
            gEntries.clear();
        });
}

void PerformCoalesced::WaitForQueue()
{
    if (XDispatchQueue* queue = gPerformCoalescedQueue.load())
        queue->Finish();
}

void PerformCoalesced::ResetForTesting()
{
    if (XDispatchQueue* queue = gPerformCoalescedQueue.load())
        queue->Sync([] {
            ++gTimerGeneration;
            gEntries.clear();
        });
    gStopped = false;
}
