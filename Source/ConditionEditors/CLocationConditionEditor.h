// The pane of a location condition: the comparison pop-up (the text comparisons, each of which
// takes a value) and the location's name, which therefore always shows. Built from the layout
// "CLocationCondition". Main thread only.
#pragma once

#include <memory>

#include <QPointer>

#include "ConditionEditors/ComparisonConditionEditor.h"
#include "Conditions/CLocationCondition.h"

class CLocationConditionEditor : public ComparisonConditionEditorOf<CLocationCondition>
{
    Q_OBJECT
    Q_PROPERTY(QVPopUpButton* locationConditionType MEMBER i_locationConditionType)
    Q_PROPERTY(ActionOnChangeTextField* locationTitleTextField MEMBER i_locationTitleTextField)
public:
    static std::unique_ptr<CLocationConditionEditor> New();
    CLocationConditionEditor();

    QObject* setFieldsForLocation();
    Q_INVOKABLE void doLocationChanged(QObject* sender);
    Q_INVOKABLE void doLocationConditionChanged(QObject* sender) { ComparisonChosen(sender); }

    ActionOnChangeTextField* nameField() const { return i_locationTitleTextField; }
    QVPopUpButton* conditionTypePopup() const { return i_locationConditionType; }

    static void InstallClasses();

protected:
    QObject* Fill() override { return setFieldsForLocation(); }
    QVPopUpButton* ComparisonPopup() const override { return i_locationConditionType; }
    ActionOnChangeTextField* ComparisonValueField() const override { return i_locationTitleTextField; }
    GenericConditionType Kind(const CLocationCondition& condition) const override
    {
        return condition.mOperator.GetType();
    }
    void SetKind(CLocationCondition& condition, GenericConditionType kind) override
    {
        condition.mOperator.SetType(kind);
    }

private:
    QPointer<QVPopUpButton> i_locationConditionType;
    QPointer<ActionOnChangeTextField> i_locationTitleTextField;
};
