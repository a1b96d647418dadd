// The pane of Apply Text Factory: the text-factory file and the clipboard it works on.
#pragma once

#include <memory>

#include <QPointer>

#include "ActionEditors/ActionEditorPane.h"
#include "EditorFields/Files/FileReferenceProtocols.h"
#include "EditorFields/Popups/NamedClipboardPopupMenuController.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVTextField.h"

class AApplyTextFactory;
class FileReferenceButtonController;

class AApplyTextFactoryEditor : public ActionEditorPane,
                                public FileReferenceButtonDelegate,
                                public NamedClipboardPopupMenuProtocol
{
    Q_OBJECT
    Q_PROPERTY(QVTextField* path MEMBER i_path)
    Q_PROPERTY(QVButton* fileButton MEMBER i_fileButton)
    Q_PROPERTY(QVPopUpButton* destinationNamedClipboard MEMBER i_clipboard)
public:
    static void Register();
    AApplyTextFactoryEditor();
    ~AApplyTextFactoryEditor() override;

    std::optional<QString> detailNibName() const override { return QStringLiteral("AApplyTextFactory"); }
    void initializeDetailView() override;
    QObject* detailDisclosedFirstResponder() override;
    void namedClipboardsChanged() override;

    void fileReferenceButtonSetPath(FileReferenceButtonController* controller, const QString& path) override;
    bool fileReferenceButtonCanChooseDirectory(FileReferenceButtonController*) override { return false; }
    bool fileReferenceButtonShouldShowFilename(FileReferenceButtonController* controller,
                                               const QString& path) override;
    bool namedClipboardPopupMenuDisplay(NamedClipboardPopupMenuController* popup, int32_t display) override;
    void namedClipboardPopupMenuSelectNamedClipboard(NamedClipboardPopupMenuController* popup,
                                                     const QString& uid) override;

    AApplyTextFactory* thisMacroAction() const;
    FileReferenceButtonController* fileButtonController() const { return i_fileButtonController.get(); }
    NamedClipboardPopupMenuController* clipboardPopup() const { return i_destinationNamedClipboard.get(); }

private:
    bool mayEdit() const;

    QPointer<QVTextField> i_path;
    QPointer<QVButton> i_fileButton;
    QPointer<QVPopUpButton> i_clipboard;
    std::unique_ptr<FileReferenceButtonController> i_fileButtonController;
    std::unique_ptr<NamedClipboardPopupMenuController> i_destinationNamedClipboard;
};
