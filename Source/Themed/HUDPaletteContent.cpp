#include "Themed/HUDPaletteContent.h"

#include <QMouseEvent>

// The window follows the pointer itself rather than handing the drag to the window manager:
// a move the window manager runs may focus the panel, and a palette never takes the keyboard.
void HUDPaletteContent::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QVView::mousePressEvent(event);
    mFollowing = true;
    mGrab = event->globalPosition().toPoint() - window()->pos();
    event->accept();
}

void HUDPaletteContent::mouseMoveEvent(QMouseEvent* event)
{
    if (!mFollowing)
        return QVView::mouseMoveEvent(event);
    window()->move(event->globalPosition().toPoint() - mGrab);
    event->accept();
}

void HUDPaletteContent::mouseReleaseEvent(QMouseEvent* event)
{
    if (!mFollowing)
        return QVView::mouseReleaseEvent(event);
    mFollowing = false;
    event->accept();
}
