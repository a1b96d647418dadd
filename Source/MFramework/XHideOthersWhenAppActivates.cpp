#include "MFramework/XHideOthersWhenAppActivates.h"

#include <memory>

#include "MFramework/HideOthersWatcher.h"
#include "MFramework/XApplicationIdentifier.h"
#include "Platform/Clock.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XRunningApplicatioNotification.h"

namespace
{

// The watcher stays referenced after its one change, until the next request.
std::shared_ptr<HideOthersWatcher>& Watcher()
{
    static std::shared_ptr<HideOthersWatcher> watcher;
    return watcher;
}

} // namespace

void XHideOthersWhenAppActivates::HideOthersWhenAppActivates(const XApplicationIdentifier& application)
{
    if (Watcher())
    {
        Watcher()->StopWatching();
        Watcher().reset();
    }
    if (application.IsFrontmost())
    {
        application.HideOthers(true);
        return;
    }
    if (std::optional<QString> path = application.GetPath())
    {
        Watcher() = std::make_shared<HideOthersWatcher>(*path);
        Watcher()->StartWatching();
    }
}

void HideOthersWatcher::StartWatching()
{
    XRunningApplicatioNotification::AddFrontAppChangedWatcher(shared_from_this());
}

void HideOthersWatcher::StopWatching()
{
    XRunningApplicatioNotification::RemoveFrontAppChangedWatcher(this);
}

void HideOthersWatcher::handleFrontAppChangedTo(const QVRRunningApplication& now,
                                                const QVRRunningApplication&)
{
    QVAssertText(!mPath.isEmpty(), "i_path");
    if (now.path() == mPath)
    {
        QVLog("HideOthersWatcher", "HandleFrontAppChanged gHideOthersWatcher is %@ so will hide others",
              now.description());
        const QVRRunningApplication front = now;
        Platform::Clock::Get().After(
            0.1,
            [front]
            {
                front.activateAllWindows();
                Platform::Clock::Get().After(
                    0.1,
                    [front]
                    {
                        QVLog("HideOthersWatcher",
                              "HandleFrontAppChanged gHideOthersWatcher is %@ so now hide others",
                              front.description());
                        XApplicationIdentifier(front).HideOthers(true);
                    });
            });
    }
    else
        QVLog("HideOthersWatcher", "HandleFrontAppChanged gHideOthersWatcher is %@ but front app is %@ (%@)",
              mPath, now.description(), now.path());
    StopWatching();
}
