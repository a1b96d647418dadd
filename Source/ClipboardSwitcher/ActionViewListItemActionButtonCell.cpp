#include "ClipboardSwitcher/ActionViewListItemActionButtonCell.h"

#include <QPainter>

#include "MFramework/QVIconRegistry.h"
#include "Utility/Images/QVImageExtensions.h"

void ActionViewListItemActionButtonCell::drawWithFrame(QPainter& painter, const QRectF& frame) const
{
    const GearInsideColor inside =
        i_extraState == 1 || i_extraState == 2 ? GearInsideColor(i_extraState) : GearInsideColor::kGearEmpty;
    const QVImage gear = QVIconRegistryGearImage(i_timeoutState != 0, i_timeoutState == 2, inside);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(frame, qvr::copyAsImageRef(gear));
    painter.restore();
}
