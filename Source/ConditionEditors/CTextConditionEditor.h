// The pane of a text condition: the comparison pop-up, the text to test (tokens allowed) in a
// text view that grows to 400 points, and the value, shown only for kinds that take one. Every
// edit writes the text and the value together. Built from the layout "CTextCondition". Main
// thread only.
#pragma once

#include <memory>

#include <QPointer>

#include "ConditionEditors/ComparisonConditionEditor.h"
#include "Conditions/CTextCondition.h"
#include "EditorFields/ActionOnChangeTextView.h"
#include "EditorFields/InsertTokenPopupMenuController.h"

class CTextConditionEditor : public ComparisonConditionEditorOf<CTextCondition>,
                             public ActionOnChangeTextViewDelegate,
                             public InsertTokenPopupMenuProtocol
{
    Q_OBJECT
    Q_PROPERTY(QVPopUpButton* textConditionType MEMBER i_textConditionType)
    Q_PROPERTY(ActionOnChangeTextView* textTextView MEMBER i_textTextView)
    Q_PROPERTY(ActionOnChangeTextField* textValueTextField MEMBER i_textValueTextField)
    Q_PROPERTY(QVPopUpButton* textInsertTokenPopupMenu MEMBER i_textInsertTokenPopupMenu)
public:
    static std::unique_ptr<CTextConditionEditor> New();
    CTextConditionEditor();

    QObject* setFieldsForText();
    Q_INVOKABLE void doTextChanged(QObject* sender);
    Q_INVOKABLE void doTextConditionChanged(QObject* sender) { ComparisonChosen(sender); }
    void largeTextChanged() override;

    // ActionOnChangeTextViewDelegate
    void doTextChanged(ActionOnChangeTextView* view) override { doTextChanged(static_cast<QObject*>(view)); }
    // InsertTokenPopupMenuProtocol
    void insertTokenPopupMenuDidInsertTokenInto(InsertTokenPopupMenuController* controller,
                                                QWidget* text) override;

    ActionOnChangeTextView* textView() const { return i_textTextView; }
    ActionOnChangeTextField* valueField() const { return i_textValueTextField; }
    QVPopUpButton* conditionTypePopup() const { return i_textConditionType; }
    InsertTokenPopupMenuController* insertTokenController() const
    {
        return i_textInsertTokenPopupMenuController;
    }

    static void InstallClasses();

protected:
    QObject* Fill() override { return setFieldsForText(); }
    QVPopUpButton* ComparisonPopup() const override { return i_textConditionType; }
    ActionOnChangeTextField* ComparisonValueField() const override { return i_textValueTextField; }
    GenericConditionType Kind(const CTextCondition& condition) const override { return condition.mOperator; }
    void SetKind(CTextCondition& condition, GenericConditionType kind) override
    {
        condition.mOperator = kind;
    }

private:
    QPointer<QVPopUpButton> i_textConditionType;
    QPointer<ActionOnChangeTextView> i_textTextView;
    QPointer<ActionOnChangeTextField> i_textValueTextField;
    QPointer<QVPopUpButton> i_textInsertTokenPopupMenu;
    QPointer<InsertTokenPopupMenuController> i_textInsertTokenPopupMenuController;
};
