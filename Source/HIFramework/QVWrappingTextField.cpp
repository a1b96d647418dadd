#include "HIFramework/QVWrappingTextField.h"

#include <cmath>

#include <QFontMetricsF>
#include <QLabel>

QVWrappingTextField::QVWrappingTextField(const QRectF& frame, QWidget* parent)
    : QVControl(frame, parent), mLabel(new QLabel(this))
{
    mLabel->setWordWrap(true);
    mLabel->setTextFormat(Qt::PlainText);
    mLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    mLabel->setContentsMargins(0, 0, 0, 0);
    mLabel->setMargin(0);
    mLabel->setIndent(0);
    mLabel->setGeometry(rect());
}

QVariant QVWrappingTextField::objectValue() const
{
    return mLabel->text();
}

void QVWrappingTextField::setObjectValue(const QVariant& value)
{
    setStringValue(value.toString());
}

QString QVWrappingTextField::stringValue() const
{
    return mLabel->text();
}

void QVWrappingTextField::setStringValue(const QString& value)
{
    mLabel->setText(value);
    NoteValueSetByProgram();
}

bool QVWrappingTextField::isBold() const
{
    return mLabel->font().bold();
}

void QVWrappingTextField::setBold(bool bold)
{
    QFont font = mLabel->font();
    font.setBold(bold);
    mLabel->setFont(font);
}

bool QVWrappingTextField::isSelectable() const
{
    return mLabel->textInteractionFlags().testFlag(Qt::TextSelectableByMouse);
}

void QVWrappingTextField::setSelectable(bool selectable)
{
    mLabel->setTextInteractionFlags(selectable ? Qt::TextSelectableByMouse : Qt::NoTextInteraction);
}

double QVWrappingTextField::HeightForWidth(const QString& text, double width) const
{
    // As a text cell sizes itself for a bounds of that width and a height far beyond any text.
    const QFontMetricsF metrics(mLabel->font());
    const QRectF needed =
        metrics.boundingRect(QRectF(0, 0, std::max(1.0, width), 10000), Qt::TextWordWrap | Qt::AlignLeft, text);
    return std::ceil(std::max(needed.height(), metrics.height()));
}

QSizeF QVWrappingTextField::fittingSize() const
{
    return QSizeF(frame().width(), HeightForWidth(stringValue(), frame().width()));
}

void QVWrappingTextField::resizeEvent(QResizeEvent* event)
{
    QVControl::resizeEvent(event);
    mLabel->setGeometry(rect());
}
