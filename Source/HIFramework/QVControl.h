// A control: a view with a target, an action, a tag and a value. A value set by the program
// sends nothing; the action goes out only from the user's own changes (Qt's user-only signals),
// and only when the value differs from the one last sent or set, so that one edit that Qt reports
// twice (Return, then the loss of focus) sends one action. The target null sends the action along
// the responder chain. Main thread only.
#pragma once

#include <cstdint>

#include <QByteArray>
#include <QPointer>
#include <QVariant>

#include "HIFramework/QVView.h"

class QVControl : public QVView
{
    Q_OBJECT
    Q_PROPERTY(qint64 tag READ tag WRITE setTag)
    Q_PROPERTY(QVariant objectValue READ objectValue WRITE setObjectValue)
    Q_PROPERTY(QString stringValue READ stringValue WRITE setStringValue)
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled)
public:
    explicit QVControl(const QRectF& frame = QRectF(), QWidget* parent = nullptr);

    QObject* target() const { return mTarget; }
    void setTarget(QObject* target) { mTarget = target; }
    const QByteArray& action() const { return mAction; }
    void setAction(const QByteArray& selector) { mAction = selector; }
    qint64 tag() const { return mTag; }
    void setTag(qint64 tag) { mTag = tag; }

    // Set by program: nothing is sent.
    virtual QVariant objectValue() const { return mValue; }
    virtual void setObjectValue(const QVariant& value);
    virtual QString stringValue() const;
    virtual void setStringValue(const QString& value) { setObjectValue(value); }
    qint64 intValue() const;
    void setIntValue(qint64 value) { setObjectValue(value); }
    double doubleValue() const;
    void setDoubleValue(double value) { setObjectValue(value); }

    // Sends the action to the target (or along the responder chain); false when nobody took it.
    bool sendAction();

    // The size the control's content needs; a plain control needs its own size.
    virtual QSizeF fittingSize() const { return frame().size(); }
    // Gives the control its fitting size, keeping the origin.
    void sizeToFit() { setFrameSize(fittingSize()); }

protected:
    // The user changed the value: sends the action unless it equals the last one sent or set.
    void UserChangedValue();
    // The user pressed a control that has no value of its own: always sends.
    void UserPerformedAction() { sendAction(); }
    // A subclass whose widget holds the value records it as the last one without sending.
    void NoteValueSetByProgram() { mLastValue = objectValue(); }

private:
    QPointer<QObject> mTarget;
    QByteArray mAction;
    qint64 mTag = 0;
    QVariant mValue;
    QVariant mLastValue;
};
