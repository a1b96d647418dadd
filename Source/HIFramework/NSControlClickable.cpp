#include "HIFramework/NSControlClickable.h"

#include "HIFramework/QVControlExtensions.h"

NSControlClickable::NSControlClickable(const QRectF& frame, QWidget* parent) : QVControl(frame, parent) {}

void NSControlClickable::mouseDown(const QVMouseEvent&)
{
    qvr::sendTargetAction(this);
}
