#include "HIFramework/BasicColorView.h"

#include <QPainter>

#include "Utility/Colors/NamedColors.h"

BasicColorView::BasicColorView(const QRectF& frame, QWidget* parent) : QVView(frame, parent) {}

void BasicColorView::setColor(const std::optional<QVColor>& color)
{
    i_color = color;
    i_namedColor.reset();
}

void BasicColorView::setNamedColor(const std::optional<QString>& name)
{
    i_namedColor = name;
    i_color = name && !name->isEmpty() ? NamedColors::colorWithName(*name) : std::nullopt;
}

void BasicColorView::paintEvent(QPaintEvent*)
{
    QColor fill = i_color ? i_color->Resolve() : QColor();
    if (!fill.isValid())
        fill = Qt::black;
    QPainter(this).fillRect(rect(), fill);
}
