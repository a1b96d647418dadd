#include "Utility/Files/AsyncCoallescedWriter.h"

#include <algorithm>
#include <condition_variable>
#include <map>

#include "Platform/Platform.h"
#include "Platform/XDispatchQueue.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"

namespace
{
std::mutex gAsyncCoallescedWritersMutex;
std::map<QString, std::shared_ptr<AsyncCoallescedWriter>> gAsyncCoallescedWriters;
bool gTerminating = false;

void AddDistinct(std::vector<QVariant>& values, const QVariant& value)
{
    if (!value.isValid())
        return;
    for (const QVariant& existing : values)
        if (PlistEqual(existing, value))
            return;
    values.push_back(value);
}
} // namespace

AsyncCoallescedWriter::AsyncCoallescedWriter(const QString& writerCode)
    : i_writerCode(writerCode), i_queue(std::make_unique<Platform::XDispatchQueue>(writerCode))
{
}

AsyncCoallescedWriter::~AsyncCoallescedWriter()
{
    // The queue's last jobs still use the members below; let them run first.
    i_queue.reset();
    QVLog("AsyncCoallescedWriter", "AsyncCoallescedWriter %@ dealloc", i_writerCode);
}

std::shared_ptr<AsyncCoallescedWriter> AsyncCoallescedWriter::asyncCoallescedWriter(const QString& name)
{
    std::lock_guard lock(gAsyncCoallescedWritersMutex);
    if (gTerminating)
    {
        QVAssertFailed("false");
        return nullptr;
    }
    std::shared_ptr<AsyncCoallescedWriter>& writer = gAsyncCoallescedWriters[name];
    if (!writer)
    {
        QVLog("AsyncCoallescedWriter", "Create AsyncCoallescedWriter %@", name);
        writer = std::make_shared<AsyncCoallescedWriter>(name);
    }
    return writer;
}

QString AsyncCoallescedWriter::description() const
{
    return QVFormat("<AsyncCoallescedWriter %@>", i_writerCode);
}

size_t AsyncCoallescedWriter::PendingRequestCount()
{
    std::lock_guard lock(i_actionQueueMutex);
    return i_actionQueue.size();
}

void AsyncCoallescedWriter::append(QueueEntry entry)
{
    // Entries and queue blocks are appended under the same mutex, so both lie in the same order.
    const bool write = entry.write;
    i_actionQueue.push_back(std::move(entry));
    if (write)
        i_queue->Async([this] { writeOne(); });
    else
        i_queue->Async([this] { readOne(); });
}

void AsyncCoallescedWriter::asyncCoallescedWrite(WriteBlock block)
{
    QVLog("AsyncCoallescedWriter", "AsyncCoallescedWriter %@ request write", i_writerCode);
    if (!block)
    {
        QVAssertFailed("block");
        return;
    }
    std::lock_guard lock(i_actionQueueMutex);
    QVAssert(!i_notificationName);
    append(QueueEntry{true, std::move(block), QVariant(), {}});
}

void AsyncCoallescedWriter::asyncCoallescedWrite(WriteBlock block, const QString& notificationName,
                                                 const QVariant& from)
{
    QVAssertText(!notificationName.isEmpty(), "notificationName");
    QVLog("AsyncCoallescedWriter", "AsyncCoallescedWriter %@ request write", i_writerCode);
    if (!block)
    {
        QVAssertFailed("block");
        return;
    }
    std::lock_guard lock(i_actionQueueMutex);
    if (!i_notificationName && !notificationName.isEmpty())
        i_notificationName = notificationName;
    else if (i_notificationName && *i_notificationName != notificationName)
        QVAssertFailed("[i_notificationName isEqualToString:notificationName]");
    append(QueueEntry{true, std::move(block), from, {}});
}

void AsyncCoallescedWriter::syncRead(ReadBlock block)
{
    QVLog("AsyncCoallescedWriter", "AsyncCoallescedWriter %@ request read", i_writerCode);
    if (i_queue->IsCurrent())
    {
        // Waiting for our own queue would never end: a read from a write block reads now.
        QVAssertFailed("!i_queue->IsCurrent()");
        if (block)
            block();
        return;
    }
    std::mutex doneMutex;
    std::condition_variable doneCondition;
    bool done = false;
    {
        std::lock_guard lock(i_actionQueueMutex);
        append(QueueEntry{false, {}, QVariant(), [&, block = std::move(block)] {
                              if (block)
                                  block();
                              std::lock_guard doneLock(doneMutex);
                              done = true;
                              doneCondition.notify_all();
                          }});
    }
    std::unique_lock lock(doneMutex);
    doneCondition.wait(lock, [&] { return done; });
}

void AsyncCoallescedWriter::syncReadOnCallerWhenIdle(ReadBlock block)
{
    bool idle = false;
    {
        std::lock_guard lock(i_actionQueueMutex);
        idle = !i_writeRunning && std::none_of(i_actionQueue.begin(), i_actionQueue.end(),
                                               [](const QueueEntry& entry) { return entry.write; });
    }
    if (!idle || i_queue->IsCurrent())
    {
        syncRead(std::move(block));
        return;
    }
    QVLog("AsyncCoallescedWriter", "AsyncCoallescedWriter %@ read on the caller", i_writerCode);
    if (block)
        block();
}

void AsyncCoallescedWriter::writeOne()
{
    WriteBlock kept;
    std::vector<QVariant> froms;
    {
        std::lock_guard lock(i_actionQueueMutex);
        if (i_actionQueue.empty() || !i_actionQueue.front().write)
            return; // merged into an earlier run, or the read ahead of it is still to come
        size_t run = 0;
        while (run < i_actionQueue.size() && i_actionQueue[run].write)
        {
            kept = std::move(i_actionQueue[run].writeBlock);
            AddDistinct(froms, i_actionQueue[run].from);
            ++run;
        }
        i_actionQueue.erase(i_actionQueue.begin(), i_actionQueue.begin() + qsizetype(run));
        i_writeRunning = true;
    }
    // A newer write supersedes a failed one; the failed one's senders hear of the newer success.
    if (mFailedWrite)
    {
        for (const QVariant& from : mFailedFroms)
            AddDistinct(froms, from);
        mFailedWrite = nullptr;
        mFailedFroms.clear();
    }
    performWrite(std::move(kept), std::move(froms));
    std::lock_guard lock(i_actionQueueMutex);
    i_writeRunning = false;
}

void AsyncCoallescedWriter::performWrite(WriteBlock block, std::vector<QVariant> froms)
{
    QVLog("AsyncCoallescedWriter", "AsyncCoallescedWriter %@ perform write", i_writerCode);
    if (block())
    {
        if (froms.empty())
            return;
        std::optional<QString> name;
        {
            std::lock_guard lock(i_actionQueueMutex);
            name = i_notificationName;
        }
        if (!name)
        {
            QVAssertFailed("bNotificationName");
            return;
        }
        Platform::RunOnMainThread([name = *name, froms = std::move(froms)] {
            for (const QVariant& from : froms)
                XNotificationCenter::PostNotification(
                    name, QVariantMap{{QStringLiteral("Engine"), true}, {QStringLiteral("From"), from}}, true);
        });
        return;
    }
    QVLog("always", "AsyncCoallescedWriter %@ write error", i_writerCode);
    mFailedWrite = std::move(block);
    mFailedFroms = std::move(froms);
}

void AsyncCoallescedWriter::retryFailedWrite()
{
    if (!mFailedWrite)
        return;
    WriteBlock block = std::move(mFailedWrite);
    std::vector<QVariant> froms = std::move(mFailedFroms);
    mFailedWrite = nullptr;
    mFailedFroms.clear();
    {
        std::lock_guard lock(i_actionQueueMutex);
        i_writeRunning = true;
    }
    performWrite(std::move(block), std::move(froms));
    {
        std::lock_guard lock(i_actionQueueMutex);
        i_writeRunning = false;
    }
    if (mFailedWrite)
        QVLog("always", "AsyncCoallescedWriter %@ write failed again at quit; its data is not saved", i_writerCode);
}

void AsyncCoallescedWriter::readOne()
{
    ReadBlock block;
    {
        std::lock_guard lock(i_actionQueueMutex);
        if (i_actionQueue.empty() || i_actionQueue.front().write)
        {
            QVAssertFailed("false");
            QVAssertFailed("doit");
            return;
        }
        block = std::move(i_actionQueue.front().readBlock);
        i_actionQueue.erase(i_actionQueue.begin());
    }
    QVLog("AsyncCoallescedWriter", "AsyncCoallescedWriter %@ perform read", i_writerCode);
    block();
}

void AsyncCoallescedWriter::applicationWillTerminate()
{
    std::map<QString, std::shared_ptr<AsyncCoallescedWriter>> writers;
    {
        std::lock_guard lock(gAsyncCoallescedWritersMutex);
        gTerminating = true;
        for (auto& [name, writer] : gAsyncCoallescedWriters)
        {
            QVLog("AsyncCoallescedWriter", "AsyncCoallescedWriter %@ finish off", name);
            writer->syncRead([] {});
            // Everything requested before has run; a write that failed gets one more try.
            writer->i_queue->Sync([w = writer.get()] { w->retryFailedWrite(); });
        }
        writers.swap(gAsyncCoallescedWriters);
    }
    QVLog("AsyncCoallescedWriter", "AsyncCoallescedWriter applicationWillTerminate finished");
}

void AsyncCoallescedWriter::ResetForTesting()
{
    std::lock_guard lock(gAsyncCoallescedWritersMutex);
    gTerminating = false;
}
