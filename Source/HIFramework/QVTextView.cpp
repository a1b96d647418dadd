#include "HIFramework/QVTextView.h"

#include <QPlainTextEdit>

QVTextView::QVTextView(const QRectF& frame, QWidget* parent) : QVView(frame, parent), mEdit(new QPlainTextEdit(this))
{
    mEdit->setGeometry(rect());
    setFocusProxy(mEdit);
    connect(mEdit, &QPlainTextEdit::textChanged, this, [this] {
        if (!mSetting)
            emit textDidChange();
    });
}

QString QVTextView::string() const
{
    return mEdit->toPlainText();
}

void QVTextView::setString(const QString& text)
{
    mSetting = true;
    mEdit->setPlainText(text);
    mSetting = false;
}

bool QVTextView::isEditable() const
{
    return !mEdit->isReadOnly();
}

void QVTextView::setEditable(bool editable)
{
    mEdit->setReadOnly(!editable);
}

void QVTextView::resizeEvent(QResizeEvent* event)
{
    QVView::resizeEvent(event);
    mEdit->setGeometry(rect());
}
