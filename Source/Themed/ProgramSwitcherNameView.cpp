#include "Themed/ProgramSwitcherNameView.h"

#include <QPainter>

#include "Themed/HUDDrawing.h"
#include "Themed/HUDPanelController.h"

void ProgramSwitcherNameView::paintEvent(QPaintEvent*)
{
    if (mName.isEmpty() || !mController)
        return;
    const std::shared_ptr<HUDDrawing> drawing = mController->drawing();
    if (!drawing)
        return;
    QPainter painter(this);
    const QRectF own = bounds();
    drawing->SaveContext(painter);
    drawing->DrawProgramSwitcherName(painter, *this, mName, own.x(), own.x(), own.x() + own.width(),
                                     own.y() + (own.height() - 28) / 2 + 6);
    drawing->RestoreContext(painter);
}
