// The pane of Set Variable to Keychain Password: the variable to set, with its pop-up, and the
// password's name and account, each with a token menu of its own. A name that is not a
// variable's only colours its field; the stored variable stays as it was.
#pragma once

#include <QPointer>

#include "ActionEditors/ActionEditorPane.h"
#include "ActionEditors/Shared/ActionPaneFields.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVTextField.h"

class ASetVariableToKeychainPasswordEditor : public ActionEditorPane
{
    Q_OBJECT
    Q_PROPERTY(QVTextField* variable MEMBER i_variable)
    Q_PROPERTY(QVPopUpButton* variables MEMBER i_variables)
    Q_PROPERTY(QVTextField* passwordName MEMBER i_passwordName)
    Q_PROPERTY(QVTextField* passwordAccount MEMBER i_passwordAccount)
    Q_PROPERTY(QVPopUpButton* passwordNameTokens MEMBER i_passwordNameTokens)
    Q_PROPERTY(QVPopUpButton* passwordAccountTokens MEMBER i_passwordAccountTokens)
public:
    static void Register();
    ASetVariableToKeychainPasswordEditor();
    ~ASetVariableToKeychainPasswordEditor() override;

    std::optional<QString> detailNibName() const override
    {
        return QStringLiteral("ASetVariableToKeychainPassword");
    }
    void initializeDetailView() override;
    QObject* detailDisclosedFirstResponder() override { return i_variable; }
    ActionPaneBinder* paneFields() override { return &mFields; }

private:
    QPointer<QVTextField> i_variable;
    QPointer<QVPopUpButton> i_variables;
    QPointer<QVTextField> i_passwordName;
    QPointer<QVTextField> i_passwordAccount;
    QPointer<QVPopUpButton> i_passwordNameTokens;
    QPointer<QVPopUpButton> i_passwordAccountTokens;
    ActionPaneBinder mFields;
};
