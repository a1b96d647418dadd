#include "HIFramework/TextResultsTextView.h"

#include <QResizeEvent>
#include <QTextEdit>

TextResultsTextView::TextResultsTextView(const QRectF& frame, QWidget* parent)
    : QVView(frame, parent), mEdit(new QTextEdit(this))
{
    mEdit->setReadOnly(true);
    mEdit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    mEdit->setAcceptRichText(true);
    mEdit->setGeometry(rect());
    setFocusProxy(mEdit);
}

void TextResultsTextView::resizeEvent(QResizeEvent* event)
{
    QVView::resizeEvent(event);
    mEdit->setGeometry(rect());
}
