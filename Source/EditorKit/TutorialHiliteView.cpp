#include "EditorKit/TutorialHiliteView.h"

#include <cmath>
#include <set>

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include "Platform/Clock.h"
#include "Utility/Colors/NamedColors.h"
#include "XCAF/XErrorHandler.h"

namespace
{
std::set<TutorialHiliteView*>& LiveRingViews()
{
    static std::set<TutorialHiliteView*> views;
    return views;
}

int gPanelDisplayed = 0;
} // namespace

TutorialHiliteView::TutorialHiliteView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    LiveRingViews().insert(this);
}

TutorialHiliteView::~TutorialHiliteView()
{
    LiveRingViews().erase(this);
}

void TutorialHiliteView::PanelWillOpen()
{
    if (gPanelDisplayed++ != 0)
        return;
    for (TutorialHiliteView* view : LiveRingViews())
        view->repaint();
}

void TutorialHiliteView::PanelDidClose()
{
    const int was = gPanelDisplayed--;
    if (was > 1)
        return;
    if (was != 1)
    {
        XErrorHandlerDebugAssertMessage("TutorialHiliteView PanelDidClose without an open panel (%d)", was);
        gPanelDisplayed = 0;
    }
    // The views are looked for again then: one may have gone meanwhile.
    Platform::Clock::Get().After(0.1,
                                 []
                                 {
                                     for (TutorialHiliteView* view : LiveRingViews())
                                         view->update();
                                 });
}

int TutorialHiliteView::PanelsDisplayed()
{
    return gPanelDisplayed;
}

void TutorialHiliteView::setRing(double ring)
{
    i_ring = ring;
    update();
}

void TutorialHiliteView::setPadding(double padding)
{
    i_padding = padding;
    update();
}

void TutorialHiliteView::paintEvent(QPaintEvent*)
{
    if (i_ring < 0 || gPanelDisplayed > 0)
        return;
    const double ring = std::min(i_ring, 1.0);
    const QRectF r = QRectF(rect()).adjusted(i_padding, i_padding, -i_padding, -i_padding);
    if (r.width() <= 0 || r.height() <= 0)
        return;
    // The arc of the unit circle from 45° clockwise by the drawn fraction, on the ellipse
    // inscribed in r. Qt's angles grow counter-clockwise, so the sweep is negative.
    const double start = 45.0;
    const double sweep = 360.0 * ring;
    const QColor colour = NamedColors::highlightStroke().Resolve();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath arc;
    arc.arcMoveTo(r, start);
    arc.arcTo(r, start, -sweep);
    QPen pen(colour, 5);
    pen.setCapStyle(Qt::RoundCap);
    painter.strokePath(arc, pen);
    if (ring < 1)
    {
        const double end = (start - sweep) * M_PI / 180.0;
        const QPointF centre = r.center();
        const QPointF point(centre.x() + std::cos(end) * r.width() / 2, centre.y() - std::sin(end) * r.height() / 2);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(point, 6, 6);
    }
}
