#include "HIFramework/FlippedView.h"

#include <QPainter>

#include "HIFramework/QVViewExtensions.h"
#include "Utility/Colors/NamedColors.h"

FlippedView::FlippedView(const QRectF& frame, QWidget* parent) : QVView(frame, parent) {}

void FlippedView::setColor(const std::optional<QVColor>& color)
{
    i_color = color;
    i_namedColor.reset();
}

void FlippedView::setNamedColor(const std::optional<QString>& name)
{
    i_namedColor = name;
    i_color = name && !name->isEmpty() ? NamedColors::colorWithName(*name) : std::nullopt;
}

void FlippedView::setDisableHitTesting(bool disable)
{
    i_disableHitTesting = disable;
    // Qt skips a widget that is transparent for the mouse, and everything inside it, when it
    // looks for the widget under the pointer.
    setAttribute(Qt::WA_TransparentForMouseEvents, disable);
}

QVView* FlippedView::hitTest(const QPointF& point)
{
    return i_disableHitTesting ? nullptr : QVView::hitTest(point);
}

void FlippedView::earlyAwakeFromNib()
{
    qvr::parentEarlyAwakeFromNib(this);
    qvr::flippedAwakeFromNib(this);
}

void FlippedView::awakeFromNib()
{
    earlyAwakeFromNib();
}

void FlippedView::paintEvent(QPaintEvent*)
{
    if (!i_color)
        return;
    const QColor fill = i_color->Resolve();
    if (!fill.isValid())
        return;
    QPainter painter(this);
    QRectF area = rect();
    area.setWidth(std::max(0.0, area.width() - i_fillInsetRight));
    painter.fillRect(area, fill);
}
