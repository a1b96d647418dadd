// The engine's named semaphores of the Semaphore action. Each name has a queue of execution
// groups in the order they asked; the first holds the semaphore, with a count of how often it
// locked it. Nothing here blocks: a Lock only joins the queue, and the caller polls HasLock.
// Main thread only; everything acts for the execution group of the step now running. With the
// log category "ActionSemaphore" each operation logs both tables on entry and on exit.
#pragma once

#include <QString>
#include <QUuid>

class ActionSemaphore
{
public:
    // Joins the queue of `name`, creating the semaphore (held at once) when nobody has it. A
    // group that holds it already holds it once more; one that waits stays where it is.
    static void Lock(const QString& name);
    // Whether the current group is first in the queue of `name`.
    static bool HasLock(const QString& name);
    // For the holder, one hold less; at none it leaves the queue and the next group holds the
    // semaphore once. A group that does not hold it changes nothing and is reported.
    static void Unlock(const QString& name);
    // Cancels every group queued on `name`, the holder included, and forgets the semaphore.
    static void Reset(const QString& name);

    // Gives the group's holds to the groups next in line and drops it from every queue.
    static void ExecutionGroupFinished(const QUuid& group);
    // Forgets every semaphore.
    static void ExecutionGroupAllFinished();

    // The holds of `group` on `name`: 0 when it does not hold it (waiting included).
    static int HoldCount(const QString& name, const QUuid& group);
};
