// What the file buttons, their controllers and their owners ask of each other. Every party holds
// the others weakly: the pane's layout and its owner keep them.
#pragma once

#include <QString>

class QVTextField;

// What owners use of either controller.
class FileReferenceControllerProtocol
{
public:
    virtual ~FileReferenceControllerProtocol() = default;
    virtual QVTextField* desiredFirstResponder() const = 0;
    virtual void setPath(const QString& path) = 0;
    virtual QString path() const = 0;
    virtual void setSelectedRealPath(const QString& path) = 0;
    virtual bool isHidden() const = 0;
    virtual void setHidden(bool hidden) = 0;
};

// What the button uses of its controller.
class FileReferenceButtonControllerProtocol
{
public:
    virtual ~FileReferenceButtonControllerProtocol() = default;
    virtual bool validFileForPath(const QString& path) const = 0;
    virtual void setSelectedRealPath(const QString& path) = 0;
};

class FileReferenceButtonController;
class FileReferenceSaveButtonController;

// The owner of an open controller: it stores the path text and says which files it takes.
class FileReferenceButtonDelegate
{
public:
    virtual ~FileReferenceButtonDelegate() = default;
    virtual void fileReferenceButtonSetPath(FileReferenceButtonController* controller,
                                            const QString& path) = 0;
    virtual bool fileReferenceButtonCanChooseDirectory(FileReferenceButtonController* controller) = 0;
    // Qt's panel chooses files or folders, not both: an owner that wants a folder alone says no.
    virtual bool fileReferenceButtonCanChooseFiles(FileReferenceButtonController*) { return true; }
    virtual bool fileReferenceButtonShouldShowFilename(FileReferenceButtonController* controller,
                                                       const QString& path) = 0;
};

// The owner of a save controller.
class FileReferenceSaveButtonDelegate
{
public:
    virtual ~FileReferenceSaveButtonDelegate() = default;
    virtual void fileReferenceButtonSetPath(FileReferenceSaveButtonController* controller,
                                            const QString& path) = 0;
};
