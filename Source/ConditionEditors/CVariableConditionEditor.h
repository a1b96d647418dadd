// The pane of a variable condition: the comparison pop-up, the variable's name with its Insert
// Variable menu, and the value. The name is checked on every edit: the field shows whether it
// names a variable, and only a valid name reaches the condition, while the value is written in
// any case. Built from the layout "CVariableCondition". Main thread only.
#pragma once

#include <memory>

#include <QPointer>

#include "ConditionEditors/ComparisonConditionEditor.h"
#include "Conditions/CVariableCondition.h"
#include "EditorFields/QVVariablesEditor.h"

class CVariableConditionEditor : public ComparisonConditionEditorOf<CVariableCondition>,
                                 public VariablePopupMenuProtocol
{
    Q_OBJECT
    Q_PROPERTY(QVPopUpButton* variableConditionType MEMBER i_variableConditionType)
    Q_PROPERTY(ActionOnChangeTextField* variableTextField MEMBER i_variableTextField)
    Q_PROPERTY(ActionOnChangeTextField* variableValueTextField MEMBER i_variableValueTextField)
    Q_PROPERTY(QVPopUpButton* variablePopupMenu MEMBER i_variablePopupMenu)
public:
    static std::unique_ptr<CVariableConditionEditor> New();
    CVariableConditionEditor();

    QObject* setFieldsForVariable();
    // Name and value.
    Q_INVOKABLE void doVariableChanged(QObject* sender);
    // The name alone.
    Q_INVOKABLE void doActualVariableChanged(QObject* sender);
    Q_INVOKABLE void doVariableConditionChanged(QObject* sender) { ComparisonChosen(sender); }
    void variablePopupMenuDidSetVariable(VariablePopupMenuController* controller) override;

    ActionOnChangeTextField* nameField() const { return i_variableTextField; }
    ActionOnChangeTextField* valueField() const { return i_variableValueTextField; }
    QVPopUpButton* conditionTypePopup() const { return i_variableConditionType; }
    VariablePopupMenuController* variableController() const { return i_variablePopupMenuController; }

    static void InstallClasses();

protected:
    QObject* Fill() override { return setFieldsForVariable(); }
    QVPopUpButton* ComparisonPopup() const override { return i_variableConditionType; }
    ActionOnChangeTextField* ComparisonValueField() const override { return i_variableValueTextField; }
    GenericConditionType Kind(const CVariableCondition& condition) const override
    {
        return condition.mOperator;
    }
    void SetKind(CVariableCondition& condition, GenericConditionType kind) override
    {
        condition.mOperator = kind;
    }

private:
    // Colours the name field and stores the name when it is valid.
    void WriteName(CVariableCondition& condition);

    QPointer<QVPopUpButton> i_variableConditionType;
    QPointer<ActionOnChangeTextField> i_variableTextField;
    QPointer<ActionOnChangeTextField> i_variableValueTextField;
    QPointer<QVPopUpButton> i_variablePopupMenu;
    QPointer<VariablePopupMenuController> i_variablePopupMenuController;
};
