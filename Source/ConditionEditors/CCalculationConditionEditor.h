// The pane of a calculation condition: one expression field with an Insert Variable menu. The
// expression is checked as the user types: from the position of the first error on, the text is
// drawn in the colour the calculation language gives that error, the rest in the normal colour.
// The check only colours; it never changes the condition and never saves. Built from the layout
// "CCalculationCondition". Main thread only.
#pragma once

#include <memory>

#include <QPointer>

#include "ConditionEditors/ConditionEditorBase.h"
#include "Conditions/CCalculationCondition.h"
#include "EditorFields/ActionOnChangeTextField.h"
#include "EditorFields/QVVariablesEditor.h"

class CCalculationConditionEditor : public ConditionEditorOf<CCalculationCondition>,
                                    public VariablePopupMenuProtocol
{
    Q_OBJECT
    Q_PROPERTY(ActionOnChangeTextField* calculationTextField MEMBER i_calculationTextField)
    Q_PROPERTY(QVPopUpButton* calculationVariablePopupMenu MEMBER i_calculationVariablePopupMenu)
public:
    static std::unique_ptr<CCalculationConditionEditor> New();
    CCalculationConditionEditor() = default;
    ~CCalculationConditionEditor() override;

    void SetupWithController(QObject* row) override;
    void entryWasRemoved() override;
    QObject* setFieldsForCalculation();
    Q_INVOKABLE void doCalculationChanged(QObject* sender);
    void variablePopupMenuDidSetVariable(VariablePopupMenuController* controller) override;
    // Editing of the field began or ended.
    void calculationDidBeginEndEditing();
    // The window's first responder changed: checks now while the field is edited, and again a
    // moment later (coalesced) if it still is.
    Q_INVOKABLE void doFirstResponderChanged(QObject* sender);
    // The check.
    void calculationChanged();

    ActionOnChangeTextField* calculationField() const { return i_calculationTextField; }
    VariablePopupMenuController* variableController() const
    {
        return i_calculationVariablePopupMenuController;
    }
    // How many checks have run (each one colours the field afresh).
    int checksRun() const { return mChecksRun; }

    static void InstallClasses();

protected:
    QObject* Fill() override { return setFieldsForCalculation(); }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool IsBeingEdited() const;

    QPointer<ActionOnChangeTextField> i_calculationTextField;
    QPointer<QVPopUpButton> i_calculationVariablePopupMenu;
    QPointer<VariablePopupMenuController> i_calculationVariablePopupMenuController;
    // What the coalesced re-check is keyed on: it goes with the pane.
    std::shared_ptr<int> mCoalesceTarget = std::make_shared<int>(0);
    int mChecksRun = 0;
};
