#include "HIFramework/FloatingOverlayWindow.h"

Qt::WindowFlags FloatingOverlayWindow::OverlayFlags()
{
    return Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput |
           Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint;
}

void FloatingOverlayWindow::MakeOverlay(QWidget* window)
{
    window->setWindowFlags(OverlayFlags());
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setAttribute(Qt::WA_TranslucentBackground);
    window->setAttribute(Qt::WA_TransparentForMouseEvents);
    window->setFocusPolicy(Qt::NoFocus);
}

FloatingOverlayWindow::FloatingOverlayWindow(QWidget* parent) : QWidget(parent, OverlayFlags())
{
    MakeOverlay(this);
    setGeometry(100, 100, 100, 100);
}
