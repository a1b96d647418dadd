#include "HIFramework/QVStepper.h"

#include <algorithm>
#include <cmath>

#include <QKeyEvent>
#include <QToolButton>

QVStepper::QVStepper(const QRectF& frame, QWidget* parent)
    : QVControl(frame, parent), mUp(new QToolButton(this)), mDown(new QToolButton(this))
{
    mUp->setArrowType(Qt::UpArrow);
    mDown->setArrowType(Qt::DownArrow);
    mUp->setAccessibleName(QStringLiteral("Increment"));
    mDown->setAccessibleName(QStringLiteral("Decrement"));
    // Held down, an arrow keeps stepping, as a stepper does.
    for (QToolButton* button : {mUp, mDown})
    {
        button->setAutoRepeat(true);
        button->setFocusPolicy(Qt::NoFocus);
    }
    setFocusPolicy(Qt::StrongFocus);
    connect(mUp, &QToolButton::clicked, this, [this] { StepBy(1); });
    connect(mDown, &QToolButton::clicked, this, [this] { StepBy(-1); });
}

double QVStepper::Constrained(double value) const
{
    if (!std::isfinite(value))
        value = mMin;
    return std::clamp(value, std::min(mMin, mMax), std::max(mMin, mMax));
}

void QVStepper::setMinValue(double value)
{
    mMin = value;
    mValue = Constrained(mValue);
    NoteValueSetByProgram();
}

void QVStepper::setMaxValue(double value)
{
    mMax = value;
    mValue = Constrained(mValue);
    NoteValueSetByProgram();
}

void QVStepper::setObjectValue(const QVariant& value)
{
    mValue = Constrained(value.toDouble());
    NoteValueSetByProgram();
}

void QVStepper::StepBy(int steps)
{
    mValue = Constrained(mValue + steps * mIncrement);
    UserChangedValue();
}

void QVStepper::resizeEvent(QResizeEvent* event)
{
    QVControl::resizeEvent(event);
    const int half = height() / 2;
    mUp->setGeometry(0, 0, width(), half);
    mDown->setGeometry(0, half, width(), height() - half);
}

void QVStepper::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)
    {
        StepBy(event->key() == Qt::Key_Up ? 1 : -1);
        return;
    }
    QVControl::keyPressEvent(event);
}
