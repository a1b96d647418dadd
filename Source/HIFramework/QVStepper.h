// A stepper: two small arrow buttons that move a number up or down by its increment within its
// bounds, and the Up and Down keys while it has the focus. Its value is the number; a value set
// by the program is kept within the bounds and sends nothing. Main thread only.
#pragma once

#include "HIFramework/QVControl.h"

class QToolButton;

class QVStepper : public QVControl
{
    Q_OBJECT
    Q_PROPERTY(double minValue READ minValue WRITE setMinValue)
    Q_PROPERTY(double maxValue READ maxValue WRITE setMaxValue)
    Q_PROPERTY(double increment READ increment WRITE setIncrement)
public:
    explicit QVStepper(const QRectF& frame = QRectF(), QWidget* parent = nullptr);

    double minValue() const { return mMin; }
    void setMinValue(double value);
    double maxValue() const { return mMax; }
    void setMaxValue(double value);
    double increment() const { return mIncrement; }
    void setIncrement(double value) { mIncrement = value; }

    QVariant objectValue() const override { return mValue; }
    void setObjectValue(const QVariant& value) override;

    QToolButton* upButton() const { return mUp; }
    QToolButton* downButton() const { return mDown; }
    // One step as a click on an arrow does: the action follows when the value moved.
    void StepBy(int steps);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    double Constrained(double value) const;

    QToolButton* mUp;
    QToolButton* mDown;
    double mMin = 0;
    double mMax = 59;
    double mIncrement = 1;
    double mValue = 0;
};
