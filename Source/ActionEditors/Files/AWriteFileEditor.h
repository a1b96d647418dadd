// The pane of Write File: what is written (a clipboard, a variable or the action's own text, plain
// or styled, replacing the file or appended to it), the file, its format and, for plain text, its
// encoding. The format follows the choices: appending and text sources cannot write the formats
// they do not have, so the pane puts plain text in their place and brings the user's format
// back when a clipboard replacing the file is chosen again; styled text asks for RTF; a path
// chosen with a known extension picks its format, and a format chosen changes the path's
// extension unless Shift or Alt is held.
#pragma once

#include <optional>

#include <QPointer>

#include "ActionEditors/ActionEditorPane.h"
#include "ActionEditors/Shared/ActionPaneFields.h"
#include "Actions/Files/AWriteFile.h"
#include "EditorFields/ActionOnChangeTextView.h"
#include "EditorFields/InsertTokenPopupMenuController.h"
#include "EditorFields/Popups/NamedClipboardPopupMenuController.h"
#include "EditorFields/QVVariablesEditor.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVTextField.h"

class AWriteFileEditor : public ActionEditorPane,
                         public VariablePopupMenuProtocol,
                         public NamedClipboardPopupMenuProtocol,
                         public InsertTokenPopupMenuProtocol,
                         public ActionOnChangeTextViewDelegate
{
    Q_OBJECT
    Q_PROPERTY(QVTextField* destination MEMBER i_destination)
    Q_PROPERTY(QVButton* destinationButton MEMBER i_destinationButton)
    Q_PROPERTY(QVPopUpButton* sourceMenu MEMBER i_sourceMenu)
    Q_PROPERTY(QVView* variableView MEMBER i_variableView)
    Q_PROPERTY(QVTextField* variable MEMBER i_variable)
    Q_PROPERTY(QVPopUpButton* variablePopupMenu MEMBER i_variablePopupMenu)
    Q_PROPERTY(QVPopUpButton* namedClipboardPopupMenu MEMBER i_namedClipboardPopupMenu)
    Q_PROPERTY(QVView* textContainer MEMBER i_textContainer)
    Q_PROPERTY(ActionOnChangeTextView* text MEMBER i_text)
    Q_PROPERTY(QVPopUpButton* insertTokenPopupMenu MEMBER i_insertTokenPopupMenu)
    Q_PROPERTY(QVPopUpButton* formatMenu MEMBER i_formatMenu)
    Q_PROPERTY(QVTextField* encodingText MEMBER i_encodingText)
    Q_PROPERTY(QVPopUpButton* encodingMenu MEMBER i_encodingMenu)
public:
    static void Register();
    AWriteFileEditor();
    ~AWriteFileEditor() override;

    std::optional<QString> detailNibName() const override { return QStringLiteral("AWriteFile"); }
    void initializeDetailView() override;
    QObject* detailDisclosedFirstResponder() override;
    ActionPaneBinder* paneFields() override { return &mFields; }
    std::vector<QVMenuItem*> actionMenuExtraItemsJustGear(bool justGear) override;
    void namedClipboardsChanged() override;
    void largeTextChanged() override;

    Q_INVOKABLE void doSourceChanged(QObject* sender);
    Q_INVOKABLE void doFormatChanged(QObject* sender);
    Q_INVOKABLE void doVariableChanged(QObject* sender);
    Q_INVOKABLE void doProcessingModeMenu(QObject* sender);
    void doTextChanged(ActionOnChangeTextView* view) override;
    void variablePopupMenuDidSetVariable(VariablePopupMenuController* controller) override;
    bool namedClipboardPopupMenuDisplay(NamedClipboardPopupMenuController*, int32_t) override { return false; }
    void namedClipboardPopupMenuSelectNamedClipboard(NamedClipboardPopupMenuController* popup, const QString& uid) override;
    void insertTokenPopupMenuDidInsertTokenInto(InsertTokenPopupMenuController* controller, QWidget* text) override;

    AWriteFile* thisMacroAction() const;

    // The extensions a format writes ("tif" and "tiff"); none for the formats that leave the
    // path alone.
    static std::optional<std::pair<QString, QString>> ExtensionsOfFormat(WriteFileFormatType format);
    // The path with its extension replaced by the format's, when it has one made of ASCII
    // letters and digits that is neither of the format's.
    static QString PathWithExtensionOfFormat(const QString& path, WriteFileFormatType format);
    // The format a path's extension asks for with this source and append flag; none leaves it.
    static std::optional<WriteFileFormatType> FormatOfPath(const QString& path, WriteFileSourceType source, bool append);

    // After a path was stored: the format controls show the format it may have chosen.
    void showFormat();
    // The format the pane put in place of the user's, while it lives.
    WriteFileFormatType savedChangedFileFormat() const { return mSavedChangedFileFormat; }
    bool weChangedFileFormat() const { return mWeChangedFileFormat; }
    void clearWeChangedFileFormat() { mWeChangedFileFormat = false; }

private:
    void checkValidFormat();
    void updateExtension();
    void setSourceText();
    // Stores what the text view holds; the caller commits.
    void storeActionTextValue();
    void updateWindowVisibles();
    void selectFormat(WriteFileFormatType format);

    QPointer<QVTextField> i_destination;
    QPointer<QVButton> i_destinationButton;
    QPointer<QVPopUpButton> i_sourceMenu;
    QPointer<QVView> i_variableView;
    QPointer<QVTextField> i_variable;
    QPointer<QVPopUpButton> i_variablePopupMenu;
    QPointer<QVPopUpButton> i_namedClipboardPopupMenu;
    QPointer<QVView> i_textContainer;
    QPointer<ActionOnChangeTextView> i_text;
    QPointer<QVPopUpButton> i_insertTokenPopupMenu;
    QPointer<QVPopUpButton> i_formatMenu;
    QPointer<QVTextField> i_encodingText;
    QPointer<QVPopUpButton> i_encodingMenu;
    std::unique_ptr<VariablePopupMenuController> mVariablePopupMenuController;
    std::unique_ptr<NamedClipboardPopupMenuController> mNamedClipboard;
    std::unique_ptr<InsertTokenPopupMenuController> mInsertTokenPopupMenuController;
    WriteFileFormatType mSavedChangedFileFormat = kWriteFileFormatPlainText;
    bool mWeChangedFileFormat = false;
    ActionPaneBinder mFields;
};
