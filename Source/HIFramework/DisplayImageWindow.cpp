#include "HIFramework/DisplayImageWindow.h"

#include <QKeyEvent>

#include <QCoreApplication>

DisplayImageWindow::DisplayImageWindow(const QRectF& frame, QWidget* parent) : QVWindow(frame, parent)
{
    // Keys go to the focused view inside; the window sees them on the way, before any view.
    QCoreApplication::instance()->installEventFilter(this);
}

bool DisplayImageWindow::IsClosingKey(const QKeyEvent& event)
{
    const int key = event.key();
    if (key == Qt::Key_Escape || key == Qt::Key_Space || key == Qt::Key_Period)
        return true;
    // Command is Ctrl here.
    return key == Qt::Key_W && event.modifiers().testFlag(Qt::ControlModifier);
}

bool DisplayImageWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return QVWindow::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this || !IsClosingKey(*static_cast<QKeyEvent*>(event)))
        return QVWindow::eventFilter(watched, event);
    event->accept();
    if (event->type() == QEvent::KeyPress)
        close();
    return true;
}
