#include "EditorKit/ErrorAlert.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include "Defines/QVUserNotifications.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowExtensions.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"

namespace
{
QPointer<QMessageBox> gApplicationModal;

void ShowAlert(QMessageBox::Icon icon, QVWindow* window, const QString& title, const QString& text,
               ErrorAlert::Done done)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
    {
        // No place to show it: said in the log, and the caller goes on.
        QVLog("always", "%@: %@", qvr::localized(title), qvr::localized(text));
        if (done)
            done();
        return;
    }
    auto* alert = new QMessageBox(icon, QString(), qvr::localized(title), QMessageBox::NoButton, window);
    alert->setObjectName(QStringLiteral("ErrorAlert"));
    alert->setInformativeText(qvr::localized(text));
    alert->addButton(qvr::localized(QStringLiteral("qvOKButton")), QMessageBox::AcceptRole);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    const auto finished = [done](int) {
        if (done)
            done();
    };
    if (window)
    {
        qvr::qvr_safeBeginSheetModalForWindow(alert, window, finished);
        return;
    }
    // open() would make it window-modal; shown application-modal it still returns at once.
    alert->setWindowModality(Qt::ApplicationModal);
    QObject::connect(alert, &QDialog::finished, alert, finished, Qt::SingleShotConnection);
    gApplicationModal = alert;
    alert->show();
}
} // namespace

void ErrorAlert::Error(QVWindow* window, const QString& title, const QString& text, Done done)
{
    ShowAlert(QMessageBox::Warning, window, title, text, std::move(done));
}

void ErrorAlert::Critical(QVWindow* window, const QString& title, const QString& text, Done done)
{
    ShowAlert(QMessageBox::Critical, window, title, text, std::move(done));
}

void ErrorAlert::Message(QVWindow* window, const QString& title, const QString& text, bool notify, Done done)
{
    if (notify)
    {
        QVUserNotifications::Notify(qvr::localized(title), qvr::localized(text));
        if (done)
            done();
        return;
    }
    ShowAlert(QMessageBox::Information, window, title, text, std::move(done));
}

QMessageBox* ErrorAlert::CurrentApplicationModalAlert()
{
    return gApplicationModal;
}
