#include "XCAF/QVRRunningApplication.h"

#include <mutex>
#include <unordered_map>

#include <QCollator>
#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>

#include "Platform/ApplicationIcons.h"
#include "Platform/Clock.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XRunningApplicationsList.h"

struct QVRRunningApplication::Record
{
    qint64 pid = 0;
    QString bundleIdentifier;
    QString displayName;
    QString path;
    double launchDate = 0;
    // Written only on the main thread (creation and the list's refresh).
    mutable bool background = false;
    mutable bool everForeground = false;
    mutable bool hidden = false;
};

namespace
{

const QString kEngineBundleIdentifier = QStringLiteral("com.tollmere.quavrel.engine");

// Records are held weakly so that a process's record lives exactly as long as someone holds it.
std::mutex gMapMutex;
std::unordered_map<qint64, std::weak_ptr<QVRRunningApplication::Record>>& Map()
{
    static std::unordered_map<qint64, std::weak_ptr<QVRRunningApplication::Record>> map;
    return map;
}

QString WithoutApplicationSuffix(QString name)
{
    if (name.endsWith(QLatin1String(".app")))
        name.chop(4);
    else if (name.endsWith(QLatin1String(".xpc")))
        name.chop(4);
    return name;
}

std::shared_ptr<QVRRunningApplication::Record> MakeRecord(const Platform::DesktopApplication& application)
{
    auto record = std::make_shared<QVRRunningApplication::Record>();
    record->pid = application.processIdentifier;
    record->path = application.path;
    record->bundleIdentifier = application.bundleIdentifier.isEmpty() && !application.path.isEmpty()
                                   ? FakeBundleIDForPath(application.path)
                                   : application.bundleIdentifier;
    QString name = application.name;
    if (name.isEmpty())
        name = QFileInfo(application.path).fileName();
    record->displayName = WithoutApplicationSuffix(name);
    record->launchDate = Platform::Clock::Get().AbsoluteTime();
    record->background = application.background;
    record->everForeground = !application.background;
    record->hidden = application.hidden;
    return record;
}

const QString& EmptyString()
{
    static const QString empty;
    return empty;
}

} // namespace

QString FakeBundleIDForPath(const QString& path)
{
    if (path.isEmpty() || !path.startsWith(u'/'))
    {
        QVAssertFailed("path && path.isAbsolutePath");
        return QStringLiteral("fake.") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    }
    return QStringLiteral("qvfakebundleid") + QString(path).replace(u'/', u'.');
}

bool IsFakeBundleID(const QString& bundleIdentifier)
{
    return bundleIdentifier.startsWith(QLatin1String("qvfakebundleid."));
}

QVRRunningApplication::QVRRunningApplication(Platform::DesktopApplication application)
    : mRecord(MakeRecord(application))
{
}

QVRRunningApplication
QVRRunningApplication::RunningApplicationWithDescription(const Platform::DesktopApplication& application)
{
    const qint64 pid = application.processIdentifier;
    if (pid < 1)
    {
        QVLog("RunningApplications", "Ignoring NSRunningApplication with pid %d", int(pid));
        return {};
    }
    std::lock_guard lock(gMapMutex);
    auto& map = Map();
    if (auto found = map.find(pid); found != map.end())
    {
        // A record whose path differs belongs to an earlier process that had this identifier.
        std::shared_ptr<Record> live = found->second.lock();
        if (live && (application.path.isEmpty() || live->path == application.path))
        {
            QVLog("RunningApplicationsReuse", "Reuse NSRunningApplication %@ with pid %d", application.name,
                  int(pid));
            return QVRRunningApplication(std::move(live));
        }
    }
    // A desktop may know an application without a file (a window of another host) and then
    // names it by a bundle identifier of its own.
    if (application.path.isEmpty() && application.bundleIdentifier.isEmpty())
    {
        QVLog("RunningApplications", "Ignoring NSRunningApplication %@ with no path with pid %d",
              application.name, int(pid));
        return {};
    }
    std::shared_ptr<Record> record = MakeRecord(application);
    // Drop the entries of records that have gone, so the map stays the size of the live set.
    std::erase_if(map, [](const auto& entry) { return entry.second.expired(); });
    map[pid] = record;
    return QVRRunningApplication(std::move(record));
}

QVRRunningApplication QVRRunningApplication::RunningApplicationWithProcessIdentifier(qint64 processIdentifier)
{
    {
        std::lock_guard lock(gMapMutex);
        auto found = Map().find(processIdentifier);
        if (found != Map().end())
            if (std::shared_ptr<Record> live = found->second.lock())
                return QVRRunningApplication(std::move(live));
    }
    auto applications = Platform::XDesktop::Current().RunningApplications();
    if (!applications)
        return {};
    for (const Platform::DesktopApplication& application : *applications)
        if (application.processIdentifier == processIdentifier)
            return RunningApplicationWithDescription(application);
    return {};
}

QVRRunningApplication QVRRunningApplication::ThisApplication()
{
    // The engine is made once and kept: its identity never changes and the desktop may not
    // list it at all (no window of its own).
    static const QVRRunningApplication engine = []
    {
        auto record = std::make_shared<Record>();
        record->pid = QCoreApplication::applicationPid();
        record->path = QCoreApplication::applicationFilePath();
        record->bundleIdentifier = kEngineBundleIdentifier;
        record->displayName = WithoutApplicationSuffix(QFileInfo(record->path).fileName());
        record->launchDate = Platform::Clock::Get().AbsoluteTime();
        record->background = true;
        std::lock_guard lock(gMapMutex);
        Map()[record->pid] = record;
        return QVRRunningApplication(record);
    }();
    return engine;
}

qint64 QVRRunningApplication::processIdentifier() const
{
    return mRecord ? mRecord->pid : 0;
}

const QString& QVRRunningApplication::bundleIdentifier() const
{
    return mRecord ? mRecord->bundleIdentifier : EmptyString();
}

const QString& QVRRunningApplication::displayName() const
{
    return mRecord ? mRecord->displayName : EmptyString();
}

const QString& QVRRunningApplication::path() const
{
    return mRecord ? mRecord->path : EmptyString();
}

double QVRRunningApplication::launchDate() const
{
    return mRecord ? mRecord->launchDate : 0;
}

bool QVRRunningApplication::isBackgroundApp() const
{
    return !mRecord || mRecord->background;
}

bool QVRRunningApplication::qvr_isEverForegroundApp() const
{
    if (!mRecord)
        return false;
    if (!mRecord->background)
        mRecord->everForeground = true;
    return mRecord->everForeground;
}

void QVRRunningApplication::Refresh(const Platform::DesktopApplication& application) const
{
    if (!mRecord || application.processIdentifier != mRecord->pid ||
        mRecord->bundleIdentifier == kEngineBundleIdentifier)
        return;
    mRecord->background = application.background;
    mRecord->hidden = application.hidden;
    if (!application.background)
        mRecord->everForeground = true;
}

bool QVRRunningApplication::isHidden() const
{
    if (!mRecord || isTerminated())
        return false;
    // Asked afresh: windows are minimised and restored without the running list hearing of it.
    // A desktop that cannot tell leaves the state last seen.
    if (auto applications = Platform::XDesktop::Current().RunningApplications())
        for (const Platform::DesktopApplication& application : *applications)
            if (application.processIdentifier == mRecord->pid)
            {
                Refresh(application);
                break;
            }
    return mRecord->hidden;
}

bool QVRRunningApplication::isActive() const
{
    const std::optional<QVRRunningApplication> front = XRunningApplicationsList::GetApplication(1);
    return mRecord && front && front->processIdentifier() == mRecord->pid;
}

bool QVRRunningApplication::isTerminated() const
{
    if (!mRecord)
        return true;
    if (mRecord->pid == QCoreApplication::applicationPid())
        return false;
    return !Platform::XDesktop::Current().IsProcessRunning(mRecord->pid);
}

bool QVRRunningApplication::hide() const
{
    if (!mRecord)
        return false;
    const bool done = Platform::XDesktop::Current().SetApplicationHidden(mRecord->pid, true).ok();
    if (done)
        mRecord->hidden = true;
    return done;
}

bool QVRRunningApplication::unhide() const
{
    if (!mRecord)
        return false;
    const bool done = Platform::XDesktop::Current().SetApplicationHidden(mRecord->pid, false).ok();
    if (done)
        mRecord->hidden = false;
    return done;
}

bool QVRRunningApplication::activateWithOptions(unsigned options) const
{
    if (!mRecord)
        return false;
    auto done = Platform::XDesktop::Current().ActivateApplication(mRecord->pid, options == 1);
    if (!done)
    {
        QVLog("always", "SetFrontProcessWithOptions(%d) failed with %@ for %@", int(options), done.error(),
              description());
        return false;
    }
    return true;
}

void QVRRunningApplication::sendQuitAppleEvent() const
{
    if (!mRecord)
        return;
    // A failed send counts as the "connection invalid" error of the event layer it stands for.
    auto done = Platform::XDesktop::Current().QuitApplication(mRecord->pid);
    if (!done)
    {
        QVLog("always", "sendQuitAppleEvent %@: %@", description(), done.error());
        QVAssertFailedValue("err == noErr", -12348);
    }
}

bool QVRRunningApplication::terminate() const
{
    return mRecord && Platform::XDesktop::Current().TerminateApplication(mRecord->pid, false).ok();
}

bool QVRRunningApplication::forceTerminate() const
{
    return mRecord && Platform::XDesktop::Current().TerminateApplication(mRecord->pid, true).ok();
}

int QVRRunningApplication::compareAlphabetically(const QVRRunningApplication& other) const
{
    if (!other.mRecord)
    {
        QVAssertFailed("other");
        return 1;
    }
    if (processIdentifier() == other.processIdentifier())
        return 0;
    const QString& a = displayName();
    const QString& b = other.displayName();
    if (a.isEmpty() != b.isEmpty())
        return a.isEmpty() ? -1 : 1;
    static thread_local QCollator collator;
    const int byName = collator.compare(a, b);
    if (byName != 0)
        return byName < 0 ? -1 : 1;
    return processIdentifier() < other.processIdentifier() ? -1 : 1;
}

int QVRRunningApplication::compareLaunchDate(const QVRRunningApplication& other) const
{
    if (!other.mRecord)
    {
        QVAssertFailed("other");
        return 1;
    }
    if (processIdentifier() == other.processIdentifier())
        return 0;
    if (launchDate() != other.launchDate())
        return launchDate() < other.launchDate() ? -1 : 1;
    return compareAlphabetically(other);
}

QString QVRRunningApplication::description() const
{
    if (!mRecord)
        return QStringLiteral("(null)");
    return QStringLiteral("<QVRRunningApplication \u201C%1\u201D <%2> pid=%3 bid=%4 %5%6%7%8>")
        .arg(displayName())
        .arg(quintptr(mRecord.get()), 0, 16)
        .arg(processIdentifier())
        .arg(bundleIdentifier())
        .arg(QChar(isActive() ? u'A' : u'a'))
        .arg(QChar(isBackgroundApp() ? u'B' : u'b'))
        .arg(QChar(isHidden() ? u'H' : u'h'))
        .arg(QChar(isTerminated() ? u'T' : u't'));
}

void QVRRunningApplication::resetFrontApplicationWindow()
{
    if (XRunningApplicationsList::Stopped())
        return;
    if (std::optional<QVRRunningApplication> front = XRunningApplicationsList::GetApplication(1))
    {
        QVLog("RunningApplications", "resetFrontApplicationWindow to %@", front->description());
        front->activateOneWindow();
    }
}

std::optional<QString> QVRRunningApplication::icon() const
{
    if (!mRecord)
        return std::nullopt;
    const QString& identifier = bundleIdentifier();
    QString entry = path().endsWith(QLatin1String(".desktop")) ? path() : QString();
    if (entry.isEmpty() && !identifier.isEmpty() && !identifier.contains(u'/'))
        entry = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, identifier + QStringLiteral(".desktop"));
    if (entry.isEmpty())
        return std::nullopt;
    if (auto file = Platform::DesktopEntryIconFile(entry))
        return *file;
    return std::nullopt;
}
