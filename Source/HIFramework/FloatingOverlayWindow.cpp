#include "HIFramework/FloatingOverlayWindow.h"

#include <set>

#include <QGuiApplication>
#include <QRegion>

#include "Platform/X11/X11OverlayFrames.h"

namespace
{
std::set<uint32_t>& Shown()
{
    static std::set<uint32_t> shown;
    return shown;
}
} // namespace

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

void FloatingOverlayWindow::ShowOnly(QWidget* window, const QRegion& region)
{
    const QRegion shown = region.isEmpty() ? QRegion(0, 0, 1, 1) : region;
    if (window->mask() != shown)
        window->setMask(shown);
}

FloatingOverlayWindow::~FloatingOverlayWindow()
{
    Shown().erase(mShownAs);
}

void FloatingOverlayWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    Platform::KeepOverlayFramesClickThrough([](uint32_t window) { return Shown().count(window) > 0; });
    mShownAs = uint32_t(winId());
    Shown().insert(mShownAs);
}
