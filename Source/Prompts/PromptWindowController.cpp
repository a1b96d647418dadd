#include "Prompts/PromptWindowController.h"

#include <QApplication>

#include "HIFramework/EngineWindowHandling.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowExtensions.h"

PromptWindowController::~PromptWindowController()
{
    qApp->removeEventFilter(this);
    if (QVWindow* shown = window())
        shown->removeEventFilter(this);
}

void PromptWindowController::Kill()
{
    if (mClosed)
        return;
    if (QVWindow* shown = window())
        shown->close();
    else
        WindowWillClose();
}

void PromptWindowController::EndWindow()
{
    if (QVWindow* shown = window())
    {
        qvr::SaveWindowPositionAndSizeToPref(shown, mLocation);
        if (mFront == FrontOnClose::GiveBack)
            EngineWindowHandling::RemoveAndResetFrontWindow(shown);
    }
    if (mShown)
        qvr::removeWindowController(this);
    else
        deleteLater();
}
