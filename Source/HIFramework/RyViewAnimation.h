// Short, blocking animations of a batch of view and window changes: views fade or slide in and
// out of sight, the views above a changing view move with it, enclosing views and the window
// grow or shrink, frames move. A batch whose targets cannot be seen, or that runs while
// animation is switched off, jumps straight to its final state.
//
// A batch runs its frames inside processQVAnimations: each frame reads the clock's media time,
// applies one step, repaints synchronously and sleeps on the clock until the next frame. No
// nested event loop runs, so under the test clock a batch passes in virtual time. Main thread
// only.
#pragma once

#include <map>
#include <optional>
#include <utility>
#include <vector>

#include <QPointer>
#include <QRectF>

#include "Utility/Images/QVImage.h"

class QObject;
class QVImageView;
class QVView;
class QVWindow;
class QWidget;

class RyViewAnimation
{
public:
    enum class Effect
    {
        None,
        FadeIn,
        FadeOut,
    };

    // One entry of a batch. The target is a view (QVView) or a window (QVWindow).
    struct Entry
    {
        QPointer<QWidget> target;
        std::optional<QRectF> startFrame;
        std::optional<QRectF> endFrame;
        Effect effect = Effect::None;
        // The fade is a slide: the view's picture is cut off at a moving bottom edge.
        bool slide = false;
        // Made first responder when a fade in ends.
        QPointer<QObject> responder;
    };
    using Animations = std::vector<Entry>;

    // Building batches: entries are added to the caller's list; nothing moves until it runs.
    static void addAnimationsForSettingHidden(bool hide, QVView* view, QObject* responder,
                                              Animations& animations);
    static void addAnimationsForSettingHidden(bool hide, QVView* view, Animations& animations);
    static void addAnimationsForSetHiddenBySliding(bool hide, QVView* view, QObject* responder,
                                                   Animations& animations);
    static void addAnimationsForSetHiddenBySliding(bool hide, QVView* view, Animations& animations);
    static void addAnimationsForSlidingHeightBy(int delta, QVView* view, Animations& animations);
    static void addAnimationsForSlidingToHeight(int height, QVView* view, Animations& animations);
    static void addAnimationsForSlidingFrameTo(const QRectF& frame, QVView* view, Animations& animations);
    static void addAnimationsForSlidingFrameRight(int dx, QVView* view, Animations& animations);
    static void addAnimationsForSlidingFrameDown(int dy, QVView* view, Animations& animations);

    // Running batches: each returns when its batch has reached its final state.
    static void processQVAnimations(const Animations& animations, bool animate);
    static void setHidden(bool hide, QVView* view, QObject* responder, bool animate);
    static void setHidden(bool hide, QVView* view, bool animate);
    static void setHiddenBySliding(bool hide, QVView* view, QObject* responder, bool animate);
    static void setHiddenBySliding(bool hide, QVView* view, bool animate);
    static void setUnhiddenBySlidingView(QVView* view, QObject* responder, bool animate);
    static void setHeightBySlidingToHeight(int height, QVView* view, bool animate);
    static void setFrameBySliding(const QRectF& frame, QVView* view, bool animate);

    // A batch is running: callers defer layout work until "kRyViewAnimationFinishedNotification".
    static bool animationInProgress();
    // Nested switching off: while the count is above 0 every batch is instant.
    static void disableAnimations();
    static void enableAnimations();
    // Whether a batch started now may animate: switched off by neither the count nor the
    // preference.
    static bool animationsMayRun();

    // Changing the first responder while neither the old nor the new one can send its action.
    static void safeMakeWindow(QVWindow* window, QObject* responder);
    static void safeMakeFirstResponder(QObject* responder);
    static void safeClearFirstResponderForWindow(QVWindow* window);

    // One batch's animation object.
    explicit RyViewAnimation(const Animations& animations);
    ~RyViewAnimation();
    RyViewAnimation(const RyViewAnimation&) = delete;
    RyViewAnimation& operator=(const RyViewAnimation&) = delete;

    const Animations& viewAnimations() const { return mViewAnimations; }
    void setViewAnimations(const Animations& animations);
    double duration() const { return mDuration; }
    void setDuration(double seconds) { mDuration = seconds; }
    bool ordersOutFadedWindows() const { return mOrdersOutFadedWindows; }
    void setOrdersOutFadedWindows(bool orders) { mOrdersOutFadedWindows = orders; }

    void preflightAnimation(bool instant);
    // Runs the frames until the progress reaches 1 or the animation is stopped.
    void startAnimation();
    bool isAnimating() const { return mAnimating; }
    // A stopped animation still reaches its final state.
    void stopAnimation();
    // The per-frame entry: one step at linear progress `progress` and its curve value.
    void setCurrentProgress(double progress);
    double currentProgress() const { return mProgress; }
    double currentValue() const;
    void doSetActualProgress(double progress, double value, bool anyVisible, bool animate);
    // The target's frame at curve value `value`; false (and its current frame) without an end frame.
    bool hasFrameForView(QWidget* target, double value, QRectF* frame) const;
    void cacheImageForView(QVView* view, int key, QObject* responder);
    QVImageView* setupImageViewWithView(QVView* view, const QRectF& frame);

    // The eased value for a linear progress; exactly 0 at 0 and 1 at 1.
    static double EaseInOut(double progress);

private:
    Animations mViewAnimations;
    // Per target, sorted by target for lookup; the last entry with an end frame gives both frames.
    // A flat list: a batch that moves every view below a row would allocate a node per view.
    struct TargetFrames
    {
        QRectF start;
        QRectF end;
    };
    std::vector<std::pair<const QWidget*, TargetFrames>> mViewFrames;
    std::map<int, QPointer<QVImageView>> mFadeViews;
    std::map<int, QVImage> mFadeImages;
    bool mOrdersOutFadedWindows = true;
    bool mInstantAnimation = false;
    double mDuration = 0.5;
    double mProgress = 0.0;
    bool mAnimating = false;
    bool mStopped = false;
};

namespace qvr
{
// Per-view numbers that tune sliding; a view that never had one set reads 0.
int slidingGapHeight(const QWidget* view);
void setSlidingGapHeight(QWidget* view, int height);
int bogusHeightAdjustment(const QWidget* view);
void setBogusHeightAdjustment(QWidget* view, int adjustment);
int slidingBelowAdjustHeight(const QWidget* view);
void setSlidingBelowAdjustHeight(QWidget* view, int height);
} // namespace qvr

extern const char* const kRyViewAnimationFinishedNotification;
