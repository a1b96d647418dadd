// Ties a path field to its button for a file that is written: the button opens a save panel as a
// sheet named after the file the text resolves to ("Untitled" without one); with Alt (Option)
// held it shows that file in the file manager instead. A chosen path is stored quoted, so that
// expanding the stored text gives the path back exactly.
#pragma once

#include <QPointer>

#include "EditorFields/Files/FileReferenceFieldController.h"
#include "HIFramework/QVSavePanel.h"

class FileReferenceSaveButtonController : public FileReferenceFieldController
{
    Q_OBJECT
public:
    FileReferenceSaveButtonController(FileReferenceSaveButtonDelegate* delegate, QVTextField* field,
                                      QVButton* button);
    ~FileReferenceSaveButtonController() override;

    FileReferenceSaveButtonDelegate* delegate() const { return i_delegate; }
    void setDelegate(FileReferenceSaveButtonDelegate* delegate) { i_delegate = delegate; }

    void setPath(const QString& path) override;
    void setSelectedRealPath(const QString& path) override;
    // Any path may be written.
    bool validFileForPath(const QString&) const override { return true; }

    Q_INVOKABLE void pathChanged(QObject* sender);
    Q_INVOKABLE void doFileAction(QObject* sender);

    QVSavePanel* panel() const { return mPanel; }

private:
    FileReferenceSaveButtonDelegate* i_delegate = nullptr;
    QPointer<QVSavePanel> mPanel;
};
