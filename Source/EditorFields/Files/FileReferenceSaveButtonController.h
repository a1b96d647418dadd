// Stand-in: see FileReferenceController.h.
//
// Ties a path text field and its button together for a file that is written. Main thread only.
#pragma once

#include "EditorFields/Files/FileReferenceController.h"

class FileReferenceSaveButtonController;

class FileReferenceSaveButtonDelegate
{
public:
    virtual ~FileReferenceSaveButtonDelegate() = default;
    virtual void fileReferenceButtonSetPath(FileReferenceSaveButtonController* controller, const QString& path) = 0;
};

class FileReferenceSaveButtonController : public FileReferenceController
{
    Q_OBJECT
public:
    explicit FileReferenceSaveButtonController(QObject* parent = nullptr) : FileReferenceController(parent) {}

    void setup(ActionOnChangeTextField* field, QVButton* button, FileReferenceSaveButtonDelegate* delegate)
    {
        mDelegate = delegate;
        setupControls(field, button);
    }
    FileReferenceSaveButtonDelegate* delegate() const { return mDelegate; }
    void setDelegate(FileReferenceSaveButtonDelegate* delegate) { mDelegate = delegate; }

protected:
    void ReportPath(const QString& path) override
    {
        if (mDelegate)
            mDelegate->fileReferenceButtonSetPath(this, path);
    }

private:
    FileReferenceSaveButtonDelegate* mDelegate = nullptr;
};
