#include "HIFramework/QVSecureTextField.h"

#include <QKeyEvent>
#include <QLineEdit>

QVSecureTextField::QVSecureTextField(const QRectF& frame, QWidget* parent) : QVTextField(frame, parent)
{
    // Qt's password mode already refuses copy, cut and dragging out; the context menu goes too,
    // so that nothing offers to.
    lineEdit()->setEchoMode(QLineEdit::Password);
    lineEdit()->setContextMenuPolicy(Qt::NoContextMenu);
    lineEdit()->setDragEnabled(false);
    lineEdit()->setAttribute(Qt::WA_InputMethodEnabled, false);
    lineEdit()->installEventFilter(this);
}

QSizeF QVSecureTextField::fittingSize() const
{
    return QSizeF(frame().width(), lineEdit()->sizeHint().height());
}

bool QVSecureTextField::eventFilter(QObject* watched, QEvent* event)
{
    // Copy and cut are swallowed before the editor sees them, whatever its mode becomes.
    if (watched == lineEdit() &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride))
    {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut))
        {
            event->accept();
            return true;
        }
    }
    return QVTextField::eventFilter(watched, event);
}
