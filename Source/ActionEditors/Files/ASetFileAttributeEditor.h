// The pane of Set File Attribute: the attribute from the set list, the file and the value. The
// value field completes as the attribute reads its value (a calculation, token text, or neither
// for a creator or type code typed as four characters), and only the pop-up that fits is shown:
// variables for a calculation, tokens for token text. Below, the value now and the value to set.
#pragma once

#include <QPointer>

#include "ActionEditors/ActionEditorPane.h"
#include "ActionEditors/Shared/ActionPaneFields.h"
#include "EditorFields/Displays/VariableTransformationDisplay.h"
#include "EditorFields/InsertTokenPopupMenuController.h"
#include "EditorFields/QVVariablesEditor.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVTextView.h"
#include "MFramework/FileAttributes.h"
#include "Utility/Text/Completions.h"

class ASetFileAttribute;

class ASetFileAttributeEditor : public ActionEditorPane,
                                public VariablePopupMenuProtocol,
                                public InsertTokenPopupMenuProtocol,
                                public VariableTransformationDisplayProtocol
{
    Q_OBJECT
    Q_PROPERTY(QVPopUpButton* attributeMenu MEMBER i_attributeMenu)
    Q_PROPERTY(QVTextField* path MEMBER i_path)
    Q_PROPERTY(QVButton* pathButton MEMBER i_pathButton)
    Q_PROPERTY(QVTextField* text MEMBER i_text)
    Q_PROPERTY(QVPopUpButton* insertTokenPopupMenu MEMBER i_insertTokenPopupMenu)
    Q_PROPERTY(QVPopUpButton* variablePopupMenu MEMBER i_variablePopupMenu)
    Q_PROPERTY(QVTextView* variableTransformationDisplay MEMBER i_variableTransformationDisplayView)
public:
    static void Register();
    static const std::vector<FileAttributeType>& MenuItems();
    // The value field's completion for what the attribute makes of the value: calculation, token
    // text or none (both at once is a fault, kind unset).
    static Completions::FieldKind CompletionKind(bool asText, bool asCalculation);

    ASetFileAttributeEditor();
    ~ASetFileAttributeEditor() override;

    std::optional<QString> detailNibName() const override { return QStringLiteral("ASetFileAttribute"); }
    void initializeDetailView() override;
    QObject* detailDisclosedFirstResponder() override;
    ActionPaneBinder* paneFields() override { return &mFields; }
    void viewListItemWillBeRemovedFromViewList() override;
    ActionListUpdatees actionListUpdateesOfPane() override;

    Q_INVOKABLE void doSelectFileAttributeType(QObject* sender);
    void variablePopupMenuDidSetVariable(VariablePopupMenuController* controller) override;
    void insertTokenPopupMenuDidInsertTokenInto(InsertTokenPopupMenuController* controller, QWidget* text) override;
    const VariableTransformationAction* variableTransformationDisplayAction(VariableTransformationDisplay*) override;

    ASetFileAttribute* thisMacroAction() const;
    VariableTransformationDisplay* display() const { return mDisplay.get(); }
    // After every commit: the preview, then the value field's kind and pop-ups.
    void afterChange();

private:
    void setActionOnChangeTextFieldFieldKind();

    QPointer<QVPopUpButton> i_attributeMenu;
    QPointer<QVTextField> i_path;
    QPointer<QVButton> i_pathButton;
    QPointer<QVTextField> i_text;
    QPointer<QVPopUpButton> i_insertTokenPopupMenu;
    QPointer<QVPopUpButton> i_variablePopupMenu;
    QPointer<QVTextView> i_variableTransformationDisplayView;
    std::unique_ptr<VariablePopupMenuController> mVariablePopupMenuController;
    std::unique_ptr<InsertTokenPopupMenuController> mInsertTokenPopupMenuController;
    std::unique_ptr<VariableTransformationDisplay> mDisplay;
    ActionPaneBinder mFields;
};
