#include "Conditions/ConditionDesktop.h"

#include "MFramework/ScreenInfo.h"
#include "MFramework/XApplicationIdentifier.h"
#include "XCAF/XErrorHandler.h"

using Platform::DesktopWindow;
using Platform::XDesktop;

namespace
{

// The windows of every application, or why they cannot be read. Other applications' windows
// need the accessibility permission.
QVResult<std::vector<DesktopWindow>> AllWindows()
{
    XDesktop& desktop = XDesktop::Current();
    auto windows = desktop.Windows();
    if (!windows)
        return QVFailure(windows.error());
    if (!desktop.HasAccessibilityPermission())
        return QVFailure(
            QStringLiteral("Reading other applications' windows needs the accessibility permission"));
    return windows;
}

} // namespace

QVResult<std::optional<qint64>> ConditionDesktop::FrontProcess()
{
    const auto applications = XDesktop::Current().RunningApplications();
    if (!applications)
        return QVFailure(applications.error());
    for (const auto& application : *applications)
        if (!application.background)
            return std::optional<qint64>(application.processIdentifier);
    return std::optional<qint64>();
}

QVResult<std::optional<qint64>> ConditionDesktop::TargetProcess(bool frontApplication,
                                                                const XApplicationIdentifier& application)
{
    if (frontApplication)
        return FrontProcess();
    // The identity's look-up cannot say that the desktop failed: ask the desktop first.
    const auto applications = XDesktop::Current().RunningApplications();
    if (!applications)
        return QVFailure(applications.error());
    qint64 pid = 0;
    if (!application.GetPID(pid, 1))
        return std::optional<qint64>();
    return std::optional<qint64>(pid);
}

QVResult<std::optional<DesktopWindow>> ConditionDesktop::FocusedOrMainWindow(qint64 processIdentifier)
{
    const auto windows = AllWindows();
    if (!windows)
        return QVFailure(windows.error());
    for (const bool wantFocused : {true, false})
        for (const DesktopWindow& window : *windows)
            if (window.processIdentifier == processIdentifier && (wantFocused ? window.focused : window.main))
                return std::optional<DesktopWindow>(window);
    return std::optional<DesktopWindow>();
}

QVResult<std::vector<DesktopWindow>> ConditionDesktop::GoodWindows(qint64 processIdentifier)
{
    if (const auto readable = AllWindows(); !readable)
        return QVFailure(readable.error());
    auto list = ScreenInfo::NewGoodWindowList(processIdentifier);
    if (!list)
        return QVFailure(Platform::DesktopNotAvailable(QStringLiteral("Listing windows")));
    return std::move(*list);
}

void ConditionDesktop::LogUnreadable(const char* condition, const QString& message)
{
    QVLog("always", "%s condition cannot read the desktop and is false: %@", condition, message);
}
