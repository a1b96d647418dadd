#include "Prompts/QVEngineWindows.h"

#include "HIFramework/EngineWindowHandling.h"
#include "Prompts/DisplayProgressPanelController.h"
#include "Prompts/QVAlertController.h"

QVResult<std::unique_ptr<HAlertWindowController>> QVEngineWindows::NewAlert(const HAlertContents& contents)
{
    QVAlertController* controller = QVAlertController::newAlertController();
    if (!controller)
        return QVFailure(EngineWindowNotAvailable(QStringLiteral("alert window")));
    controller->setTitle(contents.title);
    controller->setExplanation(contents.explanation);
    controller->setButton1Text(contents.button1);
    controller->setButton2Text(contents.button2);
    controller->setNextEngineWindow(contents.nextEngineWindow);
    std::unique_ptr<HAlertWindowController> handle = controller->NewHandle();
    controller->Show();
    return handle;
}

QVResult<void> QVEngineWindows::DisplayProgress(const QString& title, double progress)
{
    return DisplayProgressPanelController::DisplayWithTitle(title, progress);
}

void QVEngineWindows::InstallEngineWindows()
{
    HEngineWindows::Install(std::make_shared<QVEngineWindows>());
    EngineWindowHandling::Install();
}
