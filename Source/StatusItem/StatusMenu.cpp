#include "StatusItem/StatusMenu.h"

#include <memory>

#include "StatusItem/StatusItemController.h"
#include "XCAF/XErrorHandler.h"

namespace
{
std::unique_ptr<StatusItemController> gStatusItemController;
bool gReceived = false;
} // namespace

void StatusMenu::Start()
{
    if (!gStatusItemController)
        gStatusItemController = StatusItemController::Create();
}

void StatusMenu::Stop()
{
    if (gStatusItemController)
        gStatusItemController->stop();
    gStatusItemController.reset();
}

bool StatusMenu::IsStarted()
{
    return gStatusItemController != nullptr;
}

void StatusMenu::StartExecuting()
{
    QVLog("StatusIcon", "StartExecuting");
    if (gStatusItemController)
        gStatusItemController->startRotatingIcon();
}

void StatusMenu::StopExecuting()
{
    QVLog("StatusIcon", "StopExecuting");
    if (gStatusItemController)
        gStatusItemController->stopRotatingIcon();
}

void StatusMenu::ReceivedClipboard()
{
    QVLog("StatusIcon", "ReceivedClipboard");
    gReceived = true;
    if (gStatusItemController)
        gStatusItemController->receivedClipboard();
}

bool StatusMenu::HasReceivedClipboard()
{
    return gReceived;
}

void StatusMenu::IconSetChanged()
{
    if (gStatusItemController)
        gStatusItemController->iconSetChanged();
}

QVResult<void> StatusMenu::ShowMenu()
{
    if (gStatusItemController && gStatusItemController->showMenu())
        return {};
    static bool logged = false;
    const QString message = gStatusItemController ? QStringLiteral("The status menu is not available on this system")
                                                  : QStringLiteral("The status menu is not shown");
    if (!logged)
        QVLog("always", "%@", message);
    logged = true;
    return QVFailure(message);
}

void StatusMenu::UpdateCancelMenu()
{
    if (gStatusItemController)
        gStatusItemController->updateCancelMenu();
}

void StatusMenu::SetCommands(StatusMenuCommands commands)
{
    StatusItemController::SetCommands(std::move(commands));
}

StatusItemController* StatusMenu::Controller()
{
    return gStatusItemController.get();
}
