// The pane of an environment-variable condition: the comparison pop-up, the variable's name and
// the value, shown only for kinds that take one; every edit writes name and value. Built from the
// layout "CEnvironmentVariableCondition". Main thread only.
#pragma once

#include <memory>

#include <QPointer>

#include "ConditionEditors/ComparisonConditionEditor.h"
#include "Conditions/CEnvironmentVariableCondition.h"

class CEnvironmentVariableConditionEditor : public ComparisonConditionEditorOf<CEnvironmentVariableCondition>
{
    Q_OBJECT
    Q_PROPERTY(QVPopUpButton* environmentVariableConditionType MEMBER i_environmentVariableConditionType)
    Q_PROPERTY(ActionOnChangeTextField* environmentVariableTextField MEMBER i_environmentVariableTextField)
    Q_PROPERTY(
        ActionOnChangeTextField* environmentVariableTextTextField MEMBER i_environmentVariableTextTextField)
public:
    static std::unique_ptr<CEnvironmentVariableConditionEditor> New();
    CEnvironmentVariableConditionEditor();

    QObject* setFieldsForEnvironmentVariable();
    Q_INVOKABLE void doEnvironmentVariableChanged(QObject* sender);
    Q_INVOKABLE void doEnvironmentVariableConditionChanged(QObject* sender) { ComparisonChosen(sender); }

    ActionOnChangeTextField* nameField() const { return i_environmentVariableTextField; }
    ActionOnChangeTextField* valueField() const { return i_environmentVariableTextTextField; }
    QVPopUpButton* conditionTypePopup() const { return i_environmentVariableConditionType; }

    static void InstallClasses();

protected:
    QObject* Fill() override { return setFieldsForEnvironmentVariable(); }
    QVPopUpButton* ComparisonPopup() const override { return i_environmentVariableConditionType; }
    ActionOnChangeTextField* ComparisonValueField() const override
    {
        return i_environmentVariableTextTextField;
    }
    GenericConditionType Kind(const CEnvironmentVariableCondition& condition) const override
    {
        return condition.mOperator;
    }
    void SetKind(CEnvironmentVariableCondition& condition, GenericConditionType kind) override
    {
        condition.mOperator = kind;
    }

private:
    QPointer<QVPopUpButton> i_environmentVariableConditionType;
    QPointer<ActionOnChangeTextField> i_environmentVariableTextField;
    QPointer<ActionOnChangeTextField> i_environmentVariableTextTextField;
};
