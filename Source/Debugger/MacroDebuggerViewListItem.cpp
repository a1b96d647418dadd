#include "Debugger/MacroDebuggerViewListItem.h"

#include <QPainter>
#include <QPalette>

#include "HIFramework/FlippedView.h"
#include "HIFramework/QVViewExtensions.h"
#include "XCAF/XErrorHandler.h"

MacroDebuggerViewListItem::MacroDebuggerViewListItem(const QRectF& frame, QWidget* parent)
    : ViewListItem(frame, parent)
{
}

void MacroDebuggerViewListItem::earlyAwakeFromNib()
{
    qvr::parentEarlyAwakeFromNib(this);
    QVAssertText(!qobject_cast<FlippedView*>(this), "![self isKindOfClass:[FlippedView class]]");
    qvr::flippedAwakeFromNib(this);
}

void MacroDebuggerViewListItem::awakeFromNib()
{
    earlyAwakeFromNib();
}

void MacroDebuggerViewListItem::paintEvent(QPaintEvent*)
{
    // A hairline under each row tells executions apart.
    QPainter painter(this);
    const QRectF area = bounds();
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(QPointF(area.left(), area.bottom() - 0.5), QPointF(area.right(), area.bottom() - 0.5));
}
