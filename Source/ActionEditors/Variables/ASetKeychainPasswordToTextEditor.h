// The pane of Set Keychain Password to Text: the password's name and account and the text to
// store, each with a token menu of its own. The pane never reads the secret store: only the
// action does, when it runs.
#pragma once

#include <QPointer>

#include "ActionEditors/ActionEditorPane.h"
#include "ActionEditors/Shared/ActionPaneFields.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVTextField.h"

class ASetKeychainPasswordToTextEditor : public ActionEditorPane
{
    Q_OBJECT
    Q_PROPERTY(QVTextField* passwordName MEMBER i_passwordName)
    Q_PROPERTY(QVTextField* passwordAccount MEMBER i_passwordAccount)
    Q_PROPERTY(QVTextField* text MEMBER i_text)
    Q_PROPERTY(QVPopUpButton* passwordNameTokens MEMBER i_passwordNameTokens)
    Q_PROPERTY(QVPopUpButton* passwordAccountTokens MEMBER i_passwordAccountTokens)
    Q_PROPERTY(QVPopUpButton* textTokens MEMBER i_textTokens)
public:
    static void Register();
    ASetKeychainPasswordToTextEditor();
    ~ASetKeychainPasswordToTextEditor() override;

    std::optional<QString> detailNibName() const override
    {
        return QStringLiteral("ASetKeychainPasswordToText");
    }
    void initializeDetailView() override;
    QObject* detailDisclosedFirstResponder() override { return i_passwordName; }
    ActionPaneBinder* paneFields() override { return &mFields; }

private:
    QPointer<QVTextField> i_passwordName;
    QPointer<QVTextField> i_passwordAccount;
    QPointer<QVTextField> i_text;
    QPointer<QVPopUpButton> i_passwordNameTokens;
    QPointer<QVPopUpButton> i_passwordAccountTokens;
    QPointer<QVPopUpButton> i_textTokens;
    ActionPaneBinder mFields;
};
