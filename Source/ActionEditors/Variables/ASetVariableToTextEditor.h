// The pane of Set Variable to Text: the target variable (an element "List[2]" allowed), the
// text with its token menu, the labels that read "Set … to" or "Append … with" by where the
// text goes, and the live preview of the result. The gear menu holds the processing mode and
// where the text goes.
#pragma once

#include <memory>

#include <QPointer>

#include "ActionEditors/ActionEditorPane.h"
#include "ActionEditors/Shared/ActionPaneFields.h"
#include "EditorFields/ActionOnChangeTextView.h"
#include "EditorFields/Displays/VariableTransformationDisplay.h"
#include "EditorFields/InsertTokenPopupMenuController.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVTextView.h"

class ASetVariableToText;

class ASetVariableToTextEditor : public ActionEditorPane,
                                 public ActionOnChangeTextViewDelegate,
                                 public InsertTokenPopupMenuProtocol,
                                 public VariableTransformationDisplayProtocol
{
    Q_OBJECT
    Q_PROPERTY(QVTextField* variable MEMBER i_variable)
    Q_PROPERTY(QVPopUpButton* variables MEMBER i_variables)
    Q_PROPERTY(ActionOnChangeTextView* text MEMBER i_text)
    Q_PROPERTY(QVPopUpButton* insertToken MEMBER i_insertToken)
    Q_PROPERTY(QVTextField* setLabel MEMBER i_setLabel)
    Q_PROPERTY(QVTextField* toLabel MEMBER i_toLabel)
    Q_PROPERTY(QVTextView* variableTransformationDisplay MEMBER i_displayView)
public:
    static void Register();
    ASetVariableToTextEditor();
    ~ASetVariableToTextEditor() override;

    std::optional<QString> detailNibName() const override { return QStringLiteral("ASetVariableToText"); }
    void initializeDetailView() override;
    QObject* detailDisclosedFirstResponder() override { return i_variable; }
    std::vector<QVMenuItem*> actionMenuExtraItemsJustGear(bool justGear) override;
    void largeTextChanged() override;
    void viewListItemWillBeRemovedFromViewList() override;
    ActionListUpdatees actionListUpdateesOfPane() override;
    ActionPaneBinder* paneFields() override { return &mFields; }

    void doTextChanged(ActionOnChangeTextView* view) override;
    void insertTokenPopupMenuDidInsertTokenInto(InsertTokenPopupMenuController* controller, QWidget* text) override;
    Q_INVOKABLE void doProcessingModeMenu(QObject* sender);
    Q_INVOKABLE void doWhereMenu(QObject* sender);
    const VariableTransformationAction* variableTransformationDisplayAction(VariableTransformationDisplay*) override;

    // Commits and refreshes the preview.
    void changed();
    void updateLabels();
    void updateResult();
    ASetVariableToText* thisMacroAction() const;
    VariableTransformationDisplay* display() const { return mDisplay.get(); }

private:
    QPointer<QVTextField> i_variable;
    QPointer<QVPopUpButton> i_variables;
    QPointer<ActionOnChangeTextView> i_text;
    QPointer<QVPopUpButton> i_insertToken;
    QPointer<QVTextField> i_setLabel;
    QPointer<QVTextField> i_toLabel;
    QPointer<QVTextView> i_displayView;
    std::unique_ptr<InsertTokenPopupMenuController> i_insertTokenPopupMenuController;
    std::unique_ptr<VariableTransformationDisplay> mDisplay;
    ActionPaneBinder mFields;
};
