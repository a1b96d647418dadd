// A lock between processes whose token is a folder in the file system: whoever creates the
// folder holds the lock. Stale locks are broken by the folder's age.
#pragma once

#include <memory>
#include <optional>

#include <QDateTime>
#include <QString>
#include <ctime>

class XFileLock
{
public:
    static std::unique_ptr<XFileLock> lockWithPath(const QString& path);
    explicit XFileLock(const QString& path);
    // Unlocks when this object holds the lock.
    ~XFileLock();

    XFileLock(const XFileLock&) = delete;
    XFileLock& operator=(const XFileLock&) = delete;

    // Creates the lock folder (and missing parents); fails when it already exists.
    bool tryLock();
    bool tryLockFor(double seconds);
    // Does not return before it holds the lock: between attempts it breaks a lock older than
    // `seconds`.
    bool tryThenBreakLockFor(double seconds);
    // Removes the lock folder only when it is still the one this object created.
    void unlock();
    // Removes the lock folder, whoever holds it.
    void breakLock();
    void breakLockOlderThan(double seconds);

    // The lock folder's modification date; nullopt when it does not exist.
    std::optional<QDateTime> lockDate() const;
    const QString& path() const { return i_path; }
    QString description() const;

private:
    QString i_path;
    // Kept to the nanosecond: unlock compares it with the folder's date to tell whether the
    // folder is still ours.
    std::optional<timespec> i_myLockDate;
};
