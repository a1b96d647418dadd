// The pane of Use Variable: what to do with the variable's value and the variable, with its
// pop-up. A name that is not a variable's only colours its field.
#pragma once

#include <QPointer>

#include "ActionEditors/ActionEditorPane.h"
#include "ActionEditors/Shared/ActionPaneFields.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVTextField.h"

class AUseVariableEditor : public ActionEditorPane
{
    Q_OBJECT
    Q_PROPERTY(QVPopUpButton* menu MEMBER i_menu)
    Q_PROPERTY(QVTextField* variable MEMBER i_variable)
    Q_PROPERTY(QVPopUpButton* variables MEMBER i_variables)
public:
    static void Register();
    AUseVariableEditor();
    ~AUseVariableEditor() override;

    std::optional<QString> detailNibName() const override { return QStringLiteral("AUseVariable"); }
    void initializeDetailView() override;
    QObject* detailDisclosedFirstResponder() override { return i_variable; }
    ActionPaneBinder* paneFields() override { return &mFields; }

private:
    QPointer<QVPopUpButton> i_menu;
    QPointer<QVTextField> i_variable;
    QPointer<QVPopUpButton> i_variables;
    ActionPaneBinder mFields;
};
