// The pane of Get File Attribute: the attribute from the get list, the file, the variable that
// receives it, and below them the attribute's value now.
#pragma once

#include <QPointer>

#include "ActionEditors/ActionEditorPane.h"
#include "ActionEditors/Shared/ActionPaneFields.h"
#include "EditorFields/Displays/VariableTransformationDisplay.h"
#include "EditorFields/QVVariablesEditor.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVTextView.h"
#include "MFramework/FileAttributes.h"

class AGetFileAttribute;

class AGetFileAttributeEditor : public ActionEditorPane,
                                public VariablePopupMenuProtocol,
                                public VariableTransformationDisplayProtocol
{
    Q_OBJECT
    Q_PROPERTY(QVPopUpButton* attributeMenu MEMBER i_attributeMenu)
    Q_PROPERTY(QVTextField* path MEMBER i_path)
    Q_PROPERTY(QVButton* pathButton MEMBER i_pathButton)
    Q_PROPERTY(QVTextField* variable MEMBER i_variable)
    Q_PROPERTY(QVPopUpButton* variablePopupMenu MEMBER i_variablePopupMenu)
    Q_PROPERTY(QVTextView* variableTransformationDisplay MEMBER i_variableTransformationDisplayView)
public:
    static void Register();
    // The attributes the pane offers, in menu order.
    static const std::vector<FileAttributeType>& MenuItems();

    AGetFileAttributeEditor();
    ~AGetFileAttributeEditor() override;

    std::optional<QString> detailNibName() const override { return QStringLiteral("AGetFileAttribute"); }
    void initializeDetailView() override;
    QObject* detailDisclosedFirstResponder() override { return i_variable; }
    ActionPaneBinder* paneFields() override { return &mFields; }
    void viewListItemWillBeRemovedFromViewList() override;
    ActionListUpdatees actionListUpdateesOfPane() override;

    Q_INVOKABLE void doSelectFileAttributeType(QObject* sender);
    Q_INVOKABLE void doVariableChanged(QObject* sender);
    void variablePopupMenuDidSetVariable(VariablePopupMenuController* controller) override;
    const VariableTransformationAction* variableTransformationDisplayAction(VariableTransformationDisplay*) override;

    AGetFileAttribute* thisMacroAction() const;
    VariableTransformationDisplay* display() const { return mDisplay.get(); }
    void updateVariableTransformationDisplay();

private:
    QPointer<QVPopUpButton> i_attributeMenu;
    QPointer<QVTextField> i_path;
    QPointer<QVButton> i_pathButton;
    QPointer<QVTextField> i_variable;
    QPointer<QVPopUpButton> i_variablePopupMenu;
    QPointer<QVTextView> i_variableTransformationDisplayView;
    std::unique_ptr<VariablePopupMenuController> mVariablePopupMenuController;
    std::unique_ptr<VariableTransformationDisplay> mDisplay;
    ActionPaneBinder mFields;
};
