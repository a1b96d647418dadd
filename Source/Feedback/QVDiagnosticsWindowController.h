// The crash-report dialog: the reports found since the last launch, the sender's address, and
// whether to remember the answer; Send or Ignore end it. View opens the reports with the user's
// text viewer. Main thread.
#pragma once

#include <functional>

#include <QPointer>
#include <QStringList>

#include "EditorKit/QVDiagnostics.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVWindowController.h"

class QVDiagnosticsWindowController : public QVWindowController
{
    Q_OBJECT
    Q_PROPERTY(QVTextField* i_emailField READ emailField WRITE setEmailField)
    Q_PROPERTY(QVButton* i_notAgainCheckbox READ notAgainCheckbox WRITE setNotAgainCheckbox)
    Q_PROPERTY(QVButton* i_sendButton READ sendButton WRITE setSendButton)
public:
    QVDiagnosticsWindowController();
    ~QVDiagnosticsWindowController() override;

    static void InstallClasses();
    // Shows the dialog for `files`; `answered` is called once, when Send or Ignore (or closing
    // the window, which counts as Ignore) ends it.
    static void Ask(const QStringList& files, const QString& email, std::function<void(const QVDiagnostics::Answer&)> answered);
    static QVDiagnosticsWindowController* Shown();

    void setFiles(const QStringList& files);
    const QStringList& files() const { return i_files; }
    Q_INVOKABLE void doSend(QObject* sender);
    Q_INVOKABLE void doIgnore(QObject* sender);
    Q_INVOKABLE void doView(QObject* sender);

    QVTextField* emailField() const { return i_emailField; }
    void setEmailField(QVTextField* field) { i_emailField = field; }
    QVButton* notAgainCheckbox() const { return i_notAgainCheckbox; }
    void setNotAgainCheckbox(QVButton* button) { i_notAgainCheckbox = button; }
    QVButton* sendButton() const { return i_sendButton; }
    void setSendButton(QVButton* button) { i_sendButton = button; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void End(QVDiagnosticsWindowResult result);

    QPointer<QVTextField> i_emailField;
    QPointer<QVButton> i_notAgainCheckbox;
    QPointer<QVButton> i_sendButton;
    QStringList i_files;
    std::function<void(const QVDiagnostics::Answer&)> mAnswered;
};
