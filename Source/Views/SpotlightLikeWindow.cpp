#include "Views/SpotlightLikeWindow.h"

#include <QApplication>
#include <QKeyEvent>

#include "HIFramework/EngineWindowHandling.h"

SpotlightLikeWindow::SpotlightLikeWindow(const QRectF& frame, Qt::WindowFlags requested, QWidget* parent)
    : QVWindow(frame, parent)
{
    ApplyStyle(requested);
    // The background view draws the whole window; the window itself paints nothing.
    setAutoFillBackground(false);
    setMouseTracking(true);
    qApp->installEventFilter(this);
}

SpotlightLikeWindow::~SpotlightLikeWindow()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

Qt::WindowFlags SpotlightLikeWindow::WindowFlagsFor(Qt::WindowFlags, bool canBecomeKey)
{
    // Whatever style was asked for, the window has no title bar or border.
    Qt::WindowFlags flags =
        Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint;
    if (!canBecomeKey)
        flags |= Qt::WindowDoesNotAcceptFocus;
    return flags;
}

void SpotlightLikeWindow::ApplyStyle(Qt::WindowFlags requested)
{
    const QRectF kept = frame();
    setWindowFlags(WindowFlagsFor(requested, canBecomeKeyWindow()));
    setFrame(kept);
}

void SpotlightLikeWindow::makeKeyAndOrderFront(QObject*)
{
    // Forward ignoring other programs, key and in front, then on the engine's list of shown
    // windows, so that its close gives the front back.
    EngineWindowHandling::ActivateAndMakeKey(this);
}

bool SpotlightLikeWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (!mRemoveCommandReturnModifier || event->type() != QEvent::KeyPress)
        return QVWindow::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    // The first receiver is the widget with the keyboard; taking the event there leaves nothing
    // to pass on to its parents.
    if (!widget || widget->window() != this)
        return QVWindow::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (!(key->modifiers() & Qt::ControlModifier) ||
        (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter))
        return QVWindow::eventFilter(watched, event);
    // The same key press without Command: same key, text, other modifiers and repeat.
    QKeyEvent plain(QEvent::KeyPress, key->key(), key->modifiers() & ~Qt::ControlModifier,
                    key->nativeScanCode(), key->nativeVirtualKey(), key->nativeModifiers(), key->text(),
                    key->isAutoRepeat(), ushort(key->count()));
    QCoreApplication::sendEvent(widget, &plain);
    return true;
}
