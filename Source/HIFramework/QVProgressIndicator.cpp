#include "HIFramework/QVProgressIndicator.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include <QAccessibleWidget>
#include <QPainter>
#include <QPainterPath>

#include "Platform/Clock.h"

namespace
{
const QColor kProgressTrackColor(0xE4, 0xE4, 0xE4);
const QColor kProgressBorderColor(0xA8, 0xA8, 0xA8);
const QColor kProgressFillColor(0x2F, 0x7C, 0xE8);
const QColor kProgressStripeColor(0x8C, 0xB8, 0xF2);
// The stripes repeat every this many pixels.
constexpr int kProgressStripePeriod = 16;

// A progress bar to a screen reader, with the value the bar shows. An indeterminate one has no
// value, as busy indicators answer (a range of 0 to 0).
class AccessibleProgressIndicator final : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit AccessibleProgressIndicator(QVProgressIndicator* indicator)
        : QAccessibleWidget(indicator, QAccessible::ProgressBar)
    {
    }
    QVProgressIndicator* indicator() const { return static_cast<QVProgressIndicator*>(widget()); }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QVariant currentValue() const override
    {
        return indicator()->isIndeterminate() ? 0.0 : std::clamp(indicator()->doubleValue(), minimum(), maximum());
    }
    // Only the program sets it.
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return maximum(); }
    QVariant minimumValue() const override { return minimum(); }
    QVariant minimumStepSize() const override { return 0.0; }

private:
    double minimum() const { return indicator()->isIndeterminate() ? 0.0 : indicator()->minValue(); }
    double maximum() const
    {
        return indicator()->isIndeterminate() ? 0.0 : std::max(indicator()->minValue(), indicator()->maxValue());
    }
};

QAccessibleInterface* AccessibleProgressIndicatorFactory(const QString&, QObject* object)
{
    if (auto* indicator = qobject_cast<QVProgressIndicator*>(object))
        return new AccessibleProgressIndicator(indicator);
    return nullptr;
}
} // namespace

QVProgressIndicator::QVProgressIndicator(const QRectF& frame, QWidget* parent) : QVView(frame, parent)
{
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(AccessibleProgressIndicatorFactory); });
}

QVProgressIndicator::~QVProgressIndicator() = default;

void QVProgressIndicator::setIndeterminate(bool indeterminate)
{
    if (mIndeterminate == indeterminate)
        return;
    mIndeterminate = indeterminate;
    UpdateAnimationTimer();
    update();
}

void QVProgressIndicator::setDoubleValue(double value)
{
    if (mValue == value)
        return;
    mValue = value;
    update();
    if (QAccessible::isActive())
    {
        QAccessibleValueChangeEvent changed(this, value);
        QAccessible::updateAccessibility(&changed);
    }
}

void QVProgressIndicator::setMinValue(double value)
{
    mMinimum = value;
    update();
}

void QVProgressIndicator::setMaxValue(double value)
{
    mMaximum = value;
    update();
}

void QVProgressIndicator::startAnimation(QObject*)
{
    mAnimating = true;
    UpdateAnimationTimer();
}

void QVProgressIndicator::stopAnimation(QObject*)
{
    mAnimating = false;
    UpdateAnimationTimer();
}

void QVProgressIndicator::showEvent(QShowEvent* event)
{
    QVView::showEvent(event);
    UpdateAnimationTimer();
}

void QVProgressIndicator::hideEvent(QHideEvent* event)
{
    QVView::hideEvent(event);
    UpdateAnimationTimer();
}

void QVProgressIndicator::UpdateAnimationTimer()
{
    const bool wanted = mIndeterminate && mAnimating && isVisible();
    if (!wanted)
    {
        mTimer.reset();
        return;
    }
    if (mTimer)
        return;
    mTimer = Platform::Clock::Get().CreateMainTimer(
        [this]
        {
            mPhase = (mPhase + 1) % kProgressStripePeriod;
            update();
        });
    mTimer->Arm(kAnimationInterval, kAnimationInterval);
}

QRectF QVProgressIndicator::TrackRect() const
{
    return QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
}

QRectF QVProgressIndicator::FilledRect() const
{
    const QRectF inner = QRectF(rect()).adjusted(1, 1, -1, -1);
    const double span = mMaximum - mMinimum;
    const double fraction = span > 0 ? std::clamp((mValue - mMinimum) / span, 0.0, 1.0) : 0.0;
    return QRectF(inner.left(), inner.top(), std::round(inner.width() * fraction), inner.height());
}

void QVProgressIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF track = TrackRect();
    const double radius = std::min(4.0, track.height() / 2);
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPainterPath outline;
    outline.addRoundedRect(track, radius, radius);
    painter.fillPath(outline, kProgressTrackColor);
    painter.save();
    painter.setClipPath(outline);
    if (mIndeterminate)
    {
        // Diagonal stripes, shifted right by the phase.
        const QRectF inner = QRectF(rect()).adjusted(1, 1, -1, -1);
        painter.fillRect(inner, kProgressFillColor);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kProgressStripeColor);
        const double height = inner.height();
        for (double x = inner.left() - height - kProgressStripePeriod + mPhase; x < inner.right();
             x += kProgressStripePeriod)
        {
            const QPointF stripe[] = {{x, inner.bottom()},
                                      {x + kProgressStripePeriod / 2.0, inner.bottom()},
                                      {x + kProgressStripePeriod / 2.0 + height, inner.top()},
                                      {x + height, inner.top()}};
            painter.drawPolygon(stripe, 4);
        }
    }
    else
        painter.fillRect(FilledRect(), kProgressFillColor);
    painter.restore();
    painter.setPen(kProgressBorderColor);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
}
