// The feedback window (Help menu): the sender's e-mail address, a subject and a message, sent
// to the maker with Send, which stays disabled until the message has been edited and the
// address looks like one. One window at most; closing it ends its controller. Main thread.
#pragma once

#include <QPointer>

#include "HIFramework/QVButton.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVTextView.h"
#include "HIFramework/QVWindowController.h"

class FeedbackWindowController : public QVWindowController
{
    Q_OBJECT
    Q_PROPERTY(QVTextField* i_title READ titleField WRITE setTitleField)
    Q_PROPERTY(QVTextField* i_email READ emailField WRITE setEmailField)
    Q_PROPERTY(QVTextView* i_message READ messageView WRITE setMessageView)
    Q_PROPERTY(QVButton* i_send READ sendButton WRITE setSendButton)
public:
    FeedbackWindowController();
    ~FeedbackWindowController() override;

    static void showFeedbackWindow();
    static bool isFeedbackWindowFront();
    static FeedbackWindowController* Shown();
    static void InstallClasses();
    // Whether `email` has a letter or digit at both ends of both sides of its "@".
    static bool IsPlausibleEmail(const QString& email);

    Q_INVOKABLE void doSend(QObject* sender);
    Q_INVOKABLE void doCancel(QObject* sender);
    Q_INVOKABLE void doFillFromContacts(QObject* sender);
    Q_INVOKABLE void doTextChanged(QObject* sender);
    void updateButtons();

    QVTextField* titleField() const { return i_title; }
    void setTitleField(QVTextField* field) { i_title = field; }
    QVTextField* emailField() const { return i_email; }
    void setEmailField(QVTextField* field) { i_email = field; }
    QVTextView* messageView() const { return i_message; }
    void setMessageView(QVTextView* view) { i_message = view; }
    QVButton* sendButton() const { return i_send; }
    void setSendButton(QVButton* button) { i_send = button; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Setup();
    void PlaceInsertionPoint();

    QPointer<QVTextField> i_title;
    QPointer<QVTextField> i_email;
    QPointer<QVTextView> i_message;
    QPointer<QVButton> i_send;
    bool i_textChanged = false;
    bool mSettingUp = false;
};
