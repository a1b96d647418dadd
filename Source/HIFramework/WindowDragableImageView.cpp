#include "HIFramework/WindowDragableImageView.h"

#include <QMouseEvent>
#include <QWindow>

WindowDragableImageView::WindowDragableImageView(const QRectF& frame, QWidget* parent)
    : QVImageView(frame, parent)
{
}

void WindowDragableImageView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QVImageView::mousePressEvent(event);
    QWidget* top = window();
    if (top->windowHandle() && top->windowHandle()->startSystemMove())
    {
        event->accept();
        return;
    }
    mFollowing = true;
    mGrab = event->globalPosition().toPoint() - top->pos();
    event->accept();
}

void WindowDragableImageView::mouseMoveEvent(QMouseEvent* event)
{
    if (!mFollowing)
        return QVImageView::mouseMoveEvent(event);
    window()->move(event->globalPosition().toPoint() - mGrab);
    event->accept();
}

void WindowDragableImageView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!mFollowing)
        return QVImageView::mouseReleaseEvent(event);
    mFollowing = false;
    event->accept();
}
