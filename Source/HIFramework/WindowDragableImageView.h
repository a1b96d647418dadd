// An image view that drags its (borderless) window: a drag that starts on the image moves the
// window, through the window manager when it offers that, else by following the pointer.
#pragma once

#include <QPoint>

#include "HIFramework/QVImageView.h"

class WindowDragableImageView : public QVImageView
{
    Q_OBJECT
public:
    explicit WindowDragableImageView(const QRectF& frame = QRectF(), QWidget* parent = nullptr);

    bool mouseDownCanMoveWindow() const override { return true; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool mFollowing = false;
    QPoint mGrab; // the pointer's offset from the window's top-left corner
};
