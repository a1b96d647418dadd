// The pane of a folder trigger: the folder's path in a field with a chooser button (folders
// only; the path is kept as typed, tokens and "~" included, and the pane never looks at the
// file system), what change fires (added, removed, either) and when (at once, ignoring partial
// files, once the item has finished changing), both by index. The pop-ups write all three
// settings together; the field and the chooser write the path. Built from the layout
// "TFolderTrigger". Main thread only.
#pragma once

#include <memory>

#include <QPointer>

#include "EditorFields/ActionOnChangeTextField.h"
#include "EditorFields/Files/FileReferenceButtonController.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVPopUpButton.h"
#include "TriggerEditors/TriggerEditorBase.h"
#include "Triggers/TFolderTrigger.h"

class TFolderTriggerEditor : public TriggerEditorOf<TFolderTrigger>, public FileReferenceButtonDelegate
{
    Q_OBJECT
    Q_PROPERTY(FileReferenceButtonController* folderFileReference READ folderFileReference)
    Q_PROPERTY(ActionOnChangeTextField* folderPathField MEMBER mPathField)
    Q_PROPERTY(QVButton* folderButton MEMBER mButton)
    Q_PROPERTY(QVPopUpButton* folderObserveType MEMBER i_folderObserveType)
    Q_PROPERTY(QVPopUpButton* folderObserveWhenType MEMBER i_folderObserveWhenType)
public:
    static std::unique_ptr<TFolderTriggerEditor> New();
    TFolderTriggerEditor() = default;

    QObject* setFieldsForFolder();
    Q_INVOKABLE void doFolderChanged(QObject* sender);

    void fileReferenceButtonSetPath(FileReferenceButtonController* controller, const QString& path) override;
    bool fileReferenceButtonCanChooseDirectory(FileReferenceButtonController*) override { return true; }
    bool fileReferenceButtonCanChooseFiles(FileReferenceButtonController*) override { return false; }
    bool fileReferenceButtonShouldShowFilename(FileReferenceButtonController*, const QString&) override
    {
        return false;
    }

    FileReferenceButtonController* folderFileReference() const { return i_folderFileReference; }
    QVPopUpButton* folderObserveType() const { return i_folderObserveType; }
    QVPopUpButton* folderObserveWhenType() const { return i_folderObserveWhenType; }
    ActionOnChangeTextField* folderPathField() const { return mPathField; }
    QVButton* folderButton() const { return mButton; }

    static void InstallClasses();

protected:
    QObject* Fill() override { return setFieldsForFolder(); }

private:
    QPointer<FileReferenceButtonController> i_folderFileReference;
    QPointer<ActionOnChangeTextField> mPathField;
    QPointer<QVButton> mButton;
    QPointer<QVPopUpButton> i_folderObserveType;
    QPointer<QVPopUpButton> i_folderObserveWhenType;
};
