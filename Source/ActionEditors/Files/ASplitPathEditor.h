// The pane of Split Path: the path, the four variables that receive its parts, and beside each
// the part as the path splits now (refreshed with the action list). Abbreviating the parent with
// a tilde is a toggle of the gear menu.
#pragma once

#include <QPointer>

#include "ActionEditors/ActionEditorPane.h"
#include "ActionEditors/Shared/ActionPaneFields.h"
#include "EditorFields/QVVariablesEditor.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVTextView.h"

class ASplitPath;

class ASplitPathEditor : public ActionEditorPane, public VariablePopupMenuProtocol
{
    Q_OBJECT
    Q_PROPERTY(QVTextField* path MEMBER i_path)
    Q_PROPERTY(QVButton* pathButton MEMBER i_pathButton)
    Q_PROPERTY(QVTextField* parent MEMBER i_parent)
    Q_PROPERTY(QVTextField* fileName MEMBER i_fileName)
    Q_PROPERTY(QVTextField* baseName MEMBER i_baseName)
    Q_PROPERTY(QVTextField* extension MEMBER i_extension)
    Q_PROPERTY(QVPopUpButton* parentPopupMenu MEMBER i_parentPopupMenu)
    Q_PROPERTY(QVPopUpButton* fileNamePopupMenu MEMBER i_fileNamePopupMenu)
    Q_PROPERTY(QVPopUpButton* baseNamePopupMenu MEMBER i_baseNamePopupMenu)
    Q_PROPERTY(QVPopUpButton* extensionPopupMenu MEMBER i_extensionPopupMenu)
    Q_PROPERTY(QVTextView* parentResult MEMBER i_parentResult)
    Q_PROPERTY(QVTextView* fileNameResult MEMBER i_fileNameResult)
    Q_PROPERTY(QVTextView* baseNameResult MEMBER i_baseNameResult)
    Q_PROPERTY(QVTextView* extensionResult MEMBER i_extensionResult)
public:
    static void Register();
    ASplitPathEditor();
    ~ASplitPathEditor() override;

    std::optional<QString> detailNibName() const override { return QStringLiteral("ASplitPath"); }
    void initializeDetailView() override;
    QObject* detailDisclosedFirstResponder() override;
    ActionPaneBinder* paneFields() override { return &mFields; }
    std::vector<QVMenuItem*> actionMenuExtraItemsJustGear(bool justGear) override;
    bool respondsToActionListUpdaterUpdate() const override { return true; }
    void actionListUpdaterUpdate() override { updateResults(); }

    Q_INVOKABLE void doAbbreviateWithTilde(QObject* sender);
    void variablePopupMenuDidSetVariable(VariablePopupMenuController* controller) override;

    ASplitPath* thisMacroAction() const;
    void updateResults();

private:
    QPointer<QVTextField> i_path;
    QPointer<QVButton> i_pathButton;
    QPointer<QVTextField> i_parent;
    QPointer<QVTextField> i_fileName;
    QPointer<QVTextField> i_baseName;
    QPointer<QVTextField> i_extension;
    QPointer<QVPopUpButton> i_parentPopupMenu;
    QPointer<QVPopUpButton> i_fileNamePopupMenu;
    QPointer<QVPopUpButton> i_baseNamePopupMenu;
    QPointer<QVPopUpButton> i_extensionPopupMenu;
    QPointer<QVTextView> i_parentResult;
    QPointer<QVTextView> i_fileNameResult;
    QPointer<QVTextView> i_baseNameResult;
    QPointer<QVTextView> i_extensionResult;
    std::vector<std::unique_ptr<VariablePopupMenuController>> mVariablePopupMenuControllers;
    ActionPaneBinder mFields;
};
