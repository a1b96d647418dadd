#include "HIFramework/QVTextView.h"

#include <algorithm>

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

QVTextView::QVTextView(const QRectF& frame, QWidget* parent) : QVView(frame, parent), mEdit(new QPlainTextEdit(this))
{
    mEdit->setGeometry(rect());
    setFocusProxy(mEdit);
    connect(mEdit->document(), &QTextDocument::contentsChange, this,
            [this](int position, int removed, int added) { MirrorChange(position, removed, added); });
    // The editor also reports a new font or margin as a change of its text: only a change of
    // the characters counts.
    connect(mEdit, &QPlainTextEdit::textChanged, this, [this] {
        if (!std::exchange(mTextChangedSinceSignal, false) || mSetting)
            return;
        emit textDidChange();
    });
}

void QVTextView::MirrorChange(int position, int removed, int added)
{
    // Paragraph separators stand in the mirror as the cursor reads them; the document's last
    // one is never in it.
    QTextDocument* document = mEdit->document();
    const int length = std::max(0, document->characterCount() - 1);
    const qsizetype from = std::clamp<qsizetype>(position, 0, mMirror.size());
    const qsizetype oldCount = std::clamp<qsizetype>(removed, 0, mMirror.size() - from);
    const int start = std::clamp(position, 0, length);
    const int end = std::clamp(position + added, start, length);
    QString segment;
    // One character typed, read without a cursor (the raw character, as the cursor reads it).
    if (end == start + 1)
        segment = QString(document->characterAt(start));
    else if (end > start)
    {
        QTextCursor cursor(document);
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        segment = cursor.selectedText();
    }
    if (QStringView(mMirror).sliced(from, oldCount) == segment)
        return;
    mMirror.replace(from, oldCount, segment);
    mTextChangedSinceSignal = true;
    mTextChangedSinceReport = true;
}

QString QVTextView::string() const
{
    return mEdit->toPlainText();
}

void QVTextView::setString(const QString& text)
{
    mSetting = true;
    mEdit->setPlainText(text);
    mTextChangedSinceSignal = false;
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
