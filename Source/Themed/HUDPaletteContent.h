// The content view of a palette's panel: a press on its background drags the window.
#pragma once

#include "HIFramework/QVView.h"

class HUDPaletteContent : public QVView
{
    Q_OBJECT
public:
    explicit HUDPaletteContent(const QRectF& frame = QRectF(), QWidget* parent = nullptr) : QVView(frame, parent)
    {
    }
    bool mouseDownCanMoveWindow() const override { return true; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool mFollowing = false;
    QPoint mGrab;
};
