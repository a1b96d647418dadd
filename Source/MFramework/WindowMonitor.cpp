#include "MFramework/WindowMonitor.h"

#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"

namespace
{

int gListeners = 0;
int gUpdates = 0;
std::optional<QString> gTitle;

} // namespace

void WindowMonitor::Listen()
{
    ++gListeners;
}

void WindowMonitor::Unlisten()
{
    QVAssertMessage(gListeners > 0, "ListenerCount() > 0");
    if (gListeners > 0)
        --gListeners;
}

int WindowMonitor::ListenerCount()
{
    return gListeners;
}

void WindowMonitor::UpdateForApp(const std::optional<QVRRunningApplication>&)
{
    ++gUpdates;
}

std::optional<QString> WindowMonitor::WindowTitle()
{
    return gTitle;
}

void WindowMonitor::SetWindowTitle(const std::optional<QString>& title)
{
    if (title == gTitle)
        return;
    gTitle = title;
    if (gListeners == 0)
        return;
    QVariantMap userInfo;
    if (title)
        userInfo.insert(QStringLiteral("FrontWindowTitle"), *title);
    XNotificationCenter::PostApplicationInternalNotification(QStringLiteral("QV_FrontWindowTitleChanges"), QVariant(),
                                                             userInfo);
}

int WindowMonitor::UpdateCountForTesting()
{
    return gUpdates;
}

void WindowMonitor::ResetForTesting()
{
    gListeners = 0;
    gUpdates = 0;
    gTitle.reset();
}
