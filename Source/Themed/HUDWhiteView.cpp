#include "Themed/HUDWhiteView.h"

#include <QPainter>

#include "Themed/HUDDrawing.h"
#include "Themed/HUDPanelController.h"

void HUDWhiteView::paintEvent(QPaintEvent*)
{
    HUDDrawingController* hud = controller();
    const std::shared_ptr<HUDDrawing> drawing = hud ? hud->drawing() : nullptr;
    if (!drawing)
        return;
    QPainter painter(this);
    drawing->SaveContext(painter);
    painter.fillRect(rect(), drawing->SelectedOutlineColor().Resolve());
    drawing->RestoreContext(painter);
}
