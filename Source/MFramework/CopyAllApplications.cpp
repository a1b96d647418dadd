#include "MFramework/CopyAllApplications.h"

#include <condition_variable>
#include <mutex>
#include <semaphore>
#include <thread>

#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QSet>

#include "Platform/Clock.h"
#include "Platform/Platform.h"
#include "Platform/XDispatchQueue.h"
#include "Utility/Files/QVSystemFolderExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XRunningApplicationsList.h"
#include "MFramework/XRecentApplicationsList.h"

namespace
{
constexpr double kReuseSeconds = 120;
constexpr long kMostRecent = 20;
constexpr int kMaxFolderDepth = 8;

struct Cache
{
    XApplicationList applications;
    XApplicationList utilities;
    double cacheTime = 0;
};

// Touched only on the recache queue.
Cache& C()
{
    static Cache cache;
    return cache;
}

XDispatchQueue& RecacheQueue()
{
    static XDispatchQueue* queue = new XDispatchQueue(QStringLiteral("CopyAllApplications"));
    return *queue;
}

XDispatchQueue& AppendQueue()
{
    static XDispatchQueue* queue = new XDispatchQueue(QStringLiteral("CopyAllApplications.Recache"));
    return *queue;
}

using EntryFacts = CopyAllApplications::EntryFacts;

// Desktop entries are a few kilobytes; a file far larger is not one worth reading whole.
EntryFacts ReadEntry(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return CopyAllApplications::ReadDesktopEntry(file.read(CopyAllApplications::kMaxEntryBytes));
}

std::mutex gFoldersMutex;
std::optional<QStringList> gFoldersForTesting;

QStringList ApplicationFolders()
{
    {
        std::lock_guard lock(gFoldersMutex);
        if (gFoldersForTesting)
            return *gFoldersForTesting;
    }
    return {qvr::pathForSystemFolder(kQVUserApplicationsFolder), qvr::pathForSystemFolder(kQVApplicationsFolder),
            qvr::pathForSystemFolder(kQVSystemApplicationsFolder)};
}

// The entries of the three folders, the user's first: the first of each desktop-file ID wins.
void FindEntries(QStringList& applications, QStringList& utilities)
{
    QSet<QString> seen;
    QSet<QString> foldersRead;
    for (const QString& root : ApplicationFolders())
    {
        if (root.isEmpty() || foldersRead.contains(root))
            continue;
        foldersRead.insert(root);
        const QString utilitiesFolder = root + QStringLiteral("/Utilities/");
        // Names are tested here rather than through a name filter, which would bring the whole
        // regular expression library into every engine (the list is made at start); a name
        // filter matches without regard to case, and so does this.
        QDirIterator it(root, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
        {
            const QString path = it.next();
            if (!path.endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive))
                continue;
            const QString relative = path.mid(root.size() + 1);
            if (relative.count(QLatin1Char('/')) > kMaxFolderDepth)
                continue;
            QString id = relative.chopped(8); // ".desktop"
            id.replace(QLatin1Char('/'), QLatin1Char('-'));
            if (seen.contains(id))
                continue;
            seen.insert(id);
            const EntryFacts facts = ReadEntry(path);
            if (!facts.application)
                continue;
            if (facts.utility || path.startsWith(utilitiesFolder))
                utilities.append(path);
            else
                applications.append(path);
        }
    }
}

// Counts the jobs of one refresh, so that it can wait for the last.
class Group
{
public:
    void Enter()
    {
        std::lock_guard lock(mMutex);
        ++mPending;
    }
    void Leave()
    {
        std::lock_guard lock(mMutex);
        if (--mPending == 0)
            mDone.notify_all();
    }
    void Wait()
    {
        std::unique_lock lock(mMutex);
        mDone.wait(lock, [&] { return mPending == 0; });
    }

private:
    std::mutex mMutex;
    std::condition_variable mDone;
    int mPending = 0;
};

// Builds the identifiers in parallel, at most twice the processors at once, appending them in
// the order they finish.
void BuildIdentifiers(const QStringList& paths, const char* kind, const char* listName, XApplicationList& out,
                      Group& group, std::counting_semaphore<>& freeSlots)
{
    for (const QString& path : paths)
    {
        freeSlots.acquire();
        group.Enter();
        XDispatchQueue::Global().Async(
            [path, kind, listName, &out, &group, &freeSlots]
            {
                // Reads only the file: nothing of the main thread's is touched here.
                XApplicationIdentifier identifier(path);
                QVLog("CopyAllApplications", "%s XApplicationIdentifier with path %@ gives %@", kind, path,
                      identifier.GetPath().value_or(QString()));
                group.Enter();
                AppendQueue().Async(
                    [identifier = std::move(identifier), listName, &out, &group, &freeSlots]() mutable
                    {
                        QVLog("CopyAllApplications", "Add to %s %@", listName, identifier.GetName());
                        out.Append(std::move(identifier));
                        freeSlots.release();
                        group.Leave();
                    });
                group.Leave();
            });
    }
}

void SyncedRecache()
{
    QVLog("CopyAllApplications", "Recache");
    Cache& cache = C();
    const double now = Platform::Clock::Get().AbsoluteTime();
    if (now - cache.cacheTime < kReuseSeconds)
    {
        cache.cacheTime = now;
        return;
    }
    QStringList applicationPaths;
    QStringList utilityPaths;
    FindEntries(applicationPaths, utilityPaths);

    XApplicationList applications;
    XApplicationList utilities;
    Group group;
    const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
    std::counting_semaphore<> freeSlots(std::ptrdiff_t(2 * processors));
    BuildIdentifiers(applicationPaths, "application", "applicationslist", applications, group, freeSlots);
    BuildIdentifiers(utilityPaths, "utility", "utilitieslist", utilities, group, freeSlots);
    group.Wait();

    cache.applications = std::move(applications);
    cache.utilities = std::move(utilities);
    QVLog("CopyAllApplications", "Convert Finished Cached Applications %ld Cached Utilities %ld",
          long(cache.applications.Count()), long(cache.utilities.Count()));
    cache.cacheTime = Platform::Clock::Get().AbsoluteTime();
}

// Appends `entry` unless it has no application file or its path is in `paths` already.
void AddIfNew(XApplicationList& out, QSet<QString>& paths, const XApplicationIdentifier& entry, const QString& label)
{
    const std::optional<QString> path = entry.GetPath();
    QVLog("CopyAllApplications", "Add %@ app is %@", label, path.value_or(QString()));
    if (path && !paths.contains(*path))
    {
        out.Append(entry);
        paths.insert(*path);
        QVLog("CopyAllApplications", "Add %@ app %@", label, *path);
    }
    else
        QVLog("CopyAllApplications", "Already Added %@ app %@", label, path.value_or(QString()));
}
} // namespace

void CopyAllApplications::CopyApplications(long mask, XApplicationList& out, const XApplicationList& included,
                                           const XApplicationList& excluded)
{
    QVAssert(!RecacheQueue().IsCurrent());
    if (mask & (kApplications | kUtilities))
        RecacheQueue().Sync(&SyncedRecache);
    QVLog("CopyAllApplications", "CopyApplications %08X", unsigned(mask));

    out.RemoveAll();
    RecacheQueue().Sync(
        [&]
        {
            const ::Cache& cache = C();
            QVLog("CopyAllApplications", "Cached Applications %ld Cached Utilities %ld",
                  long(cache.applications.Count()), long(cache.utilities.Count()));
            if (mask & kApplications)
                for (size_t i = 0; i < cache.applications.Count(); ++i)
                    out.Append(cache.applications.At(i));
            if (mask & kUtilities)
                for (size_t i = 0; i < cache.utilities.Count(); ++i)
                    out.Append(cache.utilities.At(i));
        });

    QSet<QString> paths;
    if ((mask & (kRunning | kRecent)) || included.Count() > 0 || excluded.Count() > 0)
        for (size_t i = 0; i < out.Count(); ++i)
            if (const std::optional<QString> path = out.At(i).GetPath())
            {
                QVLog("CopyAllApplications", "Disk app is %@", *path);
                paths.insert(*path);
            }

    if (mask & kRunning)
        for (const QVRRunningApplication& running : XRunningApplicationsList::GetForegroundApplicationsSortedByUse())
        {
            const XApplicationIdentifier identifier(running);
            const std::optional<QString> path = identifier.GetPath();
            if (path && !paths.contains(*path))
            {
                out.Append(identifier);
                paths.insert(*path);
                QVLog("CopyAllApplications", "Add Running app %@", *path);
            }
            else
                QVLog("CopyAllApplications", "Already Added Running app %@", identifier.GetName());
        }

    if (mask & kRecent)
    {
        XApplicationList recent;
        XRecentApplicationsList::GetRecentlyQuitApplications(recent, kMostRecent);
        for (size_t i = 0; i < recent.Count(); ++i)
            AddIfNew(out, paths, recent.At(i), QStringLiteral("Recent"));
    }

    for (size_t i = 0; i < included.Count(); ++i)
        AddIfNew(out, paths, included.At(i), QStringLiteral("Disk"));

    for (size_t i = 0; i < excluded.Count(); ++i)
    {
        const std::optional<QString> path = excluded.At(i).GetPath();
        if (!path || !paths.contains(*path))
            continue;
        for (size_t j = 0; j < out.Count(); ++j)
            if (out.At(j).GetPath() == path)
            {
                out.RemoveValueAtIndex(long(j));
                break;
            }
        paths.remove(*path);
    }
}

void CopyAllApplications::PrecacheInBackground()
{
    QVLog("CopyAllApplications", "PrecacheInBackground Start");
    RecacheQueue().Async(
        []
        {
            SyncedRecache();
            Platform::RunOnMainThread(
                []
                {
                    QVLog("CopyAllApplications", "PrecacheInBackground Recached Start");
                    XApplicationList all;
                    CopyApplications(kEverything, all, XApplicationList(), XApplicationList());
                    QVLog("CopyAllApplications", "PrecacheInBackground Recached Middle");
                    for (size_t i = 0; i < all.Count(); ++i)
                        Platform::RunOnMainThread(
                            [application = all.At(i)]
                            {
                                QVLog("CopyAllApplications", "PrecacheInBackground Get Icon for %@",
                                      application.GetName());
                                (void)application.GetXIcon();
                            });
                    Platform::RunOnMainThread(
                        [] { QVLog("CopyAllApplications", "PrecacheInBackground Recached Finish"); });
                });
        });
    QVLog("CopyAllApplications", "PrecacheInBackground Finish");
}

void CopyAllApplications::Cache()
{
    QVAssert(!RecacheQueue().IsCurrent());
    RecacheQueue().Sync(&SyncedRecache);
}

void CopyAllApplications::FinishForTesting()
{
    RecacheQueue().Finish();
}

void CopyAllApplications::ForgetCacheForTesting()
{
    RecacheQueue().Sync([] { C() = ::Cache{}; });
}

void CopyAllApplications::SetFoldersForTesting(std::optional<QStringList> folders)
{
    std::lock_guard lock(gFoldersMutex);
    gFoldersForTesting = std::move(folders);
}

// Only the main group's Type, NoDisplay, Hidden and Categories count; everything else, and
// every line that is not "key=value", is passed over.
CopyAllApplications::EntryFacts CopyAllApplications::ReadDesktopEntry(QByteArrayView bytes)
{
    EntryFacts facts;
    bool inEntry = false;
    bool isApplication = false;
    bool hidden = false;
    qsizetype start = 0;
    while (start < bytes.size())
    {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        const QByteArrayView line = bytes.sliced(start, end - start).trimmed();
        start = end + 1;
        if (line.isEmpty() || line.front() == '#')
            continue;
        if (line.front() == '[')
        {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        if (!inEntry)
            continue;
        const qsizetype equals = line.indexOf('=');
        if (equals <= 0)
            continue;
        const QByteArrayView key = line.first(equals).trimmed();
        const QByteArrayView value = line.sliced(equals + 1).trimmed();
        if (key == "Type")
            isApplication = value == "Application";
        else if (key == "NoDisplay" || key == "Hidden")
            hidden = hidden || value == "true";
        else if (key == "Categories")
            for (const QByteArray& category : value.toByteArray().split(';'))
                if (category.trimmed() == "Utility")
                    facts.utility = true;
    }
    facts.application = isApplication && !hidden;
    return facts;
}
