#include "Feedback/QVDiagnosticsWindowController.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>

#include "Defines/QVOpen.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowExtensions.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"

QVDiagnosticsWindowController::QVDiagnosticsWindowController() = default;

QVDiagnosticsWindowController::~QVDiagnosticsWindowController()
{
    if (QVWindow* shown = window())
        shown->deleteLater();
}

void QVDiagnosticsWindowController::InstallClasses()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QVLayoutLoader::RegisterOwnerClass(QVDiagnosticsWindowController::staticMetaObject,
                                       [] { return new QVDiagnosticsWindowController; });
}

QVDiagnosticsWindowController* QVDiagnosticsWindowController::Shown()
{
    return qvr::windowControllerWithClass<QVDiagnosticsWindowController>();
}

void QVDiagnosticsWindowController::Ask(const QStringList& files, const QString& email,
                                        std::function<void(const QVDiagnostics::Answer&)> answered)
{
    InstallClasses();
    auto* controller = new QVDiagnosticsWindowController;
    if (!qvr::qvr_cachedNibNamed(QStringLiteral("QVDiagnosticsWindow"), controller) || !controller->window())
    {
        QVAssertText(false, "window");
        delete controller;
        answered({QVDiagnosticsWindowResult::kIgnore, email, false});
        return;
    }
    controller->mAnswered = std::move(answered);
    controller->setFiles(files);
    if (controller->i_emailField)
        controller->i_emailField->setStringValue(email);
    QVWindow* window = controller->window();
    window->installEventFilter(controller);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
    {
        // Centred, in the bottom-up screen coordinates of window frames.
        const QRectF area = screen->availableGeometry();
        const QRectF frame = window->frame();
        window->setFrame(QRectF(area.center().x() - frame.width() / 2,
                                area.height() - (area.center().y() + frame.height() / 2), frame.width(),
                                frame.height()));
    }
    qvr::addWindowController(controller);
    // Modal for the application: nothing else is edited until the question is answered.
    window->setWindowModality(Qt::ApplicationModal);
    window->makeKeyAndOrderFront(nullptr);
}

void QVDiagnosticsWindowController::setFiles(const QStringList& files)
{
    QVAssertText(!files.isEmpty(), "files.count");
    i_files = files;
    if (i_sendButton)
        i_sendButton->setTitle(qvr::localized(files.size() == 1 ? QStringLiteral("SendDiagnosticSendReport")
                                                                : QStringLiteral("SendDiagnosticSendReports")));
}

void QVDiagnosticsWindowController::doSend(QObject*)
{
    End(QVDiagnosticsWindowResult::kSend);
}

void QVDiagnosticsWindowController::doIgnore(QObject*)
{
    End(QVDiagnosticsWindowResult::kIgnore);
}

void QVDiagnosticsWindowController::doView(QObject*)
{
    for (const QString& file : i_files)
        qvr::qvOpen(QUrl::fromLocalFile(file));
}

void QVDiagnosticsWindowController::End(QVDiagnosticsWindowResult result)
{
    std::function<void(const QVDiagnostics::Answer&)> answered = std::exchange(mAnswered, nullptr);
    if (answered)
        answered({result, i_emailField ? i_emailField->stringValue() : QString(),
                  i_notAgainCheckbox && i_notAgainCheckbox->state() == 1});
    if (QVWindow* shown = window(); shown && shown->isVisible())
        shown->performClose(nullptr);
}

bool QVDiagnosticsWindowController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window() && event->type() == QEvent::Close)
    {
        End(QVDiagnosticsWindowResult::kIgnore);
        qvr::removeWindowController(this);
    }
    return QVWindowController::eventFilter(watched, event);
}
