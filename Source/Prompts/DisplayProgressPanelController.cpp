#include "Prompts/DisplayProgressPanelController.h"

#include <QApplication>
#include <QEvent>

#include "Actions/Executor/HEngineWindows.h"
#include "Defines/QVPreferences.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowExtensions.h"
#include "HIFramework/PromptWindowPlacement.h"
#include "XCAF/XErrorHandler.h"

namespace
{
QPointer<DisplayProgressPanelController>& HeldProgressPanel()
{
    static QPointer<DisplayProgressPanelController> held;
    return held;
}

const QVPreferences::PreferenceID& ProgressPanelFrameID()
{
    static const QVPreferences::PreferenceID id{QString::fromLatin1(QVPreferences::kEngineDomain),
                                                QStringLiteral("DisplayProgressController")};
    return id;
}

DisplayProgressPanelController* NewProgressPanel()
{
    auto* controller = new DisplayProgressPanelController;
    if (!qvr::qvr_cachedNibNamed(QStringLiteral("DisplayProgress"), controller) || !controller->window() ||
        !controller->titleField() || !controller->progressIndicator() || !controller->indeterminateProgressIndicator())
    {
        QVLog("always", "The progress window could not be built");
        delete controller;
        return nullptr;
    }
    QVWindow* window = controller->window();
    if (qvr::WindowPositionFromPref(ProgressPanelFrameID()).height() > 1)
        qvr::SetWindowPositionFromPref(window, ProgressPanelFrameID());
    PromptWindowPlacement placement(window, false);
    ASetNextEngineWindow::ExecuteActionOnWindow(placement);
    qvr::MoveWindowOntoScreen(window);
    qvr::addWindowController(controller);
    window->show();
    window->raise();
    return controller;
}
} // namespace

DisplayProgressPanelController::DisplayProgressPanelController() = default;

DisplayProgressPanelController::~DisplayProgressPanelController()
{
    if (QVWindow* shown = window())
        shown->removeEventFilter(this);
}

DisplayProgressPanelController* DisplayProgressPanelController::Current()
{
    DisplayProgressPanelController* held = HeldProgressPanel();
    return held && !held->mClosing ? held : nullptr;
}

QVResult<void> DisplayProgressPanelController::DisplayWithTitle(const QString& title, double progress)
{
    QVAssertMainThread();
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return QVFailure(EngineWindowNotAvailable(QStringLiteral("progress window")));
    DisplayProgressPanelController* controller = Current();
    if (!controller)
    {
        // Closing at 100 % what is not showing shows nothing.
        if (progress >= 100)
            return {};
        controller = NewProgressPanel();
        if (!controller)
            return QVFailure(EngineWindowNotAvailable(QStringLiteral("progress window")));
        HeldProgressPanel() = controller;
    }
    controller->Update(title, progress);
    return {};
}

void DisplayProgressPanelController::awakeFromNib()
{
    QVWindow* shown = window();
    if (!shown)
        return;
    // Floats above every window and leaves the keyboard with the program the user is in.
    shown->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus);
    shown->setAttribute(Qt::WA_ShowWithoutActivating);
    shown->setWindowModality(Qt::NonModal);
    shown->installEventFilter(this);
}

void DisplayProgressPanelController::Update(const QString& title, double progress)
{
    if (i_title)
        i_title->setStringValue(title.isEmpty() ? QStringLiteral("Quavrel Macro Progress") : title);
    if (progress < 0)
    {
        i_progressIndicator->setHidden(true);
        i_indeterminateProgressIndicator->setHidden(false);
        i_indeterminateProgressIndicator->startAnimation(nullptr);
    }
    else if (progress < 100)
    {
        i_indeterminateProgressIndicator->stopAnimation(nullptr);
        i_indeterminateProgressIndicator->setHidden(true);
        i_progressIndicator->setDoubleValue(progress);
        i_progressIndicator->setHidden(false);
    }
    else
        doClose(nullptr);
}

void DisplayProgressPanelController::doClose(QObject*)
{
    if (mClosing)
        return;
    mClosing = true;
    if (QVWindow* shown = window())
        shown->close();
    else
        WindowWillClose();
}

bool DisplayProgressPanelController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window() && event->type() == QEvent::Close)
        WindowWillClose();
    return QVWindowController::eventFilter(watched, event);
}

void DisplayProgressPanelController::WindowWillClose()
{
    mClosing = true;
    if (i_indeterminateProgressIndicator)
        i_indeterminateProgressIndicator->stopAnimation(nullptr);
    if (QVWindow* shown = window())
        qvr::SaveWindowPositionAndSizeToPref(shown, ProgressPanelFrameID());
    qvr::removeWindowController(this);
}
