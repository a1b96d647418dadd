// The pane of Read File: the file, and where its contents go (a clipboard, a named clipboard or a
// variable); the variable row and the named-clipboard pop-up show only for their destinations.
#pragma once

#include <QPointer>

#include "ActionEditors/ActionEditorPane.h"
#include "ActionEditors/Shared/ActionPaneFields.h"
#include "EditorFields/Popups/NamedClipboardPopupMenuController.h"
#include "EditorFields/QVVariablesEditor.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVTextField.h"

class AReadFile;

class AReadFileEditor : public ActionEditorPane, public VariablePopupMenuProtocol, public NamedClipboardPopupMenuProtocol
{
    Q_OBJECT
    Q_PROPERTY(QVTextField* source MEMBER i_source)
    Q_PROPERTY(QVButton* sourceButton MEMBER i_sourceButton)
    Q_PROPERTY(QVPopUpButton* destinationMenu MEMBER i_destinationMenu)
    Q_PROPERTY(QVView* variableView MEMBER i_variableView)
    Q_PROPERTY(QVTextField* variable MEMBER i_variable)
    Q_PROPERTY(QVPopUpButton* variablePopupMenu MEMBER i_variablePopupMenu)
    Q_PROPERTY(QVPopUpButton* namedClipboardPopupMenu MEMBER i_namedClipboardPopupMenu)
public:
    static void Register();
    AReadFileEditor();
    ~AReadFileEditor() override;

    std::optional<QString> detailNibName() const override { return QStringLiteral("AReadFile"); }
    void initializeDetailView() override;
    QObject* detailDisclosedFirstResponder() override;
    ActionPaneBinder* paneFields() override { return &mFields; }
    void namedClipboardsChanged() override;

    Q_INVOKABLE void doVariableChanged(QObject* sender);
    void variablePopupMenuDidSetVariable(VariablePopupMenuController* controller) override;
    bool namedClipboardPopupMenuDisplay(NamedClipboardPopupMenuController*, int32_t) override { return false; }
    void namedClipboardPopupMenuSelectNamedClipboard(NamedClipboardPopupMenuController* popup, const QString& uid) override;

    AReadFile* thisMacroAction() const;
    // After the destination changed: the named clipboard it now names, and the rows it uses.
    void destinationChanged();
    void updateWindowVisibles();
    NamedClipboardPopupMenuController* namedClipboardPopupMenuController() const { return mNamedClipboard.get(); }

private:
    QPointer<QVTextField> i_source;
    QPointer<QVButton> i_sourceButton;
    QPointer<QVPopUpButton> i_destinationMenu;
    QPointer<QVView> i_variableView;
    QPointer<QVTextField> i_variable;
    QPointer<QVPopUpButton> i_variablePopupMenu;
    QPointer<QVPopUpButton> i_namedClipboardPopupMenu;
    std::unique_ptr<VariablePopupMenuController> mVariablePopupMenuController;
    std::unique_ptr<NamedClipboardPopupMenuController> mNamedClipboard;
    ActionPaneBinder mFields;
};
