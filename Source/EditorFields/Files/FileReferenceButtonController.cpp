#include "EditorFields/Files/FileReferenceButtonController.h"

#include "EditorFields/ActionOnChangeTextField.h"
#include "HIFramework/QVButton.h"
#include "XCAF/XErrorHandler.h"

FileReferenceButtonController::FileReferenceButtonController(QObject* parent) : QObject(parent) {}

void FileReferenceButtonController::setup(ActionOnChangeTextField* field, QVButton* button,
                                          FileReferenceButtonDelegate* delegate)
{
    mField = field;
    mButton = button;
    mDelegate = delegate;
    if (mField)
    {
        mField->setTarget(this);
        mField->setAction("pathChanged:");
    }
    if (mButton)
    {
        mButton->setTarget(this);
        mButton->setAction("doFileAction:");
    }
}

QString FileReferenceButtonController::path() const
{
    return mField ? mField->stringValue() : QString(u""_qs);
}

void FileReferenceButtonController::setPath(const QString& path)
{
    if (mField)
        mField->setStringValue(path);
}

bool FileReferenceButtonController::isHidden() const
{
    return !mField || mField->isHidden();
}

void FileReferenceButtonController::setHidden(bool hidden)
{
    if (mField)
        mField->setHidden(hidden);
    if (mButton)
        mButton->setHidden(hidden);
}

QObject* FileReferenceButtonController::desiredFirstResponder() const
{
    return mField;
}

void FileReferenceButtonController::pathChanged(QObject*)
{
    if (mDelegate)
        mDelegate->fileReferenceButtonSetPath(this, path());
}

void FileReferenceButtonController::doFileAction(QObject*)
{
    XErrorBeep("Choosing a file is not available on this system");
}
