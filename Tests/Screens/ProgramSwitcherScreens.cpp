// The application switcher in its four layouts, built as the engine builds it, over twelve
// fixture applications of the simulated desktop (ten running, two installed only), with a quit
// mark, a relaunch, the force-quit question and a hidden application.
#include <QDir>

#include "Actions/Framework/HBaseAction.h"
#include "Actions/InterfaceControl/AProgramSwitcher.h"
#include "MFramework/QVExcludedApplications.h"
#include "MFramework/XApplicationList.h"
#include "Platform/Folders.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "ProgramSwitcher/PSHUDController.h"
#include "ScreenRegistry.h"
#include "TestSupport.h"
#include "Themed/HUDPanel.h"
#include "XCAF/XRunningApplicationsList.h"

namespace ProgramSwitcherScreens
{
const char* const kNames[] = {"Mail",  "Calendar", "Notes", "Maps",    "Music",  "Photos",
                              "Files", "Terminal", "Chess", "Weather", "Clock",  "Books"};

std::unique_ptr<QWidget> Shown(const char* windowType)
{
    auto desktop = std::make_shared<Platform::SimulatedDesktop>();
    Platform::XDesktop::Install(desktop);
    const QString folder = Platform::DataHomeFolder() + QStringLiteral("/applications");
    QDir().mkpath(folder);
    XApplicationList included;
    for (size_t i = 0; i < std::size(kNames); ++i)
    {
        const QString name = QString::fromLatin1(kNames[i]);
        const QString path = folder + QStringLiteral("/qvscreen%1.desktop").arg(name.toLower());
        TestSupport::WriteFile(path, QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=true\n").arg(name).toUtf8());
        if (i >= 10)
        {
            included.Append(XApplicationIdentifier(path));
            continue;
        }
        Platform::DesktopApplication application;
        application.name = name;
        application.path = path;
        application.bundleIdentifier = QStringLiteral("qvscreen") + name.toLower();
        application.hidden = i == 5;
        desktop->LaunchInFront(application);
    }
    XRunningApplicationsList::Start();
    XRunningApplicationsList::UpdateNow();
    QVExcludedApplications::ResetForTesting();

    QVariantMap keys{{QStringLiteral("MacroActionType"), QStringLiteral("ProgramSwitcher")},
                     {QStringLiteral("WindowType"), QString::fromLatin1(windowType)},
                     {QStringLiteral("IncludedApplications"), included.CopyToPropertyList()}};
    const std::unique_ptr<HBaseAction> action = HBaseAction::CreateFromPropertyList(keys);
    const auto& switcher = static_cast<const AProgramSwitcher&>(*action);
    const QString uuid = switcher.GetUUID().toString(QUuid::WithoutBraces).toUpper();
    std::unique_ptr<QWidget> shown;
    if (PSHUDController::TriggerFired(switcher, uuid, 0x100))
        if (PSHUDController* controller = PSHUDController::Current())
        {
            controller->setSelectionIndex(2);
            controller->MarkSelectionToQuit(false);
            controller->MarkSelectionToLaunch(false);
            controller->setSelectionIndex(3);
            controller->MarkSelectionToQuit(false);
            controller->setSelectionIndex(1);
            controller->MarkSelectionToForceQuit(false);
            // The controller stays, so that the panel draws its items when grabbed.
            shown.reset(controller->hudPanel());
        }
    XRunningApplicationsList::Stop();
    Platform::XDesktop::Install(nullptr);
    return shown ? std::move(shown) : std::make_unique<QWidget>();
}
} // namespace ProgramSwitcherScreens

QV_REGISTER_SCREEN(ProgramSwitcherGrid, "ProgramSwitcherIconGrid")
{
    return ProgramSwitcherScreens::Shown("IconGrid");
}

QV_REGISTER_SCREEN(ProgramSwitcherRow, "ProgramSwitcherHorizontalIcons")
{
    return ProgramSwitcherScreens::Shown("HorizontalIcons");
}

QV_REGISTER_SCREEN(ProgramSwitcherList, "ProgramSwitcherVerticalList")
{
    return ProgramSwitcherScreens::Shown("VerticalList");
}

QV_REGISTER_SCREEN(ProgramSwitcherCoverFlow, "ProgramSwitcherCoverFlow")
{
    return ProgramSwitcherScreens::Shown("CoverFlow");
}
