// Stand-in: named semaphores of the semaphore actions come with the control-flow actions;
// until then no group can hold one, so there is nothing to release.
#pragma once

#include <QUuid>

class ActionSemaphore
{
public:
    // Releases every semaphore the group still holds.
    static void ExecutionGroupFinished(const QUuid& group);
    // Forgets every semaphore lock.
    static void ExecutionGroupAllFinished();
};
