// A toggle button's look that animates between off and on, and between at rest and pressed,
// instead of switching at once. The cell keeps the two animated values and moves them toward
// their targets by the clock's media time each time its button paints, asking for the next
// paint until both arrive: no timer, the chain of paint requests ends by itself. Subclasses
// draw one frame of the animation. The button (QVButton) paints through its cell when it has
// one. Main thread only.
#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QRectF>

class QPainter;
class QVButton;
class QVView;

class AnimatingButtonCell
{
public:
    AnimatingButtonCell() = default;
    virtual ~AnimatingButtonCell();
    AnimatingButtonCell(const AnimatingButtonCell&) = delete;
    AnimatingButtonCell& operator=(const AnimatingButtonCell&) = delete;

    // One paint of the control view; `painter` draws in the view's own coordinates (flipped or
    // not, as the view says).
    void drawWithFrame(QPainter& painter, const QRectF& frame, QVView* controlView);
    // One frame of the animation: state 0 off … 1 on, down 0 at rest … 1 pressed.
    virtual void drawAnimatedFrameWithFrame(QPainter& painter, const QRectF& frame, bool flipped, bool isKey,
                                            double state, double down);
    // The next change is drawn in its final look at once (a window filling its controls).
    void qvr_dontAnimateNextChange() { i_dontAnimateNextChange = true; }
    // The key state of the window changed: the last control view redraws once.
    void windowDidChangeKeyNotification();

    bool isAnimating() const { return i_animating; }
    double currentState() const { return i_currentState; }
    double currentDown() const { return i_currentDown; }

    // A full change from 0 to 1 takes this long.
    static constexpr double kFullChangeSeconds = 0.2;

protected:
    // The button being painted (valid during drawAnimatedFrameWithFrame).
    QVButton* controlView() const { return mDrawing; }

private:
    void ObserveKeyChanges(QVButton* button);

    bool i_dontAnimateNextChange = false;
    bool i_doneSetup = false;
    bool i_animating = false;
    double i_currentState = 0;
    double i_currentDown = 0;
    double i_lastTime = 0;
    QPointer<QVButton> i_lastControlView;
    QMetaObject::Connection mBecameKey;
    QMetaObject::Connection mResignedKey;
    QVButton* mDrawing = nullptr;
};
