#include "HIFramework/QVSlider.h"

#include <algorithm>
#include <cmath>

#include <QSlider>

namespace
{
// Positions of a slider that takes any value: fine enough that a drag looks continuous.
constexpr int kContinuousSteps = 1000;
} // namespace

QVSlider::QVSlider(const QRectF& frame, QWidget* parent)
    : QVControl(frame, parent), mSlider(new QSlider(Qt::Horizontal, this))
{
    mSlider->setGeometry(rect());
    setFocusProxy(mSlider);
    Resync();
    // sliderMoved and actionTriggered come from the user alone.
    connect(mSlider, &QSlider::valueChanged, this,
            [this](int position)
            {
                if (mSyncing)
                    return;
                mValue = ValueForPosition(position);
                UserChangedValue();
            });
}

void QVSlider::setMinValue(double value)
{
    mMin = value;
    mValue = Constrained(mValue);
    Resync();
}

void QVSlider::setMaxValue(double value)
{
    mMax = value;
    mValue = Constrained(mValue);
    Resync();
}

void QVSlider::setNumberOfTickMarks(int count)
{
    mTickMarks = std::max(0, count);
    mValue = Constrained(mValue);
    Resync();
}

void QVSlider::setAllowsTickMarkValuesOnly(bool only)
{
    mTickValuesOnly = only;
    mValue = Constrained(mValue);
    Resync();
}

double QVSlider::tickMarkValueAtIndex(int index) const
{
    if (mTickMarks <= 1)
        return mMin;
    return mMin + (mMax - mMin) * index / (mTickMarks - 1);
}

void QVSlider::setObjectValue(const QVariant& value)
{
    mValue = Constrained(value.toDouble());
    Resync();
    NoteValueSetByProgram();
}

double QVSlider::Constrained(double value) const
{
    if (!std::isfinite(value))
        value = mMin;
    const double low = std::min(mMin, mMax);
    const double high = std::max(mMin, mMax);
    value = std::clamp(value, low, high);
    if (mTickValuesOnly && mTickMarks > 1 && mMax != mMin)
    {
        const double index = std::round((value - mMin) / (mMax - mMin) * (mTickMarks - 1));
        value = tickMarkValueAtIndex(int(index));
    }
    return value;
}

double QVSlider::ValueForPosition(int position) const
{
    const int steps = mSlider->maximum();
    if (steps <= 0)
        return mMin;
    if (mTickValuesOnly && mTickMarks > 1)
        return tickMarkValueAtIndex(position);
    return mMin + (mMax - mMin) * position / steps;
}

int QVSlider::PositionForValue(double value) const
{
    const int steps = mSlider->maximum();
    if (steps <= 0 || mMax == mMin)
        return 0;
    return int(std::lround((value - mMin) / (mMax - mMin) * steps));
}

void QVSlider::Resync()
{
    mSyncing = true;
    const bool ticksOnly = mTickValuesOnly && mTickMarks > 1;
    const int steps = ticksOnly ? mTickMarks - 1 : kContinuousSteps;
    mSlider->setRange(0, steps);
    mSlider->setSingleStep(1);
    mSlider->setPageStep(ticksOnly ? 1 : steps / 10);
    // Qt lays the slider out again on every tick-position call, changed or not; a pane sets the
    // bounds and value of dozens of sliders while it loads.
    const QSlider::TickPosition ticks = mTickMarks > 0 ? QSlider::TicksBelow : QSlider::NoTicks;
    if (mSlider->tickPosition() != ticks)
        mSlider->setTickPosition(ticks);
    if (mTickMarks > 0)
        mSlider->setTickInterval(
            mTickMarks > 1 ? std::max(1, int(std::lround(double(steps) / (mTickMarks - 1)))) : steps);
    mSlider->setValue(PositionForValue(mValue));
    mSyncing = false;
}

void QVSlider::resizeEvent(QResizeEvent* event)
{
    QVControl::resizeEvent(event);
    mSlider->setGeometry(rect());
}
