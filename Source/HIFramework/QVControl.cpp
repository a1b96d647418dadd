#include "HIFramework/QVControl.h"

#include "HIFramework/QVApplication.h"
#include "XCAF/XPropertyList.h"

QVControl::QVControl(const QRectF& frame, QWidget* parent) : QVView(frame, parent)
{
}

void QVControl::setObjectValue(const QVariant& value)
{
    mValue = value;
    NoteValueSetByProgram();
}

QString QVControl::stringValue() const
{
    const QVariant value = objectValue();
    if (const auto text = PlistString(value))
        return *text;
    if (const auto number = PlistReal(value))
        return QString::number(*number, 'g', QLocale::FloatingPointShortest);
    return QString();
}

qint64 QVControl::intValue() const
{
    const QVariant value = objectValue();
    if (const auto number = PlistReal(value))
        return qint64(*number);
    if (const auto flag = PlistBool(value))
        return *flag ? 1 : 0;
    return stringValue().trimmed().toLongLong();
}

double QVControl::doubleValue() const
{
    const QVariant value = objectValue();
    if (const auto number = PlistReal(value))
        return *number;
    return stringValue().trimmed().toDouble();
}

bool QVControl::sendAction()
{
    if (mAction.isEmpty() || !isEnabled())
        return false;
    return QVApplication::shared()->sendAction(mAction, mTarget, this);
}

void QVControl::UserChangedValue()
{
    const QVariant value = objectValue();
    if (PlistEqual(value, mLastValue))
        return;
    mLastValue = value;
    sendAction();
}
