// One inotify instance read on a thread of its own. The thread blocks in poll() on the inotify
// descriptor and an eventfd, reads every event that is waiting and hands them over as one batch,
// so a burst of changes costs one call rather than one per event. Stop wakes the thread through
// the eventfd and waits for it a bounded time; the main thread never spins on it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QString>

struct InotifyEvent
{
    int watch; // -1 for a queue overflow
    uint32_t mask;
    QByteArray name; // the entry's name for events on a folder's entries, else empty
};

class InotifyReader
{
public:
    // The handler runs on the reader's thread, once per batch. `overflowed` says the kernel
    // dropped events: the receiver must assume anything changed.
    using Handler = std::function<void(const std::vector<InotifyEvent>& events, bool overflowed)>;

    // How long the thread waits in poll() before looking at its stop flag again.
    static constexpr int kPollTimeoutMilliseconds = 1000;

    // nullptr when no inotify instance or eventfd can be made. The poll time-out only bounds how
    // long a lost wake-up could keep the thread; -1 waits for the eventfd alone (tests).
    static std::unique_ptr<InotifyReader> Create(int pollTimeoutMilliseconds = kPollTimeoutMilliseconds);
    // Stops the thread.
    ~InotifyReader();

    InotifyReader(const InotifyReader&) = delete;
    InotifyReader& operator=(const InotifyReader&) = delete;

    // Any thread. The watch descriptor, or -1 (errno set) when the path cannot be watched.
    int AddWatch(const QString& path, uint32_t mask);
    void RemoveWatch(int watch);

    // Starts the thread: `first` runs on it before anything is read, then `handler` per batch.
    // A reader that has been stopped may be started again.
    void Start(std::function<void()> first, Handler handler);
    // Wakes the thread and waits at most `bound` seconds for it to end. Returns whether it
    // ended; a thread that did not is left to finish by itself (it holds what it uses).
    bool Stop(double bound = 2.0);
    bool IsRunning() const;

    struct State;

private:
    explicit InotifyReader(std::shared_ptr<State> state);
    std::shared_ptr<State> mState;
};
