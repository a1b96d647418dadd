#include "HIFramework/RenameContainerFocusRing.h"

#include <QPainter>

#include "HIFramework/ScrollContainerWithFocusRing.h"

RenameContainerFocusRing::RenameContainerFocusRing(const QRectF& frame, QWidget* parent)
    : QVView(frame, parent)
{
}

void RenameContainerFocusRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    qvr::DrawFocusRing(painter, rect(), this);
}
