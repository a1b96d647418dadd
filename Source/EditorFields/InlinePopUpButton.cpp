#include "EditorFields/InlinePopUpButton.h"

#include <cmath>

#include <QCursor>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include "HIFramework/QVControlExtensions.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "Utility/Colors/NamedColors.h"

namespace
{
constexpr double kArrowSize = 16;

// A 16-unit grid with y upwards, as the chevrons are given, into the widget's y downwards.
QPointF InlineArrowPoint(double x, double y)
{
    return QPointF(x, kArrowSize - y);
}
} // namespace

InlinePopUpButton::InlinePopUpButton(const QRectF& frame, QWidget* parent) : QVPopUpButton(frame, parent)
{
    // The button draws itself: the bezel of the plain pop-up button stays hidden.
    for (QPushButton* bezel : findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly))
        bezel->hide();
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    setPreferredEdge(kMinYEdge);
}

void InlinePopUpButton::setPullsDown(bool pullsDown)
{
    QVPopUpButton::setPullsDown(pullsDown);
    update();
}

void InlinePopUpButton::setForcePullDownLeft(bool force)
{
    mForcePullDownLeft = force;
    update();
}

QString InlinePopUpButton::title() const
{
    if (pullsDown())
    {
        const QList<QAction*> items = menu()->actions();
        return items.isEmpty() ? QString() : items.first()->text();
    }
    return titleOfSelectedItem();
}

QFont InlinePopUpButton::titleFont() const
{
    QFont bold = font();
    bold.setPixelSize(12);
    bold.setBold(true);
    return bold;
}

double InlinePopUpButton::WidthForTitleWidth(double titleWidth)
{
    return std::ceil(titleWidth) + 20;
}

QSizeF InlinePopUpButton::fittingSize() const
{
    return QSizeF(WidthForTitleWidth(QFontMetricsF(titleFont()).horizontalAdvance(title())), frame().height());
}

void InlinePopUpButton::resizePopUpButtonHorizontallyToFit()
{
    qvr::qvr_resizeHorizontallyToFit(this);
}

QPainterPath InlinePopUpButton::ArrowPath(bool pullDown)
{
    QPainterPath path;
    const auto chevron = [&path](std::initializer_list<QPointF> points) {
        path.moveTo(*points.begin());
        for (auto it = points.begin() + 1; it != points.end(); ++it)
            path.lineTo(*it);
    };
    if (pullDown)
        chevron({InlineArrowPoint(5, 9.25), InlineArrowPoint(7.5, 6.75), InlineArrowPoint(8.5, 6.75),
                 InlineArrowPoint(11, 9.25)});
    else
    {
        chevron({InlineArrowPoint(5, 10), InlineArrowPoint(7.5, 12.5), InlineArrowPoint(8.5, 12.5),
                 InlineArrowPoint(11, 10)});
        chevron({InlineArrowPoint(5, 6), InlineArrowPoint(7.5, 3.5), InlineArrowPoint(8.5, 3.5),
                 InlineArrowPoint(11, 6)});
    }
    return path;
}

QRectF InlinePopUpButton::ArrowRect() const
{
    // One point above the bottom of the bounds.
    const double top = height() - 1 - kArrowSize;
    return QRectF(ArrowOnRight() ? width() - kArrowSize : 0, top, kArrowSize, kArrowSize);
}

QRectF InlinePopUpButton::TitleRect() const
{
    return QRectF(ArrowOnRight() ? 0 : kArrowSize, 0, std::max<double>(width() - kArrowSize, 0), height());
}

void InlinePopUpButton::paintEvent(QPaintEvent*)
{
    // The colour is decided at each redraw from where the pointer is now.
    const bool hovered = window() != this && rect().contains(mapFromGlobal(QCursor::pos()));
    const QColor colour =
        (hovered ? NamedColors::inlinePopupHighlightedText() : NamedColors::inlinePopupText()).Resolve();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(titleFont());
    painter.setPen(colour);
    const QRectF titleRect = TitleRect();
    const Qt::Alignment alignment = (ArrowOnRight() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    painter.drawText(titleRect, alignment,
                     QFontMetricsF(painter.font()).elidedText(title(), Qt::ElideRight, titleRect.width()));
    QPen stroke(colour, 1.5 * kArrowSize / 16, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(stroke);
    painter.setBrush(Qt::NoBrush);
    painter.translate(ArrowRect().topLeft());
    painter.drawPath(ArrowPath(pullsDown()));
}

void InlinePopUpButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && isEnabled())
    {
        performClick(nullptr);
        event->accept();
        return;
    }
    QVPopUpButton::mousePressEvent(event);
}

void InlinePopUpButton::enterEvent(QEnterEvent* event)
{
    QVPopUpButton::enterEvent(event);
    update();
}

void InlinePopUpButton::leaveEvent(QEvent* event)
{
    QVPopUpButton::leaveEvent(event);
    update();
}
