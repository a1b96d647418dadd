// Ties a path field to its button for a file that is read. The field is the state: its text may
// hold tokens (unless tokens are not processed) and is what the owner stores. The button opens
// an open panel as a sheet on the field's window, starting at the file the text names (or at the
// text itself when that file is missing) and offering only what the owner's filter takes; with
// Alt (Option) held it shows the resolved file in the file manager instead. A chosen or dropped
// file is stored resolved and "~"-abbreviated. A path is only ever text: nothing here opens it.
#pragma once

#include <optional>

#include <QPointer>

#include "EditorFields/Files/FileReferenceFieldController.h"
#include "HIFramework/QVOpenPanel.h"

class FileReferenceButtonController : public FileReferenceFieldController
{
    Q_OBJECT
public:
    // Wires the field's action to pathChanged and the button's to doFileAction; a
    // FileReferenceButton gets this controller as its delegate. The field must be an
    // ActionOnChangeTextField completing paths or token paths.
    FileReferenceButtonController(FileReferenceButtonDelegate* delegate, QVTextField* field, QVButton* button,
                                  bool dontProcessTokens = false);
    ~FileReferenceButtonController() override;

    FileReferenceButtonDelegate* delegate() const { return i_delegate; }
    void setDelegate(FileReferenceButtonDelegate* delegate) { i_delegate = delegate; }
    bool dontProcessTokens() const { return i_dontProcessTokens; }
    void setDontProcessTokens(bool dont) { i_dontProcessTokens = dont; }

    void setPath(const QString& path) override;
    void setSelectedRealPath(const QString& path) override;
    bool validFileForPath(const QString& path) const override;

    // The text resolved as the field resolves it (no base folder), or the text itself when
    // tokens are not processed; nullopt when it resolves to nothing.
    std::optional<QString> actualPath() const;
    // The open panel's filter: files and packages as the owner says; missing items and folders
    // always, so the user can move through folders.
    bool panelShouldEnableURL(const QString& path) const;

    Q_INVOKABLE void pathChanged(QObject* sender);
    Q_INVOKABLE void doFileAction(QObject* sender);

    // The open panel while it shows.
    QVOpenPanel* panel() const { return mPanel; }

private:
    void PanelEnded(int response);

    FileReferenceButtonDelegate* i_delegate = nullptr;
    bool i_dontProcessTokens = false;
    QPointer<QVOpenPanel> mPanel;
};
