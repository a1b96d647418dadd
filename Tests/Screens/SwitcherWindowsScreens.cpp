// The window switcher and the application launcher built as the engine builds them, over
// fixture data of the simulated desktop: the switcher on the front application's six windows
// (one marked to close, one to minimise) with twelve applications in its strip, and the
// launcher's strip of twelve installed applications, four of them running.
#include <QDir>

#include "Actions/Framework/HBaseAction.h"
#include "Actions/InterfaceControl/AApplicationLauncher.h"
#include "Actions/InterfaceControl/AWindowSwitcher.h"
#include "ApplicationLauncher/ALHUDController.h"
#include "MFramework/CopyAllApplications.h"
#include "Platform/Folders.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "ScreenRegistry.h"
#include "TestSupport.h"
#include "Themed/HUDPanel.h"
#include "WindowSwitcher/WSHUDController.h"
#include "XCAF/XRunningApplicationsList.h"

namespace SwitcherWindowsScreens
{
const char* const kApplications[] = {"Mail",  "Calendar", "Notes", "Maps",    "Music", "Photos",
                                     "Files", "Terminal", "Chess", "Weather", "Clock", "Books"};
const char* const kWindows[] = {"Inbox", "Draft to Alex", "Sent", "Quarterly report", "Trash", "Junk"};

QString EntryFolder()
{
    return Platform::DataHomeFolder() + QStringLiteral("/applications");
}

// Desktop entries for the twelve; the first `running` of them run, the first in front.
std::shared_ptr<Platform::SimulatedDesktop> Desktop(size_t running, std::vector<qint64>* pids)
{
    auto desktop = std::make_shared<Platform::SimulatedDesktop>();
    Platform::XDesktop::Install(desktop);
    QDir().mkpath(EntryFolder());
    std::vector<Platform::DesktopApplication> started;
    for (size_t i = 0; i < std::size(kApplications); ++i)
    {
        const QString name = QString::fromLatin1(kApplications[i]);
        const QString path = EntryFolder() + QStringLiteral("/qvswscreen%1.desktop").arg(name.toLower());
        TestSupport::WriteFile(path, QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=true\n").arg(name).toUtf8());
        if (i >= running)
            continue;
        Platform::DesktopApplication application;
        application.name = name;
        application.path = path;
        application.bundleIdentifier = QStringLiteral("qvswscreen") + name.toLower();
        started.push_back(application);
    }
    // The first is started last, in front.
    pids->resize(started.size());
    for (size_t i = started.size(); i-- > 0;)
        (*pids)[i] = i == 0 ? desktop->LaunchInFront(started[i]) : desktop->Launch(started[i]);
    XRunningApplicationsList::Start();
    XRunningApplicationsList::UpdateNow();
    return desktop;
}

std::unique_ptr<QWidget> WindowSwitcher()
{
    std::vector<qint64> pids;
    auto desktop = Desktop(std::size(kApplications), &pids);
    std::vector<Platform::DesktopWindow> windows;
    for (size_t i = 0; i < std::size(kWindows); ++i)
    {
        Platform::DesktopWindow window;
        window.windowNumber = qint64(100 + i);
        window.processIdentifier = pids.front();
        window.title = QString::fromLatin1(kWindows[i]);
        window.main = window.focused = i == 0;
        window.frame = QRectF(100, 100, 400, 300);
        windows.push_back(window);
    }
    desktop->SetWindows(windows);
    const std::unique_ptr<HBaseAction> action =
        HBaseAction::CreateFromPropertyList(QVariantMap{{QStringLiteral("MacroActionType"), QStringLiteral("WindowSwitcher")}});
    const auto& switcher = static_cast<const AWindowSwitcher&>(*action);
    const QString uuid = switcher.GetUUID().toString(QUuid::WithoutBraces).toUpper();
    std::unique_ptr<QWidget> shown;
    if (WSHUDController::TriggerFired(switcher, uuid, 0x100))
        if (WSHUDController* controller = WSHUDController::Current())
        {
            controller->setSelectionIndex(2);
            controller->MarkSelectionToClose();
            controller->setSelectionIndex(4);
            controller->MarkSelectionToMinimize();
            controller->setSelectionIndex(1);
            // The controller stays, so that the panel draws its items when grabbed.
            shown.reset(controller->hudPanel());
        }
    XRunningApplicationsList::Stop();
    Platform::XDesktop::Install(nullptr);
    return shown ? std::move(shown) : std::make_unique<QWidget>();
}

std::unique_ptr<QWidget> ApplicationLauncher()
{
    std::vector<qint64> pids;
    auto desktop = Desktop(4, &pids);
    CopyAllApplications::SetFoldersForTesting(QStringList{EntryFolder()});
    CopyAllApplications::ForgetCacheForTesting();
    const std::unique_ptr<HBaseAction> action = HBaseAction::CreateFromPropertyList(
        QVariantMap{{QStringLiteral("MacroActionType"), QStringLiteral("ApplicationLauncher")},
                    {QStringLiteral("ApplicationMask"), 1}});
    const auto& launcher = static_cast<const AApplicationLauncher&>(*action);
    const QString uuid = launcher.GetUUID().toString(QUuid::WithoutBraces).toUpper();
    std::unique_ptr<QWidget> shown;
    if (ALHUDController::TriggerFired(launcher, uuid, 0x100))
        if (ALHUDController* controller = ALHUDController::Current())
            shown.reset(controller->hudPanel());
    CopyAllApplications::SetFoldersForTesting(std::nullopt);
    XRunningApplicationsList::Stop();
    Platform::XDesktop::Install(nullptr);
    return shown ? std::move(shown) : std::make_unique<QWidget>();
}
} // namespace SwitcherWindowsScreens

QV_REGISTER_SCREEN(WindowSwitcherMarks, "WindowSwitcherSixWindowsMarked")
{
    return SwitcherWindowsScreens::WindowSwitcher();
}

QV_REGISTER_SCREEN(ApplicationLauncherStrip, "ApplicationLauncherTwelve")
{
    return SwitcherWindowsScreens::ApplicationLauncher();
}
