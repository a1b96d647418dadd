#include "HIFramework/QVTextField.h"

#include <QLineEdit>

QVTextField::QVTextField(const QRectF& frame, QWidget* parent) : QVControl(frame, parent), mEdit(new QLineEdit(this))
{
    mEdit->setGeometry(rect());
    setFocusProxy(mEdit);
    connect(mEdit, &QLineEdit::editingFinished, this, [this] { UserChangedValue(); });
}

QVariant QVTextField::objectValue() const
{
    return mEdit->text();
}

void QVTextField::setObjectValue(const QVariant& value)
{
    setStringValue(value.toString());
}

QString QVTextField::stringValue() const
{
    return mEdit->text();
}

void QVTextField::setStringValue(const QString& value)
{
    mEdit->setText(value);
    NoteValueSetByProgram();
}

QString QVTextField::placeholderString() const
{
    return mEdit->placeholderText();
}

void QVTextField::setPlaceholderString(const QString& text)
{
    mEdit->setPlaceholderText(text);
}

bool QVTextField::isEditable() const
{
    return !mEdit->isReadOnly();
}

void QVTextField::setEditable(bool editable)
{
    mEdit->setReadOnly(!editable);
}

void QVTextField::resizeEvent(QResizeEvent* event)
{
    QVControl::resizeEvent(event);
    mEdit->setGeometry(rect());
}
