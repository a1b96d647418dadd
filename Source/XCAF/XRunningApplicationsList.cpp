#include "XCAF/XRunningApplicationsList.h"

#include <QCollator>
#include <QCoreApplication>
#include <QMetaObject>

#include "XCAF/RunningApplicationsSource.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XRunningApplicatioNotification.h"

namespace
{

const QString kEngineBundleIdentifier = QStringLiteral("com.tollmere.quavrel.engine");

bool IsExcluded(const QString& bundleIdentifier)
{
    static const QStringList excluded{
        QStringLiteral("com.apple.WebKit.WebContent"), QStringLiteral("com.apple.WebKit.Networking"),
        QStringLiteral("com.tollmere.quavrel.Tesseract"), QStringLiteral("com.tollmere.quavrel.Scrivlet")};
    return excluded.contains(bundleIdentifier);
}

struct Snapshot
{
    QVRRunningApplication front;
    std::vector<QVRRunningApplication> running; // the source's order
};

struct RunningListState
{
    // The list object: exists between Start and Stop.
    bool started = false;
    bool sendEvents = false;
    std::vector<QVRRunningApplication> list; // order of use
    QVRRunningApplication frontmost;

    Snapshot snapshot;
    bool unsynchronised = false;
    uint64_t seed = 0;

    std::shared_ptr<RunningApplicationsSource> testSource;
    std::shared_ptr<RunningApplicationsSource> source;
    qint64 lastLowLevelFront = 0;
    std::function<void(const QString&)> lowLevelFrontHook;
    RunningApplicationsListHooks hooks;
    bool reportedUnavailable = false;
};

RunningListState& S()
{
    static RunningListState state;
    return state;
}

RunningApplicationsSource& Source()
{
    RunningListState& s = S();
    if (s.testSource)
        return *s.testSource;
    if (!s.source)
        s.source = RunningApplicationsSource::ForDesktop();
    return *s.source;
}

bool Contains(const std::vector<QVRRunningApplication>& list, const QVRRunningApplication& application)
{
    return std::find(list.begin(), list.end(), application) != list.end();
}

// Reads the source; replaces the snapshot only when its front application is among the
// running ones.
bool TakeSafeSnapshot()
{
    RunningListState& s = S();
    auto observed = Source().Observe();
    if (!observed)
    {
        if (!s.reportedUnavailable)
        {
            s.reportedUnavailable = true;
            QVLog("always", "%@", observed.error());
        }
        return false;
    }
    if (!observed->front)
        return false;
    s.reportedUnavailable = false;
    Snapshot next;
    bool found = false;
    for (const Platform::DesktopApplication& description : observed->running)
    {
        QVRRunningApplication record = QVRRunningApplication::RunningApplicationWithDescription(description);
        if (!record || IsExcluded(record.bundleIdentifier()))
            continue;
        record.Refresh(description);
        if (description.processIdentifier == observed->front->processIdentifier)
        {
            QVAssertText(!found, "!foundFront");
            found = true;
            next.front = record;
        }
        next.running.push_back(std::move(record));
    }
    if (!found)
    {
        QVLog("XRunningApplicationsList",
              "SafeUpdateFrontmostRunningApplications front application (%@) is not in running application "
              "list, "
              "ignoring change until syncronised (staying with %@)",
              observed->front->name, s.snapshot.front.description());
        s.unsynchronised = true;
        return false;
    }
    s.snapshot = std::move(next);
    if (s.unsynchronised)
    {
        s.unsynchronised = false;
        QVLog("XRunningApplicationsList",
              "SafeUpdateFrontmostRunningApplications resyncrhonised with front application (%@)",
              s.snapshot.front.description());
    }
    return true;
}

void Update()
{
    RunningListState& s = S();
    const std::vector<QVRRunningApplication> before = s.list;

    for (const QVRRunningApplication& application : s.snapshot.running)
    {
        if (Contains(s.list, application))
            continue;
        s.list.push_back(application);
        ++s.seed;
        if (s.hooks.applicationLaunched)
            s.hooks.applicationLaunched(application);
        if (s.sendEvents)
        {
            QVLog("XRunningApplicationsList", "HandleAppLaunched %@", application.description());
            XRunningApplicatioNotification::NotifyAppLaunched(application);
        }
    }

    const QVRRunningApplication& front = s.snapshot.front;
    if (front.bundleIdentifier() == kEngineBundleIdentifier)
    {
        QVLog("XRunningApplicationsList", "updateFrontmost not to engine %@", front.description());
    }
    else if (front)
    {
        const QVRRunningApplication previous = s.frontmost;
        s.frontmost = front;
        std::erase(s.list, front);
        s.list.insert(s.list.begin(), front);
        ++s.seed;
        if (!previous || !(previous == front))
        {
            QVLog("XRunningApplicationsList", "HandleFrontAppChanged i_frontmost %@ last %@",
                  front.description(), previous.description());
            if (s.sendEvents)
                XRunningApplicatioNotification::NotifyFrontAppChanged(front, previous);
        }
    }

    for (const QVRRunningApplication& application : before)
    {
        if (Contains(s.snapshot.running, application))
            continue;
        std::erase(s.list, application);
        ++s.seed;
        if (s.hooks.applicationQuit)
            s.hooks.applicationQuit(application);
        if (s.sendEvents)
        {
            QVLog("XRunningApplicationsList", "HandleAppQuit %@", application.description());
            XRunningApplicatioNotification::NotifyAppQuit(application);
        }
    }

    QVAssert(s.frontmost);
    QVAssert(!s.list.empty());
    if (!s.list.empty() && !(s.list.front() == s.frontmost))
        QVLog("always", "i_runningApplications[0] is %@, i_frontmost is %@", s.list.front().description(),
              s.frontmost.description());
}

void ObserveAndUpdate()
{
    RunningListState& s = S();
    if (!s.started)
        return;
    const bool consistent = TakeSafeSnapshot();
    if (consistent)
        Update();
    // The unlock trigger hears of every front change the source reports, the engine's included.
    if (s.lowLevelFrontHook && s.snapshot.front &&
        s.snapshot.front.processIdentifier() != s.lastLowLevelFront)
    {
        s.lastLowLevelFront = s.snapshot.front.processIdentifier();
        s.lowLevelFrontHook(s.snapshot.front.bundleIdentifier());
    }
}

// The records look-ups search: the list while it exists, else a fresh snapshot.
const std::vector<QVRRunningApplication>& Records()
{
    RunningListState& s = S();
    if (s.started)
        return s.list;
    if (!TakeSafeSnapshot())
        s.snapshot = Snapshot();
    return s.snapshot.running;
}

std::vector<QVRRunningApplication> Foreground()
{
    std::vector<QVRRunningApplication> result;
    for (const QVRRunningApplication& application : Records())
        if (!application.isBackgroundApp())
            result.push_back(application);
    return result;
}

void SortAlphabetically(std::vector<QVRRunningApplication>& applications)
{
    std::sort(applications.begin(), applications.end(),
              [](const QVRRunningApplication& a, const QVRRunningApplication& b)
              { return a.compareAlphabetically(b) < 0; });
}

QString WithoutSuffix(QString name)
{
    if (name.endsWith(QLatin1String(".app")))
        name.chop(4);
    if (name.endsWith(QLatin1String(".xpc")))
        name.chop(4);
    return name;
}

} // namespace

void XRunningApplicationsList::Start()
{
    RunningListState& s = S();
    QVAssertMainThread();
    if (s.started)
        return;
    s.list.clear();
    s.frontmost = QVRRunningApplication::ThisApplication();
    s.list.push_back(s.frontmost);
    ++s.seed;
    s.sendEvents = false;
    s.started = true;

    if (!TakeSafeSnapshot())
        QVLog("always", "SetupSafeFrontmostRunningApplications could not get initial front application (%@)",
              s.snapshot.front.description());
    if (s.hooks.startRecentApplications)
        s.hooks.startRecentApplications();
    // Reports may come from any thread: the update runs on the main thread, later.
    Source().SetChangedHandler(
        []
        {
            if (QCoreApplication* application = QCoreApplication::instance())
                QMetaObject::invokeMethod(application, &ObserveAndUpdate, Qt::QueuedConnection);
        });
    // Begin: the first update fills the list without telling anyone.
    if (s.snapshot.front)
        Update();
    s.sendEvents = true;
}

void XRunningApplicationsList::Stop()
{
    RunningListState& s = S();
    if (!s.started)
        return;
    if (s.hooks.stopRecentApplications)
        s.hooks.stopRecentApplications();
    Source().SetChangedHandler({});
    s.started = false;
    s.sendEvents = false;
    s.list.clear();
    s.frontmost = QVRRunningApplication();
    s.snapshot = Snapshot();
    s.source.reset();
}

bool XRunningApplicationsList::Stopped()
{
    return !S().started;
}

void XRunningApplicationsList::UpdateNow()
{
    ObserveAndUpdate();
}

void XRunningApplicationsList::SetSourceForTesting(std::shared_ptr<RunningApplicationsSource> source)
{
    S().testSource = std::move(source);
    S().snapshot = Snapshot();
    S().unsynchronised = false;
    S().lastLowLevelFront = 0;
}

void XRunningApplicationsList::SetHooks(RunningApplicationsListHooks hooks)
{
    S().hooks = std::move(hooks);
}

void XRunningApplicationsList::SetLowLevelFrontApplicationHook(std::function<void(const QString&)> hook)
{
    S().lowLevelFrontHook = std::move(hook);
}

uint64_t XRunningApplicationsList::RunningApplicationListSeed()
{
    return S().seed;
}

std::optional<QVRRunningApplication> XRunningApplicationsList::GetApplication(long n)
{
    RunningListState& s = S();
    const std::vector<QVRRunningApplication>& records = Records();
    const unsigned long index = static_cast<unsigned long>(n);
    if (index <= 1)
    {
        if (!s.started && !s.snapshot.front)
            return std::nullopt;
        const QVRRunningApplication front = s.started ? s.frontmost : s.snapshot.front;
        if (front && !front.isBackgroundApp())
            return front;
        for (const QVRRunningApplication& application : records)
            if (!application.isBackgroundApp())
                return application;
        if (s.snapshot.front)
            return s.snapshot.front;
        return QVRRunningApplication::ThisApplication();
    }
    const std::vector<QVRRunningApplication> foreground = Foreground();
    if (foreground.empty())
        return s.snapshot.front ? std::optional(s.snapshot.front) : std::nullopt;
    const long count = long(foreground.size());
    if (n > 0)
        return n <= count ? std::optional(foreground[size_t(n - 1)]) : std::nullopt;
    return -n <= count ? std::optional(foreground[size_t(count + n)]) : std::nullopt;
}

std::vector<QVRRunningApplication> XRunningApplicationsList::GetForegroundApplicationsSortedByUse()
{
    return Foreground();
}

std::vector<QVRRunningApplication> XRunningApplicationsList::GetForegroundApplicationsSortedAlphabetically()
{
    std::vector<QVRRunningApplication> result = Foreground();
    SortAlphabetically(result);
    return result;
}

std::vector<QVRRunningApplication> XRunningApplicationsList::GetAllApplicationsSortedByUse()
{
    return Records();
}

long XRunningApplicationsList::CountForegroundApplications()
{
    return long(Foreground().size());
}

std::optional<QVRRunningApplication> XRunningApplicationsList::GetNextApplication()
{
    const std::vector<QVRRunningApplication> sorted = GetForegroundApplicationsSortedAlphabetically();
    if (sorted.empty())
    {
        if (S().snapshot.front)
            return S().snapshot.front;
        return QVRRunningApplication::ThisApplication();
    }
    const std::optional<QVRRunningApplication> front = GetApplication(1);
    auto it = front ? std::find(sorted.begin(), sorted.end(), *front) : sorted.end();
    if (it == sorted.end())
    {
        QVAssertFailed("frontIndex != NSNotFound");
        return sorted.front();
    }
    ++it;
    return it == sorted.end() ? sorted.front() : *it;
}

std::optional<QVRRunningApplication>
XRunningApplicationsList::FindApplicationWithRunningApplication(const QVRRunningApplication& application)
{
    if (!application)
        return std::nullopt;
    for (const QVRRunningApplication& candidate : Records())
        if (candidate == application)
            return candidate;
    return std::nullopt;
}

std::optional<QVRRunningApplication> XRunningApplicationsList::FirstApplicationWithPath(const QString& path)
{
    if (path.isEmpty())
    {
        QVAssertFailed("path");
        return std::nullopt;
    }
    for (const QVRRunningApplication& candidate : Records())
        if (candidate.path() == path)
            return candidate;
    return std::nullopt;
}

std::optional<QVRRunningApplication>
XRunningApplicationsList::FirstApplicationWithBundleID(const QString& bundleID)
{
    for (const QVRRunningApplication& candidate : Records())
        if (candidate.bundleIdentifier().compare(bundleID, Qt::CaseInsensitive) == 0)
            return candidate;
    return std::nullopt;
}

std::vector<QVRRunningApplication>
XRunningApplicationsList::FindApplicationsWithBundleID(const QString& bundleID)
{
    std::vector<QVRRunningApplication> result;
    for (const QVRRunningApplication& candidate : Records())
        if (candidate.bundleIdentifier().compare(bundleID, Qt::CaseInsensitive) == 0)
            result.push_back(candidate);
    return result;
}

std::optional<QVRRunningApplication>
XRunningApplicationsList::FirstApplicationWithBundleIDFrom(const QStringList& bundleIDs)
{
    for (const QVRRunningApplication& candidate : Records())
        if (bundleIDs.contains(candidate.bundleIdentifier(), Qt::CaseInsensitive))
            return candidate;
    return std::nullopt;
}

std::optional<QVRRunningApplication> XRunningApplicationsList::FirstApplicationWithName(const QString& name,
                                                                                        int method)
{
    const QString bare = WithoutSuffix(name);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    for (const QVRRunningApplication& candidate : Records())
    {
        const QString& displayName = candidate.displayName();
        if (displayName.isEmpty())
            continue;
        bool matches = false;
        switch (method)
        {
        case kFindApplicationWithNameEquals:
            matches = collator.compare(displayName, bare) == 0;
            break;
        case kFindApplicationWithNameContains:
            matches = displayName.contains(bare, Qt::CaseInsensitive);
            break;
        case kFindApplicationWithNameMatchesRegex:
            matches = S().hooks.matchesPattern && S().hooks.matchesPattern(displayName, name);
            break;
        default:
            break;
        }
        if (matches)
            return candidate;
    }
    return std::nullopt;
}

void XRunningApplicationsList::hackDump(const QString& label)
{
    RunningListState& s = S();
    QVLog("XRunningApplicationsList", "Dump at %@", label);
    QVLog("XRunningApplicationsList", "front app is %@", s.frontmost.description());
    for (size_t i = 0; i < s.list.size() && i < 5; ++i)
        QVLog("XRunningApplicationsList", "app list app %lu is %@", static_cast<unsigned long>(i),
              s.list[i].description());
}
