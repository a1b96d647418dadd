// The pane of Set Clipboard to File Reference: the clipboard to set and the file or folder it
// refers to, typed or chosen.
#pragma once

#include <QPointer>

#include "ActionEditors/ActionEditorPane.h"
#include "ActionEditors/Shared/ActionPaneFields.h"
#include "EditorFields/Files/FileReferenceButtonController.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVTextField.h"

class ASetClipboardToFileReferenceEditor : public ActionEditorPane, public FileReferenceButtonDelegate
{
    Q_OBJECT
    Q_PROPERTY(QVPopUpButton* targetNamedClipboard MEMBER i_targetNamedClipboard)
    Q_PROPERTY(QVTextField* path MEMBER i_path)
    Q_PROPERTY(QVButton* pathButton MEMBER i_pathButton)
public:
    static void Register();
    ASetClipboardToFileReferenceEditor();
    ~ASetClipboardToFileReferenceEditor() override;

    std::optional<QString> detailNibName() const override
    {
        return QStringLiteral("ASetClipboardToFileReference");
    }
    void initializeDetailView() override;
    QObject* detailDisclosedFirstResponder() override;
    void viewListItemWillBeRemovedFromViewList() override { mFields.stopObserving(); }
    ActionPaneBinder* paneFields() override { return &mFields; }
    FileReferenceButtonController* pathController() const { return i_pathFileReferenceController; }

    void fileReferenceButtonSetPath(FileReferenceButtonController* controller, const QString& path) override;
    // Any file or folder.
    bool fileReferenceButtonCanChooseDirectory(FileReferenceButtonController*) override { return true; }
    bool fileReferenceButtonShouldShowFilename(FileReferenceButtonController*, const QString&) override
    {
        return true;
    }

private:
    QPointer<QVPopUpButton> i_targetNamedClipboard;
    QPointer<QVTextField> i_path;
    QPointer<QVButton> i_pathButton;
    ActionPaneBinder mFields;
    QPointer<FileReferenceButtonController> i_pathFileReferenceController;
};
