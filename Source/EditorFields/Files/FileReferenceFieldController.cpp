#include "EditorFields/Files/FileReferenceFieldController.h"

#include "EditorFields/Files/FileReferenceButton.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVTextField.h"

FileReferenceFieldController::FileReferenceFieldController(QVTextField* field, QVButton* button)
    : i_filePathTextField(field), i_fileReferenceButton(button)
{
    ConnectFileReferenceControls(this, field, button);
}

QString FileReferenceFieldController::path() const
{
    return i_filePathTextField ? i_filePathTextField->stringValue() : QString();
}

bool FileReferenceFieldController::isHidden() const
{
    return i_filePathTextField && i_filePathTextField->isHidden();
}

void FileReferenceFieldController::setHidden(bool hidden)
{
    if (i_filePathTextField)
        i_filePathTextField->setHidden(hidden);
    if (i_fileReferenceButton)
        i_fileReferenceButton->setHidden(hidden);
}
