// One parameter name of a subroutine: a name field with a variable pop-up. Only a valid variable
// name reaches the owner; an invalid one shows in the error colour and the stored name stays.
// Layout "AddRemoveSubroutineParameterEntryView". Main thread only.
#pragma once

#include <memory>

#include <QPointer>

#include "EditorFields/QVVariablesEditor.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVTextField.h"
#include "EditorFields/Rows/AddRemoveEntryController.h"

class AddRemoveSubroutineParameterEntryController : public AddRemoveEntryController, public VariablePopupMenuProtocol
{
    Q_OBJECT
    Q_PROPERTY(QVPopUpButton* i_variablePopupMenu READ variablePopupMenu WRITE setVariablePopupMenu)
    Q_PROPERTY(QVTextField* i_parameter READ parameterField WRITE setParameterField)
public:
    explicit AddRemoveSubroutineParameterEntryController(AddRemoveEntryProtocol* controller = nullptr);
    ~AddRemoveSubroutineParameterEntryController() override;

    QString nibName() override { return QStringLiteral("AddRemoveSubroutineParameterEntryView"); }
    Q_INVOKABLE void awakeFromNib();

    // Shows the name; the field to focus.
    QVTextField* setParameter(const QString& parameter);
    QString parameter() const;
    QVTextField* desiredFirstResponder() const;
    void setHasInfo(bool hasInfo);

    Q_INVOKABLE void doParameterChanged(QObject* sender);
    void variablePopupMenuDidSetVariable(VariablePopupMenuController* controller) override;

    QVPopUpButton* variablePopupMenu() const { return i_variablePopupMenu; }
    void setVariablePopupMenu(QVPopUpButton* button) { i_variablePopupMenu = button; }
    QVTextField* parameterField() const { return i_parameter; }
    void setParameterField(QVTextField* field) { i_parameter = field; }

private:
    void variableChanged();

    QPointer<QVPopUpButton> i_variablePopupMenu;
    std::unique_ptr<VariablePopupMenuController> i_variablePopupMenuController;
    QPointer<QVTextField> i_parameter;
};
