#include "MacrosWindow/EditDetailIsRecordingView.h"

#include <cmath>

#include <QPainter>
#include <QPainterPath>

#include "Defines/SoundEffects.h"
#include "EditorKit/EditorAppearance.h"
#include "Utility/Scheduling/PerformCoalesced.h"
#include "Utility/Text/QVBasicStringExtension.h"

namespace
{
constexpr double kRecordingRedrawDelay = 0.05;
} // namespace

EditDetailIsRecordingView::EditDetailIsRecordingView(const QRectF& frame, QWidget* parent) : QVControl(frame, parent) {}

void EditDetailIsRecordingView::mouseDown(const QVMouseEvent&)
{
    sendAction();
}

void EditDetailIsRecordingView::showEvent(QShowEvent* event)
{
    QVControl::showEvent(event);
    update();
}

void EditDetailIsRecordingView::paintEvent(QPaintEvent*)
{
    ++mDraws;
    const double h = bounds().height();
    const float r = float(h / 2);
    const double q = std::ceil(r / 3);
    const QColor blink = RecordingUtils::Current();
    const QColor ring = RecordingUtils::Dark();

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Qt's y runs down; the drawing is laid out from the bottom edge, as designed.
    const QPointF centre(r, h - r);
    painter.setPen(QPen(ring, 1));
    painter.setBrush(blink);
    painter.drawEllipse(centre, 2 * q, 2 * q);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(ring, 4));
    painter.drawEllipse(centre, q, q);

    QFont font = painter.font();
    font.setBold(true);
    font.setPointSizeF(std::max(1.0, 1.5 * r));
    painter.setFont(font);
    const QString label = qvr::localized(QStringLiteral("RecordingLabel"));
    const QPointF baseline(r + 1.3 * 2 * q, h - 0.2 * r);
    painter.setPen(ring);
    painter.drawText(baseline + QPointF(2, 2), label);
    painter.setPen(blink);
    painter.drawText(baseline, label);

    if (!isHidden())
    {
        QPointer<EditDetailIsRecordingView> self(this);
        PerformCoalesced::Perform<int>(mRedrawToken, QStringLiteral("drawRect"), kRecordingRedrawDelay,
                                       [self](const std::shared_ptr<int>&) {
                                           if (self)
                                               self->update();
                                       });
    }
}
