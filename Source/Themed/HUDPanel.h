// A heads-up panel without a title bar or any other frame of the window manager's.
#pragma once

#include "Themed/HUDPanelBase.h"

class HUDPanel : public HUDPanelBase
{
    Q_OBJECT
public:
    explicit HUDPanel(const QRectF& frame = QRectF(100, 100, 400, 300), QWidget* parent = nullptr)
        : HUDPanelBase(frame, parent)
    {
        setWindowFlag(Qt::FramelessWindowHint);
    }
};
