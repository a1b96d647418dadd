// One serial queue per named store for writing its file in the background. Writes that pile
// up while the queue is busy merge into one run of the newest; a read waits for every write
// requested before it. A write that fails is kept (newest data only) and tried again with the
// next write or at quit, so data is never dropped silently.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <QString>
#include <QVariant>

namespace Platform
{
class XDispatchQueue;
}

class AsyncCoallescedWriter
{
public:
    using WriteBlock = std::function<bool()>;
    using ReadBlock = std::function<void()>;

    // The writer for `name`, created on first use; nullptr once the application terminates.
    static std::shared_ptr<AsyncCoallescedWriter> asyncCoallescedWriter(const QString& name);

    void asyncCoallescedWrite(WriteBlock block);
    // After a successful write, posts `notificationName` (fixed by the first such call) for each
    // distinct "from" value with the user info {"Engine": YES, "From": from}.
    void asyncCoallescedWrite(WriteBlock block, const QString& notificationName, const QVariant& from);
    // Runs `block` on the writer's queue after every write requested before it; waits for it.
    void syncRead(ReadBlock block);
    // The same promise as syncRead, for readers of files the writes replace by renaming: when no
    // write is queued or running, `block` runs at once on the calling thread (a write asked for
    // meanwhile is newer than the read, and its rename leaves the reader the old file whole);
    // otherwise it waits behind them on the queue.
    void syncReadOnCallerWhenIdle(ReadBlock block);

    QString description() const;
    // Requests not yet taken up by the queue (tests).
    size_t PendingRequestCount();

    // At quit: completes every writer's pending writes (retrying a failed one once more) and
    // drops the writers; later requests for a writer answer nullptr.
    static void applicationWillTerminate();
    // Forgets the terminated state (tests).
    static void ResetForTesting();

    explicit AsyncCoallescedWriter(const QString& writerCode);
    ~AsyncCoallescedWriter();
    AsyncCoallescedWriter(const AsyncCoallescedWriter&) = delete;
    AsyncCoallescedWriter& operator=(const AsyncCoallescedWriter&) = delete;

private:
    struct QueueEntry
    {
        bool write = false;
        WriteBlock writeBlock;
        QVariant from; // invalid: none
        ReadBlock readBlock;
    };

    void writeOne();
    void readOne();
    void retryFailedWrite();
    void performWrite(WriteBlock block, std::vector<QVariant> froms);
    void append(QueueEntry entry);

    QString i_writerCode;
    std::unique_ptr<Platform::XDispatchQueue> i_queue;
    std::optional<QString> i_notificationName;
    std::vector<QueueEntry> i_actionQueue;
    std::mutex i_actionQueueMutex;
    // Under i_actionQueueMutex: a write has left i_actionQueue and is not yet done.
    bool i_writeRunning = false;

    // On the writer's queue only: the newest write that failed and the "from" values it carries.
    WriteBlock mFailedWrite;
    std::vector<QVariant> mFailedFroms;
};
