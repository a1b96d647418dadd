#include "Actions/Sources/ActionSemaphore.h"

#include <algorithm>
#include <vector>

#include <QHash>
#include <QSet>

#include "Actions/Framework/HExecutorInterface.h"
#include "XCAF/XErrorHandler.h"

namespace
{
struct Place
{
    QUuid group;
    int holds = 0; // meaningful for the first place only
};

struct State
{
    // The queue of each semaphore, the holder first; a semaphore nobody holds is not here.
    QHash<QString, std::vector<Place>> queues;
    // For each group the semaphores it holds or waits for, so that its end is cheap.
    QHash<QUuid, QSet<QString>> names;
};

State& S()
{
    static State state;
    return state;
}

QUuid CurrentGroup()
{
    return HExecutorInterface::Get().SafeGetThisExecutionGroup();
}

// Takes `group` out of the queue of `name`; the next in line then holds it once.
void Leave(const QString& name, const QUuid& group)
{
    State& s = S();
    auto queue = s.queues.find(name);
    if (queue == s.queues.end())
        return;
    std::vector<Place>& places = *queue;
    const auto place =
        std::find_if(places.begin(), places.end(), [&](const Place& p) { return p.group == group; });
    if (place == places.end())
        return;
    const bool wasHolder = place == places.begin();
    places.erase(place);
    if (places.empty())
        s.queues.erase(queue);
    else if (wasHolder)
        places.front().holds = 1;
}

void Forget(const QUuid& group, const QString& name)
{
    State& s = S();
    auto names = s.names.find(group);
    if (names == s.names.end())
        return;
    names->remove(name);
    if (names->isEmpty())
        s.names.erase(names);
}
} // namespace

void ActionSemaphore::Lock(const QString& name)
{
    QVAssertMainThread();
    const QUuid group = CurrentGroup();
    if (group.isNull())
    {
        QVAssertFailed("group");
        return;
    }
    State& s = S();
    std::vector<Place>& places = s.queues[name];
    const auto place =
        std::find_if(places.begin(), places.end(), [&](const Place& p) { return p.group == group; });
    if (place == places.begin() && place != places.end())
        ++place->holds;
    else if (place == places.end())
        places.push_back(Place{group, places.empty() ? 1 : 0});
    s.names[group].insert(name);
}

bool ActionSemaphore::HasLock(const QString& name)
{
    const QUuid group = CurrentGroup();
    const auto queue = S().queues.constFind(name);
    return !group.isNull() && queue != S().queues.constEnd() && queue->front().group == group;
}

void ActionSemaphore::Unlock(const QString& name)
{
    QVAssertMainThread();
    const QUuid group = CurrentGroup();
    auto queue = S().queues.find(name);
    if (group.isNull() || queue == S().queues.end() || queue->front().group != group)
        return;
    if (--queue->front().holds > 0)
        return;
    Leave(name, group);
    Forget(group, name);
}

void ActionSemaphore::Reset(const QString& name)
{
    QVAssertMainThread();
    const std::vector<Place> places = S().queues.take(name);
    for (const Place& place : places)
    {
        Forget(place.group, name);
        HExecutorInterface::Get().CancelExecutionGroup(place.group);
    }
}

void ActionSemaphore::ExecutionGroupFinished(const QUuid& group)
{
    const QSet<QString> names = S().names.take(group);
    for (const QString& name : names)
        Leave(name, group);
}

void ActionSemaphore::ExecutionGroupAllFinished()
{
    S().queues.clear();
    S().names.clear();
}

int ActionSemaphore::HoldCount(const QString& name, const QUuid& group)
{
    const auto queue = S().queues.constFind(name);
    if (queue == S().queues.constEnd() || queue->front().group != group)
        return 0;
    return queue->front().holds;
}
