#include "EditorFields/Files/FileReferenceController.h"

#include "EditorFields/ActionOnChangeTextField.h"
#include "HIFramework/QVButton.h"
#include "XCAF/XErrorHandler.h"

FileReferenceController::FileReferenceController(QObject* parent) : QObject(parent) {}

void FileReferenceController::setupControls(ActionOnChangeTextField* field, QVButton* button)
{
    mField = field;
    mButton = button;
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

QString FileReferenceController::path() const
{
    return mField ? mField->stringValue() : QString(u""_qs);
}

void FileReferenceController::setPath(const QString& path)
{
    if (mField)
        mField->setStringValue(path);
}

bool FileReferenceController::isHidden() const
{
    return !mField || mField->isHidden();
}

void FileReferenceController::setHidden(bool hidden)
{
    if (mField)
        mField->setHidden(hidden);
    if (mButton)
        mButton->setHidden(hidden);
}

QObject* FileReferenceController::desiredFirstResponder() const
{
    return mField;
}

void FileReferenceController::pathChanged(QObject*)
{
    ReportPath(path());
}

void FileReferenceController::doFileAction(QObject*)
{
    XErrorBeep("Choosing a file is not available on this system");
}
