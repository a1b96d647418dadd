// Stand-in: the open panel, file drops on the button and Option-click reveal are missing; the
// button says choosing a file is not available. What the script sub-editors use is here: the
// path field and its button tied together, the owner told of every path typed.
//
// Ties a path text field and its button together for a file that is read. The owner decides
// which files may be chosen. Main thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class ActionOnChangeTextField;
class FileReferenceButtonController;
class QVButton;

class FileReferenceButtonDelegate
{
public:
    virtual ~FileReferenceButtonDelegate() = default;
    virtual void fileReferenceButtonSetPath(FileReferenceButtonController* controller, const QString& path) = 0;
    virtual bool fileReferenceButtonCanChooseDirectory(FileReferenceButtonController* controller) = 0;
    virtual bool fileReferenceButtonShouldShowFilename(FileReferenceButtonController* controller,
                                                       const QString& path) = 0;
};

class FileReferenceButtonController : public QObject
{
    Q_OBJECT
public:
    explicit FileReferenceButtonController(QObject* parent = nullptr);

    // Connects the field's action (pathChanged:) and the button's (doFileAction:) to this.
    void setup(ActionOnChangeTextField* field, QVButton* button, FileReferenceButtonDelegate* delegate);

    FileReferenceButtonDelegate* delegate() const { return mDelegate; }
    void setDelegate(FileReferenceButtonDelegate* delegate) { mDelegate = delegate; }
    ActionOnChangeTextField* filePathTextField() const { return mField; }
    QVButton* fileReferenceButton() const { return mButton; }

    // The field's text ("" when empty); setting it reports nothing.
    QString path() const;
    void setPath(const QString& path);
    bool isHidden() const;
    void setHidden(bool hidden);
    QObject* desiredFirstResponder() const;

    Q_INVOKABLE void pathChanged(QObject* sender = nullptr);
    Q_INVOKABLE void doFileAction(QObject* sender = nullptr);

private:
    QPointer<ActionOnChangeTextField> mField;
    QPointer<QVButton> mButton;
    FileReferenceButtonDelegate* mDelegate = nullptr;
};
