#include "Themed/HUDContent.h"

#include <QPainter>

#include "Themed/HUDDrawing.h"
#include "Themed/HUDPanelController.h"

HUDContent::HUDContent(const QRectF& frame, QWidget* parent) : QVView(frame, parent)
{
}

void HUDContent::setController(HUDDrawingController* controller, QObject* owner)
{
    mController = controller;
    mOwner = owner;
    update();
}

void HUDContent::paintEvent(QPaintEvent*)
{
    HUDDrawingController* hud = controller();
    const std::shared_ptr<HUDDrawing> drawing = hud ? hud->drawing() : nullptr;
    if (!drawing)
        return;
    QPainter painter(this);
    drawing->SaveContext(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(drawing->BackgroundColor().Resolve());
    const double radius = mSquareCorners ? 0 : kCornerRadius;
    painter.drawRoundedRect(rect(), radius, radius);
    drawing->RestoreContext(painter);
    drawing->SaveContext(painter);
    drawing->DrawHUDTitle(painter, *this, window() ? window()->windowTitle() : QString(), bounds());
    drawing->RestoreContext(painter);
}
