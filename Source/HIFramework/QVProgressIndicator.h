// A progress indicator: a determinate bar filled from the left in proportion to its value, or,
// when indeterminate, a barber pole whose stripes move while it animates. The pole moves on a
// clock timer that exists only while the indicator is animating and shown, so a hidden panel
// costs nothing. Main thread only.
#pragma once

#include <memory>

#include <QRectF>

#include "HIFramework/QVView.h"

namespace Platform
{
class ClockTimer;
}

class QVProgressIndicator : public QVView
{
    Q_OBJECT
    Q_PROPERTY(bool indeterminate READ isIndeterminate WRITE setIndeterminate)
    Q_PROPERTY(double doubleValue READ doubleValue WRITE setDoubleValue)
    Q_PROPERTY(double minValue READ minValue WRITE setMinValue)
    Q_PROPERTY(double maxValue READ maxValue WRITE setMaxValue)
public:
    explicit QVProgressIndicator(const QRectF& frame = QRectF(), QWidget* parent = nullptr);
    ~QVProgressIndicator() override;

    bool isIndeterminate() const { return mIndeterminate; }
    void setIndeterminate(bool indeterminate);
    // Clamped to the range when drawn.
    double doubleValue() const { return mValue; }
    void setDoubleValue(double value);
    double minValue() const { return mMinimum; }
    void setMinValue(double value);
    double maxValue() const { return mMaximum; }
    void setMaxValue(double value);

    Q_INVOKABLE void startAnimation(QObject* sender);
    Q_INVOKABLE void stopAnimation(QObject* sender);
    bool isAnimating() const { return mAnimating; }

    // The filled part of a determinate bar, in the view's own (top-down) pixels.
    QRectF FilledRect() const;
    // Whether the pole's timer exists now, and how far the stripes have moved (tests).
    bool HasAnimationTimer() const { return mTimer != nullptr; }
    int AnimationPhase() const { return mPhase; }

    // The pole's stripes move this often, in seconds.
    static constexpr double kAnimationInterval = 1.0 / 30;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Makes or drops the timer as animating and visibility say.
    void UpdateAnimationTimer();
    QRectF TrackRect() const;

    bool mIndeterminate = false;
    bool mAnimating = false;
    double mValue = 0;
    double mMinimum = 0;
    double mMaximum = 100;
    int mPhase = 0;
    std::unique_ptr<Platform::ClockTimer> mTimer;
};
