#include "Prompts/InvisibleKeyWindow.h"

#include "HIFramework/EngineWindowHandling.h"
#include "Platform/Platform.h"

InvisibleKeyWindow::InvisibleKeyWindow(const QRectF&, QWidget* parent)
    : QVWindow(QRectF(100, 100, 100, 100), parent)
{
    // Transparent for input is the X input shape only: the window manager still gives the window
    // the keyboard.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint |
                   Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAutoFillBackground(false);
    setWindowTitle(QStringLiteral("Quavrel"));
    connect(this, &QVWindow::didResignKey, this, &InvisibleKeyWindow::resignKeyWindow);
}

void InvisibleKeyWindow::makeKeyAndOrderFront(QObject*)
{
    // The engine's own window handling brings the engine forward: the window is not one of the
    // engine windows whose closing gives the front back, so it stays off their lists.
    EngineWindowHandling::OrderFrontAndTakeFocus(this);
}

void InvisibleKeyWindow::resignKeyWindow()
{
    // Closed once the key change has been handled, not inside it; a window that still holds the
    // X focus lost the keyboard only to a grab.
    QPointer<InvisibleKeyWindow> self(this);
    Platform::RunOnMainThread(
        [self]
        {
            if (self && self->isVisible() && !EngineWindowHandling::HoldsKeyboardFocus(self))
                self->close();
        });
}
