#include "HIFramework/ScrollContainerWithFocusRing.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

#include "HIFramework/QVScrollView.h"
#include "HIFramework/QVViewExtensions.h"
#include "XCAF/XErrorHandler.h"

namespace qvr
{
void DrawFocusRing(QPainter& painter, const QRectF& rect, const QWidget* widget)
{
    QColor ring = widget->palette().color(QPalette::Highlight);
    ring.setAlphaF(0.6);
    QPen pen(ring, 3);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rect.adjusted(1.5, 1.5, -1.5, -1.5), 3, 3);
    painter.restore();
}
} // namespace qvr

ScrollContainerWithFocusRing::ScrollContainerWithFocusRing(const QRectF& frame, QWidget* parent)
    : QVView(frame, parent)
{
    // The ring follows the keys wherever they go.
    mFocusWatch = connect(qApp, &QApplication::focusChanged, this, [this] { update(); });
}

ScrollContainerWithFocusRing::~ScrollContainerWithFocusRing()
{
    disconnect(mFocusWatch);
}

QVScrollView* ScrollContainerWithFocusRing::scrollView() const
{
    const QList<QVView*> views = subviews();
    if (views.size() != 1)
    {
        QVAssertFailed("self.subviews.count == 1");
        return nullptr;
    }
    auto* result = qobject_cast<QVScrollView*>(views.first());
    QVAssertText(result, "[result isKindOfClass:[NSScrollView class]]");
    return result;
}

QVView* ScrollContainerWithFocusRing::documentView() const
{
    QVScrollView* scroll = scrollView();
    return scroll ? scroll->documentView() : nullptr;
}

void ScrollContainerWithFocusRing::setVisible(bool visible)
{
    QVScrollView* scroll = subviews().isEmpty() ? nullptr : scrollView();
    if (visible)
    {
        if (scroll)
            scroll->setHidden(false);
        QVView::setVisible(true);
    }
    else
    {
        QVView::setVisible(false);
        if (scroll)
            scroll->setHidden(true);
    }
}

void ScrollContainerWithFocusRing::awakeFromNib()
{
    QVScrollView* scroll = scrollView();
    QVAssertText(scroll, "self.scrollView");
    if (scroll)
        scroll->setProperty("focusRingType", QStringLiteral("exterior"));
}

void ScrollContainerWithFocusRing::paintEvent(QPaintEvent*)
{
    const QList<QVView*> views = subviews();
    if (views.size() != 1)
        return;
    auto* scroll = qobject_cast<QVScrollView*>(views.first());
    if (!scroll || scroll->isHidden() || !qvr::isOrOwnsFirstResponder(scroll))
        return;
    QPainter painter(this);
    qvr::DrawFocusRing(painter, QRectF(scroll->geometry()).adjusted(-3, -3, 3, 3), this);
}
