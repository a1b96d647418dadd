#include "EditorFields/Files/FileReferenceButtonController.h"

#include <QFileInfo>

#include "EditorFields/ActionOnChangeTextField.h"
#include "EditorFields/Files/FileReferenceButton.h"
#include "EditorKit/FilePanelSheets.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVEvent.h"
#include "HIFramework/QVOpenPanel.h"
#include "HIFramework/QVTextField.h"
#include "Platform/FileOpener.h"
#include "Utility/Files/FileReference.h"
#include "Utility/Files/QVPathExtension.h"
#include "Utility/Keyboard/Modifiers.h"
#include "XCAF/XAlias.h"
#include "EditorKit/TutorialHiliteView.h"
#include "XCAF/XErrorHandler.h"

FileReferenceButtonController::FileReferenceButtonController(FileReferenceButtonDelegate* delegate,
                                                             QVTextField* field, QVButton* button,
                                                             bool dontProcessTokens)
    : FileReferenceFieldController(field, button), i_delegate(delegate), i_dontProcessTokens(dontProcessTokens)
{
}

FileReferenceButtonController::~FileReferenceButtonController()
{
    if (mPanel)
        mPanel->deleteLater();
}

void FileReferenceButtonController::setPath(const QString& path)
{
    if (!i_filePathTextField)
        return;
    i_filePathTextField->setStringValue(path);
    auto* field = qobject_cast<ActionOnChangeTextField*>(i_filePathTextField.data());
    QVAssertText(field, "[i_filePathTextField isKindOfClass:[ActionOnChangeTextField class]]");
    if (field)
        QVAssertText(field->completionFieldKind() == Completions::kFieldKindTokenPath ||
                         field->completionFieldKind() == Completions::kFieldKindPath,
                     "[(ActionOnChangeTextField*)i_filePathTextField completionFieldKind] == "
                     "Completions::kTextTokenPath or [(ActionOnChangeTextField*)i_filePathTextField "
                     "completionFieldKind] == Completions::kPath");
}

void FileReferenceButtonController::pathChanged(QObject*)
{
    if (i_delegate)
        i_delegate->fileReferenceButtonSetPath(this, path());
}

std::optional<QString> FileReferenceButtonController::actualPath() const
{
    if (i_dontProcessTokens)
        return path();
    return FileReference::PathToActualPath(path());
}

void FileReferenceButtonController::setSelectedRealPath(const QString& realPath)
{
    QString stored = realPath;
    if (!i_dontProcessTokens)
        stored = FileReference::PathToActualPath(realPath).value_or(realPath);
    stored = XAlias::AbbreviateWithTilde(stored);
    setPath(stored);
    if (i_delegate)
        i_delegate->fileReferenceButtonSetPath(this, stored);
}

bool FileReferenceButtonController::validFileForPath(const QString& path) const
{
    switch (qvr::fileKind(path))
    {
    case kQVFileKindNone:
        return true;
    case kQVFileKindFolder:
        return i_delegate && i_delegate->fileReferenceButtonCanChooseDirectory(
                                 const_cast<FileReferenceButtonController*>(this));
    default:
        return i_delegate && i_delegate->fileReferenceButtonShouldShowFilename(
                                 const_cast<FileReferenceButtonController*>(this), path);
    }
}

bool FileReferenceButtonController::panelShouldEnableURL(const QString& path) const
{
    const int kind = qvr::fileKind(path);
    if (kind == kQVFileKindNone || kind == kQVFileKindFolder)
        return true;
    return i_delegate && i_delegate->fileReferenceButtonShouldShowFilename(
                             const_cast<FileReferenceButtonController*>(this), path);
}

void FileReferenceButtonController::doFileAction(QObject*)
{
    if (QVEvent::CurrentModifierFlags() & kCocoaOption)
    {
        if (const std::optional<QString> actual = actualPath(); actual && !actual->isEmpty())
            if (const QVResult<void> shown = Platform::RevealInFileManager(*actual); !shown)
                QVLog("always", "File button: %@", shown.error());
        return;
    }
    if (mPanel)
        return;
    TutorialHiliteView::PanelWillOpen();
    auto* panel = new QVOpenPanel();
    mPanel = panel;
    panel->setCanChooseDirectories(i_delegate && i_delegate->fileReferenceButtonCanChooseDirectory(this));
    panel->setCanChooseFiles(!i_delegate || i_delegate->fileReferenceButtonCanChooseFiles(this));
    QPointer<FileReferenceButtonController> self(this);
    panel->setShouldEnableURL([self](const QString& path)
                              { return self && self->panelShouldEnableURL(path); });

    std::optional<QString> start;
    if (const std::optional<QString> actual = actualPath(); actual && qvr::existsPath(*actual))
        start = actual;
    else if (!path().isEmpty())
        start = path();
    if (start)
    {
        const QFileInfo info(*start);
        panel->setDirectoryURL(info.path());
        panel->setNameFieldStringValue(info.fileName());
    }
    QVWindow* window = i_filePathTextField ? i_filePathTextField->qvWindow() : nullptr;
    qvr::qvr_safeBeginSheetModalForWindow(panel, window,
                                          [self, panel](int response)
                                          {
                                              panel->hide();
                                              TutorialHiliteView::PanelDidClose();
                                              if (self)
                                                  self->PanelEnded(response);
                                              panel->deleteLater();
                                          });
}

void FileReferenceButtonController::PanelEnded(int response)
{
    QVOpenPanel* panel = mPanel;
    mPanel = nullptr;
    if (!panel || response != QDialog::Accepted)
        return;
    if (const QUrl chosen = panel->URL(); chosen.isLocalFile())
        setSelectedRealPath(chosen.toLocalFile());
}
