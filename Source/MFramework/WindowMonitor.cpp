#include "MFramework/WindowMonitor.h"

#include <memory>
#include <utility>

#include <QTimer>

#include "Platform/Clock.h"
#include "Platform/Platform.h"
#include "Platform/WindowObserver.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XRunningApplicationsList.h"

namespace
{

const char* const kCategory = "WindowMonitor";
const QString kTitleKey = QStringLiteral("FrontWindowTitle");
const QStringList kApplicationNotifications{QStringLiteral("AXFocusedWindowChanged")};
const QStringList kWindowNotifications{QStringLiteral("AXTitleChanged"), QStringLiteral("AXUIElementDestroyed"),
                                       QStringLiteral("AXWindowMoved"), QStringLiteral("AXWindowResized")};
// Long titles of other clients are cut for the log.
constexpr qsizetype kLoggedTitle = 256;

int32_t gListeningCount = 0;
qint64 gCurrentProcess = 0;
std::unique_ptr<Platform::XWindowObserver> gObserver;
bool gProcessObserved = false;
// The watched window, 0 when none. Forgetting a process's observer stops the window's
// notifications but remembers the window, so that the next process's window (or its having none)
// counts as a change of window.
qint64 gFocusedWindow = 0;
bool gWindowWatched = false;
std::optional<QString> gTitle;
int gObservingCount = 0;
// Bumped by every reset, so that queued work of an earlier watch does nothing.
uint64_t gGeneration = 0;

QString Logged(const std::optional<QString>& title)
{
    return title ? title->left(kLoggedTitle) : QStringLiteral("(null)");
}

void Post(const QString& name, const std::optional<QString>& title, bool emptyWhenNone)
{
    std::optional<QVariantMap> info;
    if (title)
        info = QVariantMap{{kTitleKey, *title}};
    else if (emptyWhenNone)
        info = QVariantMap{{kTitleKey, QStringLiteral("")}};
    XNotificationCenter::PostNotification(name, info, true);
}

bool AddApplicationList()
{
    bool all = true;
    for (const QString& name : kApplicationNotifications)
    {
        const bool added = gObserver->AddApplicationNotification(name);
        if (added)
            ++gObservingCount;
        all = all && added;
        QVLog(kCategory, "WindowMonitor Observe notification count now %d: %@ on element %@ observer %@ gives %d",
              gObservingCount, name, QString::number(gCurrentProcess), QString::number(gCurrentProcess),
              added ? 0 : -25200);
    }
    return all;
}

void RemoveApplicationList()
{
    for (const QString& name : kApplicationNotifications)
    {
        gObserver->RemoveApplicationNotification(name);
        --gObservingCount;
        QVLog(kCategory, "WindowMonitor Remove notification count now %d: %@ on element %@ observer %@ gives %d",
              gObservingCount, name, QString::number(gCurrentProcess), QString::number(gCurrentProcess), 0);
    }
}

void AddWindowList(qint64 window)
{
    for (const QString& name : kWindowNotifications)
    {
        const bool added = gObserver->AddWindowNotification(window, name);
        if (added)
            ++gObservingCount;
        QVLog(kCategory, "WindowMonitor Observe notification count now %d: %@ on element %@ observer %@ gives %d",
              gObservingCount, name, QString::number(window), QString::number(gCurrentProcess), added ? 0 : -25200);
    }
}

void RemoveWindowList(qint64 window)
{
    for (const QString& name : kWindowNotifications)
    {
        gObserver->RemoveWindowNotification(window, name);
        --gObservingCount;
        QVLog(kCategory, "WindowMonitor Remove notification count now %d: %@ on element %@ observer %@ gives %d",
              gObservingCount, name, QString::number(window), QString::number(gCurrentProcess), 0);
    }
}

void UpdateWindow(qint64 window)
{
    if (window != 0 && !(gObserver && gObserver->IsStandardWindow(window)))
        window = 0;
    bool windowChanged = false;
    if (window != gFocusedWindow)
    {
        QVLog(kCategory, "WindowMonitor UpdateWindowTitleTo changed from %@ to %@", QString::number(gFocusedWindow),
              QString::number(window));
        if (gWindowWatched)
        {
            QVLog(kCategory, "WindowMonitor remove observers from %@", QString::number(gFocusedWindow));
            RemoveWindowList(gFocusedWindow);
            gWindowWatched = false;
        }
        gFocusedWindow = window;
        windowChanged = true;
    }
    if (gFocusedWindow != 0 && !gWindowWatched)
    {
        QVLog(kCategory, "WindowMonitor Add Window Notifications for %@", QString::number(gFocusedWindow));
        AddWindowList(gFocusedWindow);
        gWindowWatched = true;
    }
    const std::optional<QString> title =
        gFocusedWindow != 0 && gObserver ? gObserver->WindowTitle(gFocusedWindow) : std::nullopt;
    QVLog(kCategory, "WindowMonitor New Title is %@", Logged(title));
    if (windowChanged)
    {
        QVLog(kCategory, "WindowMonitor Post About Focused Window Change %@!", Logged(title));
        Post(QStringLiteral("QV_FrontWindowChanges"), title, true);
    }
    if (title != gTitle)
    {
        gTitle = title;
        Post(QStringLiteral("QV_FrontWindowTitleChanges"), title, false);
        QVLog(kCategory, "WindowMonitor Post About Focused Window Title Change %@!", Logged(title));
    }
}

void ForgetCurrentObserver()
{
    if (gObserver)
    {
        if (gWindowWatched)
            RemoveWindowList(gFocusedWindow);
        if (gProcessObserved)
            RemoveApplicationList();
    }
    gWindowWatched = false;
    gProcessObserved = false;
    gObserver.reset();
    gCurrentProcess = 0;
}

void Notification(qint64 element, const QString& name)
{
    QVLog(kCategory, "WindowMonitor Notification: %@ on element %@", name, QString::number(element));
    if (name == QLatin1String("AXTitleChanged"))
    {
        const std::optional<QString> before = gTitle;
        UpdateWindow(element);
        if (gTitle != before)
        {
            QVLog(kCategory, "WindowMonitor Post About Focused Window’s Title Changed %@!", Logged(gTitle));
            Post(QStringLiteral("QV_FrontWindowsTitleChanged"), gTitle, true);
        }
    }
    else if (name == QLatin1String("AXFocusedWindowChanged"))
    {
        UpdateWindow(element);
    }
    else if (name == QLatin1String("AXUIElementDestroyed"))
    {
        QVLog(kCategory, "WindowMonitor Notification: kAXUIElementDestroyedNotification on element %@, focused window is %@",
              QString::number(element), QString::number(gFocusedWindow));
        if (element != 0 && element == gFocusedWindow)
        {
            QVLog(kCategory, "%@", "WindowMonitor Notification: kAXUIElementDestroyedNotification on focused window");
            if (gWindowWatched)
                RemoveWindowList(gFocusedWindow);
            gWindowWatched = false;
            gFocusedWindow = 0;
            UpdateWindow(0);
        }
    }
    else if (name == QLatin1String("AXWindowMoved") || name == QLatin1String("AXWindowResized"))
    {
        QVLog(kCategory, "%@", "WindowMonitor Post About Focused Window’s Frame Changed");
        Post(QStringLiteral("QV_FrontWindowsFrameChanged"), gTitle, true);
    }
}

qint64 FrontProcess()
{
    const std::optional<QVRRunningApplication> front = XRunningApplicationsList::GetApplication(1);
    return front ? front->processIdentifier() : 0;
}

void ObserveCurrentProcess()
{
    if (AddApplicationList())
    {
        gProcessObserved = true;
        UpdateWindow(gObserver->FocusedWindow());
        return;
    }
    QVLog(kCategory, "%@", "ObserveCurrentProcess failed");
    const qint64 captured = gCurrentProcess;
    const uint64_t generation = gGeneration;
    Platform::Clock::Get().After(0.05,
                                 [captured, generation]
                                 {
                                     if (generation != gGeneration)
                                         return;
                                     QVLog(kCategory, "%@", "ObserveCurrentProcess maybe try again");
                                     if (gCurrentProcess != captured || !gObserver || gProcessObserved)
                                     {
                                         QVLog(kCategory, "%@", "ObserveCurrentProcess abort try again 1");
                                         return;
                                     }
                                     if (FrontProcess() != captured)
                                     {
                                         QVLog(kCategory, "%@",
                                               "ObserveCurrentProcess abort try again different process");
                                         return;
                                     }
                                     QVLog(kCategory, "%@", "ObserveCurrentProcess try again");
                                     ObserveCurrentProcess();
                                 });
}

} // namespace

void WindowMonitor::Listen()
{
    QVLog("RunningApplicatioNotification", "WindowMonitor::Listen %d", gListeningCount);
    if (gListeningCount++ == 0)
    {
        QVLog(kCategory, "%@", "WindowMonitor Start Listening");
        UpdateForApp(XRunningApplicationsList::GetApplication(1));
    }
}

void WindowMonitor::Unlisten()
{
    QVLog("RunningApplicatioNotification", "WindowMonitor::Unlisten %d", gListeningCount);
    QVAssertText(gListeningCount > 0, "gListeningCount > 0");
    if (gListeningCount <= 0)
        return;
    if (gListeningCount-- == 1)
    {
        const uint64_t generation = gGeneration;
        QTimer::singleShot(0, [generation]
                           {
                               if (generation != gGeneration || gListeningCount != 0)
                                   return;
                               QVLog(kCategory, "%@", "WindowMonitor Stop Listening");
                               ForgetCurrentObserver();
                               gTitle.reset();
                           });
    }
}

int WindowMonitor::ListenerCount()
{
    return gListeningCount;
}

void WindowMonitor::UpdateForApp(const std::optional<QVRRunningApplication>& application)
{
    QVAssertMainThread();
    if (gListeningCount == 0)
        return;
    const qint64 process = application ? application->processIdentifier() : 0;
    if (process == gCurrentProcess)
        return;
    QVLog(kCategory, "WindowMonitor Monitor %@", application ? application->displayName() : QString());
    QVLog(kCategory, "RegisterProcess %d", int(process));
    ForgetCurrentObserver();
    gCurrentProcess = process;
    if (process == 0)
        return;
    QVResult<std::unique_ptr<Platform::XWindowObserver>> observer = Platform::XWindowObserver::Create(
        process, [](qint64 window, const QString& name) { Notification(window, name); });
    if (!observer)
    {
        static bool told = false;
        if (!std::exchange(told, true))
            QVLog("always", "%@", observer.error());
        QVAssertFailed("false");
        return;
    }
    gObserver = std::move(*observer);
    ObserveCurrentProcess();
}

std::optional<QString> WindowMonitor::WindowTitle()
{
    QVAssertText(gListeningCount > 0, "gListeningCount > 0");
    return gTitle;
}

int WindowMonitor::ObservingCount()
{
    return gObservingCount;
}

qint64 WindowMonitor::CurrentProcessIdentifier()
{
    return gCurrentProcess;
}

void WindowMonitor::ResetForTesting()
{
    ++gGeneration;
    ForgetCurrentObserver();
    gFocusedWindow = 0;
    gListeningCount = 0;
    gTitle.reset();
    gObservingCount = 0;
}
