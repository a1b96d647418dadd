// The pane of an action-result condition: the comparison pop-up (OK, not OK and the text
// comparisons) and the value, shown only for kinds that take one. Built from the layout
// "CActionResultCondition". Main thread only.
#pragma once

#include <memory>

#include <QPointer>

#include "ConditionEditors/ComparisonConditionEditor.h"
#include "Conditions/CActionResultCondition.h"

class CActionResultConditionEditor : public ComparisonConditionEditorOf<CActionResultCondition>
{
    Q_OBJECT
    Q_PROPERTY(QVPopUpButton* actionResultConditionType MEMBER i_actionResultConditionType)
    Q_PROPERTY(ActionOnChangeTextField* actionResultTextField MEMBER i_actionResultTextField)
public:
    static std::unique_ptr<CActionResultConditionEditor> New();
    CActionResultConditionEditor();

    QObject* setFieldsForActionResult();
    Q_INVOKABLE void doActionResultChanged(QObject* sender);
    Q_INVOKABLE void doActionResultConditionChanged(QObject* sender) { ComparisonChosen(sender); }

    ActionOnChangeTextField* valueField() const { return i_actionResultTextField; }
    QVPopUpButton* conditionTypePopup() const { return i_actionResultConditionType; }

    static void InstallClasses();

protected:
    QObject* Fill() override { return setFieldsForActionResult(); }
    QVPopUpButton* ComparisonPopup() const override { return i_actionResultConditionType; }
    ActionOnChangeTextField* ComparisonValueField() const override { return i_actionResultTextField; }
    GenericConditionType Kind(const CActionResultCondition& condition) const override
    {
        return condition.mOperator;
    }
    void SetKind(CActionResultCondition& condition, GenericConditionType kind) override
    {
        condition.mOperator = kind;
    }

private:
    QPointer<QVPopUpButton> i_actionResultConditionType;
    QPointer<ActionOnChangeTextField> i_actionResultTextField;
};
