// A horizontal slider over a range of real numbers, optionally with tick marks and optionally
// taking only the values of its tick marks. Qt's slider counts in whole steps, so the value the
// program sets is kept exactly and the steps only stand for positions. Main thread only.
#pragma once

#include "HIFramework/QVControl.h"

class QSlider;

class QVSlider : public QVControl
{
    Q_OBJECT
    Q_PROPERTY(double minValue READ minValue WRITE setMinValue)
    Q_PROPERTY(double maxValue READ maxValue WRITE setMaxValue)
    Q_PROPERTY(int numberOfTickMarks READ numberOfTickMarks WRITE setNumberOfTickMarks)
    Q_PROPERTY(bool allowsTickMarkValuesOnly READ allowsTickMarkValuesOnly WRITE setAllowsTickMarkValuesOnly)
public:
    explicit QVSlider(const QRectF& frame = QRectF(), QWidget* parent = nullptr);

    double minValue() const { return mMin; }
    void setMinValue(double value);
    double maxValue() const { return mMax; }
    void setMaxValue(double value);
    // 0: none.
    int numberOfTickMarks() const { return mTickMarks; }
    void setNumberOfTickMarks(int count);
    bool allowsTickMarkValuesOnly() const { return mTickValuesOnly; }
    void setAllowsTickMarkValuesOnly(bool only);
    // The value of tick mark `index` (from the minimum).
    double tickMarkValueAtIndex(int index) const;

    // A double; kept within the range (and on a tick mark when only those are allowed).
    QVariant objectValue() const override { return mValue; }
    void setObjectValue(const QVariant& value) override;

    QSlider* slider() const { return mSlider; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The value a position stands for, and back.
    double ValueForPosition(int position) const;
    int PositionForValue(double value) const;
    double Constrained(double value) const;
    void Resync();

    QSlider* mSlider;
    double mMin = 0;
    double mMax = 1;
    double mValue = 0;
    int mTickMarks = 0;
    bool mTickValuesOnly = false;
    bool mSyncing = false;
};
