// A heads-up panel that keeps the frame it was made with.
#pragma once

#include "Themed/HUDPanelBase.h"

class HUDPanelWithTitle : public HUDPanelBase
{
    Q_OBJECT
public:
    explicit HUDPanelWithTitle(const QRectF& frame = QRectF(100, 100, 400, 300), QWidget* parent = nullptr)
        : HUDPanelBase(frame, parent)
    {
    }

protected:
    bool IsFramed() const override { return true; }
};
