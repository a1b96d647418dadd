#include "HIFramework/QVTextField.h"

#include <cmath>

#include <QLineEdit>
#include <QPalette>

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

QSizeF QVTextField::fittingSize() const
{
    // The text plus the editor's own margins around it.
    const QSize hint = mEdit->sizeHint();
    const QMargins margins = mEdit->textMargins() + mEdit->contentsMargins();
    const double text = mEdit->fontMetrics().horizontalAdvance(mEdit->text());
    return QSizeF(std::ceil(text + margins.left() + margins.right() + 8), hint.height());
}

void QVTextField::setTextColor(const std::optional<QColor>& color)
{
    mTextColor = color;
    QPalette palette = mEdit->palette();
    palette.setColor(QPalette::Text, color ? *color : this->palette().color(QPalette::Text));
    mEdit->setPalette(palette);
}
