// Stand-in: the open and save panels, file drops on the button and Option-click reveal are
// missing; the button says choosing a file is not available. What the script sub-editors use is
// here: the path field and its button tied together, the owner told of every path typed.
//
// What owners use of either file reference controller: the path field and its button, shown and
// hidden together. Main thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class ActionOnChangeTextField;
class QVButton;

class FileReferenceController : public QObject
{
    Q_OBJECT
public:
    explicit FileReferenceController(QObject* parent = nullptr);

    // Connects the field's action (pathChanged:) and the button's (doFileAction:) to this.
    void setupControls(ActionOnChangeTextField* field, QVButton* button);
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

protected:
    // The owner is told of the path the user typed.
    virtual void ReportPath(const QString& path) = 0;

private:
    QPointer<ActionOnChangeTextField> mField;
    QPointer<QVButton> mButton;
};
