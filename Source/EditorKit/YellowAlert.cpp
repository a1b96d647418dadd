#include "EditorKit/YellowAlert.h"

#include <set>

#include <QApplication>
#include <QPointer>

#include "EditorKit/YellowAlertController.h"
#include "EditorKit/EditorWindow.h"
#include "XCAF/XErrorHandler.h"

namespace
{
const QString kAlways = QStringLiteral("always");
// Never cleared: each warning shows once per run.
std::set<QString> gSeenBannerCodes;
QPointer<YellowAlertController> gCurrent;
std::function<QVWindow*()> gFrontmostHook;
} // namespace

QVWindow* YellowAlert::FrontmostEditorWindow()
{
    if (gFrontmostHook)
        return gFrontmostHook();
    EditorWindow* front = EditorWindow::Front();
    return front ? front->editorWindow() : nullptr;
}

void YellowAlert::SetFrontmostEditorWindowHook(std::function<QVWindow*()> hook)
{
    gFrontmostHook = std::move(hook);
}

void YellowAlert::DisplayAlert(const QString& code, bool evenIfSeen, const QString& text, const QString& helpURL,
                               const QString& buttonTitle, std::function<void()> block)
{
    DisplayAlert(code, evenIfSeen, text, helpURL, kNone, buttonTitle, std::move(block));
}

void YellowAlert::DisplayAlert(const QString& code, bool evenIfSeen, const QString& text, const QString& helpURL,
                               int, const QString& buttonTitle, std::function<void()> block)
{
    if (!evenIfSeen && Seen(code))
        return;
    gSeenBannerCodes.insert(code);
    if (gCurrent)
    {
        if (gCurrent->code() == code)
            return;
        gCurrent->Kill();
    }
    QVLog("always", "Banner %@: %@", code, text);
    // Without a GUI application (the engine's tests, a headless run) the banner is only logged.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    auto* controller = new YellowAlertController;
    if (!controller->Load())
    {
        delete controller;
        return;
    }
    gCurrent = controller;
    controller->setCode(code);
    controller->setHelpURL(helpURL);
    controller->setButtonTask(buttonTitle.isEmpty() ? std::function<void()>() : std::move(block));
    controller->SetUp(text, buttonTitle);
    controller->MoveToWindow();
}

bool YellowAlert::Seen(const QString& code)
{
    return code != kAlways && gSeenBannerCodes.count(code) != 0;
}

void YellowAlert::CancelAlert(const QString& code)
{
    if (gCurrent && gCurrent->code() == code)
        gCurrent->Kill();
}

void YellowAlert::EditorWindowActivated()
{
    if (!gCurrent)
        return;
    QVWindow* window = gCurrent->currentWindow();
    if (window && window->isVisible())
        gCurrent->MoveToWindow();
    else
        gCurrent->Kill();
}

YellowAlertController* YellowAlert::Current()
{
    return gCurrent;
}

void YellowAlert::Forget()
{
    gCurrent = nullptr;
}

bool YellowAlert::PressButton(const QString& code)
{
    if (!gCurrent || gCurrent->code() != code || !gCurrent->button())
        return false;
    gCurrent->doButton(gCurrent->button());
    return true;
}

void YellowAlert::ResetForTesting()
{
    gSeenBannerCodes.clear();
    if (gCurrent)
    {
        YellowAlertController* controller = gCurrent;
        controller->Kill();
        delete controller;
    }
}
