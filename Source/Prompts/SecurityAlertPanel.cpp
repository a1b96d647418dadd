#include "Prompts/SecurityAlertPanel.h"

#include "MFramework/SecurityAlert.h"
#include "Prompts/QVAlertController.h"

namespace SecurityAlertPanel
{

void Install()
{
    SecurityAlert::SetShowHook(
        [](const SecurityAlert& alert)
        {
            // The panel floats and the caller goes on; a button's work runs once it has closed.
            QVAlertController* controller = QVAlertController::newAlertController();
            if (!controller)
                return;
            controller->setTitle(alert.title);
            controller->setExplanation(alert.explanation);
            if (!alert.button1.isEmpty())
                controller->setButton1Text(alert.button1);
            controller->setButton2Text(alert.button2);
            controller->setButton1action(alert.button1Action);
            controller->setButton2action(alert.button2Action);
            controller->Show();
        });
}

} // namespace SecurityAlertPanel
