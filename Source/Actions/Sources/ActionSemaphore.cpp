#include "Actions/Sources/ActionSemaphore.h"

#include <algorithm>
#include <vector>

#include <QHash>
#include <QSet>
#include <QStringList>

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

QString GroupText(const QUuid& group)
{
    return group.toString(QUuid::WithoutBraces).toUpper();
}

// The tables as they stand, names in plain text order and groups by their text, so two dumps of
// the same state read the same.
void Dump(const char* label, const QUuid& group)
{
    if (!XErrorHandler::MaybeShouldLog("ActionSemaphore"))
        return;
    const State& s = S();
    QVLog("ActionSemaphore", "ActionSemaphore Dump %@ from execution group %@", QString::fromLatin1(label),
          GroupText(group));
    QVLog("ActionSemaphore", "gLocks:");
    QStringList names = s.queues.keys();
    names.sort(Qt::CaseSensitive);
    for (const QString& name : names)
    {
        const std::vector<Place>& places = s.queues.value(name);
        QVLog("ActionSemaphore", "  %@ -> %d {", name, places.empty() ? 0 : places.front().holds);
        for (const Place& place : places)
            QVLog("ActionSemaphore", "    %@", GroupText(place.group));
        QVLog("ActionSemaphore", "  }");
    }
    QVLog("ActionSemaphore", "gExecutionGroupLocks:");
    QList<QUuid> groups = s.names.keys();
    std::sort(groups.begin(), groups.end(),
              [](const QUuid& a, const QUuid& b) { return GroupText(a) < GroupText(b); });
    for (const QUuid& g : groups)
    {
        QVLog("ActionSemaphore", "  %@ -> {", GroupText(g));
        QStringList held = s.names.value(g).values();
        held.sort(Qt::CaseSensitive);
        for (const QString& name : held)
            QVLog("ActionSemaphore", "    %@", name);
        QVLog("ActionSemaphore", "  }");
    }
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
    Dump("Lock Entry", group);
    State& s = S();
    std::vector<Place>& places = s.queues[name];
    const auto place =
        std::find_if(places.begin(), places.end(), [&](const Place& p) { return p.group == group; });
    if (place == places.begin() && place != places.end())
        ++place->holds;
    else if (place == places.end())
        places.push_back(Place{group, places.empty() ? 1 : 0});
    else
        // Asking again while still waiting (an earlier Lock of this run timed out): the group
        // keeps its place in the queue rather than jumping it.
        QVAssertFailed("HasLock( lockName )");
    s.names[group].insert(name);
    Dump("Lock Exit", group);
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
    Dump("Unlock Enter", group);
    auto queue = S().queues.find(name);
    if (group.isNull() || queue == S().queues.end() || queue->front().group != group)
    {
        QVAssertFailed("HasLock( lockName )");
        Dump("Unlock Exit", group);
        return;
    }
    if (--queue->front().holds <= 0)
    {
        Leave(name, group);
        Forget(group, name);
    }
    Dump("Unlock Exit", group);
}

void ActionSemaphore::Reset(const QString& name)
{
    QVAssertMainThread();
    const QUuid group = CurrentGroup();
    Dump("Reset Enter", group);
    const std::vector<Place> places = S().queues.take(name);
    for (const Place& place : places)
    {
        Forget(place.group, name);
        HExecutorInterface::Get().CancelExecutionGroup(place.group);
    }
    Dump("Reset Exit", group);
}

void ActionSemaphore::ExecutionGroupFinished(const QUuid& group)
{
    Dump("ExecutionGroupFinished Enter", group);
    const QSet<QString> names = S().names.take(group);
    for (const QString& name : names)
    {
        const auto queue = S().queues.constFind(name);
        if (queue == S().queues.constEnd())
            QVAssertFailed("gLocks.count( lockName )");
        else if (queue->empty())
            QVAssertFailed("!gLocks[lockName].waiting.empty()");
        Leave(name, group);
    }
    Dump("ExecutionGroupFinished Exit", group);
}

void ActionSemaphore::ExecutionGroupAllFinished()
{
    if (!S().names.isEmpty())
        QVLog("always", "ActionSemaphore::ExecutionGroupAllFinished semaphores remain!");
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
