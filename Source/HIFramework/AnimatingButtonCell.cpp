#include "HIFramework/AnimatingButtonCell.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

#include "HIFramework/QVButton.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowExtensions.h"
#include "Platform/Clock.h"
#include "XCAF/XErrorHandler.h"

namespace
{
double MediaSeconds()
{
    return double(Platform::Clock::Get().MediaTime()) / 1e6;
}

// `current` moved toward `target` by `step`, never past it, within 0..1. A remainder left by
// rounding of the clock's times counts as arrived, so it costs no extra frame.
double StepToward(double current, double target, double step)
{
    if (std::abs(current - target) <= step + 1e-9)
        return target;
    if (current < target)
        current = std::min(current + step, target);
    else if (current > target)
        current = std::max(current - step, target);
    return std::clamp(current, 0.0, 1.0);
}
} // namespace

AnimatingButtonCell::~AnimatingButtonCell()
{
    QObject::disconnect(mBecameKey);
    QObject::disconnect(mResignedKey);
}

void AnimatingButtonCell::drawWithFrame(QPainter& painter, const QRectF& frame, QVView* controlView)
{
    if (!controlView)
    {
        QVAssertFailed("controlView");
        return;
    }
    auto* button = qobject_cast<QVButton*>(controlView);
    if (!button)
    {
        QVAssertFailed("[controlView isKindOfClass:[NSButton class]]");
        return;
    }

    // A pressed button already shows the look it will have after the click.
    const bool highlighted = button->isHighlighted();
    const double stateTarget = ((button->intValue() != 0) != highlighted) ? 1 : 0;
    const double downTarget = highlighted ? 1 : 0;
    const double now = MediaSeconds();

    if (!i_doneSetup || i_dontAnimateNextChange)
    {
        i_currentState = stateTarget;
        i_currentDown = downTarget;
        i_lastTime = now;
        i_doneSetup = true;
        i_dontAnimateNextChange = false;
    }
    // A new animation starts from no elapsed time.
    if (!i_animating)
        i_lastTime = now;
    i_animating = false;

    const double step = (now - i_lastTime) / kFullChangeSeconds;
    i_currentState = StepToward(i_currentState, stateTarget, step);
    i_currentDown = StepToward(i_currentDown, downTarget, step);

    if (i_currentState != stateTarget || i_currentDown != downTarget)
    {
        i_animating = true;
        const QRect area = frame.toAlignedRect();
        button->update(area);
        // Painting goes on frame after frame until both values arrive.
        QPointer<QVButton> guard(button);
        QMetaObject::invokeMethod(
            button,
            [guard, area]
            {
                if (guard)
                    guard->update(area);
            },
            Qt::QueuedConnection);
    }

    QVWindow* window = button->qvWindow();
    const bool isKey = window && qvr::qvr_isKeyWindow(window);
    mDrawing = button;
    drawAnimatedFrameWithFrame(painter, frame, button->isFlipped(), isKey, i_currentState, i_currentDown);
    mDrawing = nullptr;

    ObserveKeyChanges(button);
    i_lastTime = now;
}

void AnimatingButtonCell::drawAnimatedFrameWithFrame(QPainter& painter, const QRectF& frame, bool, bool,
                                                     double state, double down)
{
    QVAssertFailed("false");
    painter.fillRect(frame, QColor::fromRgbF(float(state), 0, float(1 - state), float(0.5 + 0.5 * down)));
}

void AnimatingButtonCell::windowDidChangeKeyNotification()
{
    if (QVButton* view = i_lastControlView)
        view->update();
    i_lastControlView = nullptr;
    QObject::disconnect(mBecameKey);
    QObject::disconnect(mResignedKey);
}

void AnimatingButtonCell::ObserveKeyChanges(QVButton* button)
{
    QObject::disconnect(mBecameKey);
    QObject::disconnect(mResignedKey);
    i_lastControlView = button;
    QVWindow* window = button->qvWindow();
    if (!window)
        return;
    // The button is the context: the observation ends with it.
    mBecameKey = QObject::connect(window, &QVWindow::didBecomeKey, button,
                                  [this] { windowDidChangeKeyNotification(); });
    mResignedKey = QObject::connect(window, &QVWindow::didResignKey, button,
                                    [this] { windowDidChangeKeyNotification(); });
}
