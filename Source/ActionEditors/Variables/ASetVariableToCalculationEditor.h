// The pane of Set Variable to Calculation: the variable (no element, a token allowed), the
// calculation coloured from where it fails, the number format with its check box (the pair in
// a container shown while the result is formatted, or once Format Result asks for it), and the
// live preview of the result.
#pragma once

#include <memory>

#include <QPointer>

#include "ActionEditors/ActionEditorPane.h"
#include "ActionEditors/Shared/ActionPaneFields.h"
#include "EditorFields/Displays/VariableTransformationDisplay.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVTextView.h"
#include "HIFramework/QVView.h"

class ASetVariableToCalculation;

class ASetVariableToCalculationEditor : public ActionEditorPane, public VariableTransformationDisplayProtocol
{
    Q_OBJECT
    Q_PROPERTY(QVTextField* variable MEMBER i_variable)
    Q_PROPERTY(QVPopUpButton* variables MEMBER i_variables)
    Q_PROPERTY(QVTextField* text MEMBER i_text)
    Q_PROPERTY(QVView* formatContainer MEMBER i_formatContainer)
    Q_PROPERTY(QVButton* useFormat MEMBER i_useFormat)
    Q_PROPERTY(QVTextField* format MEMBER i_format)
    Q_PROPERTY(QVTextView* variableTransformationDisplay MEMBER i_displayView)
public:
    static void Register();
    ASetVariableToCalculationEditor();
    ~ASetVariableToCalculationEditor() override;

    std::optional<QString> detailNibName() const override { return QStringLiteral("ASetVariableToCalculation"); }
    void initializeDetailView() override;
    QObject* detailDisclosedFirstResponder() override { return i_variable; }
    std::vector<QVMenuItem*> actionMenuExtraItemsJustGear(bool justGear) override;
    void viewListItemWillBeRemovedFromViewList() override;
    ActionListUpdatees actionListUpdateesOfPane() override;
    ActionPaneBinder* paneFields() override { return &mFields; }

    // The check box: formats the result or stops.
    Q_INVOKABLE void doUseFormatChanged(QObject* sender = nullptr);
    // The gear's Format Result: formats the result or stops, and shows the format controls.
    Q_INVOKABLE void doFormatResultChanged(QObject* sender = nullptr);
    const VariableTransformationAction* variableTransformationDisplayAction(VariableTransformationDisplay*) override;

    // The check box turned on: the format field takes the focus.
    void formatTurnedOn();
    void updateResult();
    ASetVariableToCalculation* thisMacroAction() const;
    VariableTransformationDisplay* display() const { return mDisplay.get(); }

private:
    QPointer<QVTextField> i_variable;
    QPointer<QVPopUpButton> i_variables;
    QPointer<QVTextField> i_text;
    QPointer<QVView> i_formatContainer;
    QPointer<QVButton> i_useFormat;
    QPointer<QVTextField> i_format;
    QPointer<QVTextView> i_displayView;
    std::unique_ptr<VariableTransformationDisplay> mDisplay;
    ActionPaneBinder mFields;
};
