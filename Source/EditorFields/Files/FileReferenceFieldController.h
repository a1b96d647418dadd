// What the open and the save controllers of a path field share: the field and its button, wired
// to the controller, shown and hidden together; the field's text is the path.
#pragma once

#include <QObject>
#include <QPointer>

#include "EditorFields/Files/FileReferenceProtocols.h"

class QVButton;

class FileReferenceFieldController : public QObject,
                                     public FileReferenceControllerProtocol,
                                     public FileReferenceButtonControllerProtocol
{
public:
    QVTextField* filePathTextField() const { return i_filePathTextField; }
    QVButton* fileReferenceButton() const { return i_fileReferenceButton; }

    QVTextField* desiredFirstResponder() const override { return i_filePathTextField; }
    QString path() const override;
    bool isHidden() const override;
    void setHidden(bool hidden) override;

protected:
    // Wires the field's action to pathChanged and the button's to doFileAction, which the
    // controller offers; a FileReferenceButton gets the controller as its delegate.
    FileReferenceFieldController(QVTextField* field, QVButton* button);

    QPointer<QVTextField> i_filePathTextField;
    QPointer<QVButton> i_fileReferenceButton;
};
