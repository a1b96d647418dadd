// A named POSIX semaphore used as a lock between the engine and the editor, with polling, a
// time-out and forced breaking (for a holder that died while holding it). The semaphore is
// never removed from the system; it stays available under its name.
#pragma once

#include <memory>

#include <QString>
#include <semaphore.h>

class XFileSemaphore
{
public:
    // Opens (creating when needed, mode 0644, initial value 1) the semaphore `name`; nullptr
    // when it cannot be opened. The object starts unlocked.
    static std::unique_ptr<XFileSemaphore> lockWithPath(const QString& name);
    // Gives back a held lock and closes the handle.
    ~XFileSemaphore();

    XFileSemaphore(const XFileSemaphore&) = delete;
    XFileSemaphore& operator=(const XFileSemaphore&) = delete;

    // One attempt without waiting.
    bool tryLock();
    // Attempts every millisecond until `seconds` have passed (0: exactly one attempt).
    bool tryLockFor(double seconds);
    // Returns only holding the lock: after `seconds` without success it breaks the lock, and
    // breaks again at most once a second until an attempt succeeds.
    void forceLockAfter(double seconds);
    void unlock();

    bool IsLocked() const { return i_locked; }
    const QString& Name() const { return i_debugPath; }

private:
    XFileSemaphore(sem_t* mutex, const QString& name);

    sem_t* i_mutex;
    bool i_locked = false;
    QString i_debugPath;
};
