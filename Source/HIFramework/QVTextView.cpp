#include "HIFramework/QVTextView.h"

#include <QPlainTextEdit>

QVTextView::QVTextView(const QRectF& frame, QWidget* parent) : QVView(frame, parent), mEdit(new QPlainTextEdit(this))
{
    mEdit->setGeometry(rect());
    setFocusProxy(mEdit);
    // The editor also reports a new font or margin as a change of its text: only a text that
    // differs from the last one counts.
    connect(mEdit, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = mEdit->toPlainText();
        if (mSetting || text == mLastText)
            return;
        mLastText = text;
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
    mLastText = text;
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
