#include "EditorFields/Files/FileReferenceSaveButtonController.h"

#include <QFileInfo>

#include "EditorFields/Files/FileReferenceButton.h"
#include "EditorKit/FilePanelSheets.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVEvent.h"
#include "HIFramework/QVSavePanel.h"
#include "HIFramework/QVTextField.h"
#include "Utility/Files/FileReference.h"
#include "Utility/Keyboard/Modifiers.h"
#include "EditorKit/TutorialHiliteView.h"
#include "XCAF/XErrorHandler.h"

FileReferenceSaveButtonController::FileReferenceSaveButtonController(
    FileReferenceSaveButtonDelegate* delegate, QVTextField* field, QVButton* button)
    : FileReferenceFieldController(field, button), i_delegate(delegate)
{
}

FileReferenceSaveButtonController::~FileReferenceSaveButtonController()
{
    if (mPanel)
        mPanel->deleteLater();
}

void FileReferenceSaveButtonController::setPath(const QString& path)
{
    if (i_filePathTextField)
        i_filePathTextField->setStringValue(path);
}

void FileReferenceSaveButtonController::pathChanged(QObject*)
{
    if (i_delegate)
        i_delegate->fileReferenceButtonSetPath(this, path());
}

void FileReferenceSaveButtonController::setSelectedRealPath(const QString& realPath)
{
    const QString stored = FileReference::PathForActualPath(realPath);
    setPath(stored);
    if (i_delegate)
        i_delegate->fileReferenceButtonSetPath(this, stored);
}

void FileReferenceSaveButtonController::doFileAction(QObject*)
{
    if (QVEvent::CurrentModifierFlags() & kCocoaOption)
    {
        if (const QVResult<void> shown = FileReference::Reveal(path()); !shown)
            QVLog("always", "File button: %@", shown.error());
        return;
    }
    if (mPanel)
        return;
    TutorialHiliteView::PanelWillOpen();
    auto* panel = new QVSavePanel();
    mPanel = panel;
    QString name;
    if (!path().isEmpty())
        if (const std::optional<QString> actual = FileReference::PathToActualPath(path()))
            name = QFileInfo(*actual).fileName();
    panel->setNameFieldStringValue(name.isEmpty() ? QStringLiteral("Untitled") : name);
    QPointer<FileReferenceSaveButtonController> self(this);
    QVWindow* window = i_filePathTextField ? i_filePathTextField->qvWindow() : nullptr;
    qvr::qvr_safeBeginSheetModalForWindow(panel, window,
                                          [self, panel](int response)
                                          {
                                              panel->hide();
                                              TutorialHiliteView::PanelDidClose();
                                              if (self)
                                              {
                                                  self->mPanel = nullptr;
                                                  if (response == QDialog::Accepted)
                                                      if (const QUrl chosen = panel->URL(); chosen.isLocalFile())
                                                          self->setSelectedRealPath(chosen.toLocalFile());
                                              }
                                              panel->deleteLater();
                                          });
}
