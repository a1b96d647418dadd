// Stand-in: see FileReferenceController.h.
//
// Ties a path text field and its button together for a file that is read. The owner decides
// which files may be chosen. Main thread only.
#pragma once

#include "EditorFields/Files/FileReferenceController.h"

class FileReferenceButtonController;

class FileReferenceButtonDelegate
{
public:
    virtual ~FileReferenceButtonDelegate() = default;
    virtual void fileReferenceButtonSetPath(FileReferenceButtonController* controller, const QString& path) = 0;
    virtual bool fileReferenceButtonCanChooseDirectory(FileReferenceButtonController* controller) = 0;
    virtual bool fileReferenceButtonShouldShowFilename(FileReferenceButtonController* controller,
                                                       const QString& path) = 0;
};

class FileReferenceButtonController : public FileReferenceController
{
    Q_OBJECT
public:
    explicit FileReferenceButtonController(QObject* parent = nullptr) : FileReferenceController(parent) {}

    void setup(ActionOnChangeTextField* field, QVButton* button, FileReferenceButtonDelegate* delegate)
    {
        mDelegate = delegate;
        setupControls(field, button);
    }
    FileReferenceButtonDelegate* delegate() const { return mDelegate; }
    void setDelegate(FileReferenceButtonDelegate* delegate) { mDelegate = delegate; }

protected:
    void ReportPath(const QString& path) override
    {
        if (mDelegate)
            mDelegate->fileReferenceButtonSetPath(this, path);
    }

private:
    FileReferenceButtonDelegate* mDelegate = nullptr;
};
