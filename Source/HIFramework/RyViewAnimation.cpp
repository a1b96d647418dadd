#include "HIFramework/RyViewAnimation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <set>

#include <QPainter>
#include <QScrollArea>

#include "Defines/QVPreferences.h"
#include "HIFramework/QVControl.h"
#include "HIFramework/QVImageView.h"
#include "HIFramework/QVScrollView.h"
#include "HIFramework/QVView.h"
#include "HIFramework/QVViewExtensions.h"
#include "HIFramework/QVWindow.h"
#include "Platform/Clock.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"

const char* const kRyViewAnimationFinishedNotification = "kRyViewAnimationFinishedNotification";

namespace
{

// Misuse is reported under the class's own place and the work goes on.
void Report(const char* condition, long line)
{
    XErrorHandlerReportAssertion(condition, "", "Source/Utility/RyViewAnimation", line, 0);
}

int32_t gBatchesInProgress = 0;
int64_t gDisableAnimations = 0;
std::vector<QPointer<QVWindow>>& WaitingWindows()
{
    static std::vector<QPointer<QVWindow>> windows;
    return windows;
}

bool DisabledByPreference()
{
    // Read once, at the first batch; a change takes effect at the next launch.
    static const bool disabled = QVPreferences::Get(QVPreferences::kDisableAnimationID);
    return disabled;
}

constexpr double kFrameInterval = 1.0 / 60.0;

QVView* AsView(QWidget* target)
{
    return qobject_cast<QVView*>(target);
}

QVWindow* AsWindow(QWidget* target)
{
    return qobject_cast<QVWindow*>(target);
}

QRectF FrameOf(QWidget* target)
{
    if (QVView* view = AsView(target))
        return view->frame();
    if (QVWindow* window = AsWindow(target))
        return window->frame();
    return QRectF();
}

QVWindow* WindowOf(QObject* responder)
{
    auto* widget = qobject_cast<QWidget*>(responder);
    return widget ? qobject_cast<QVWindow*>(widget->window()) : nullptr;
}

// The scroll area's viewport, which clips a document view.
bool IsClipView(const QWidget* widget)
{
    const auto* area = widget ? qobject_cast<const QScrollArea*>(widget->parentWidget()) : nullptr;
    return area && area->viewport() == widget;
}

bool IsClipOrScrollView(const QWidget* widget)
{
    return IsClipView(widget) || qobject_cast<const QVScrollView*>(widget);
}

bool IsShownInVisibleWindow(QWidget* target)
{
    if (QVWindow* window = AsWindow(target))
        return window->isVisible();
    return target && !qvr::isHiddenOrHasHiddenAncestorOrIsNotInWindow(target);
}

int ViewValue(const QWidget* view, const char* name)
{
    return view ? view->property(name).toInt() : 0;
}

// What showing and hiding share: a view already in the asked state only takes the responder
// (never when hiding), and a change nobody can see is not animated.
bool NeedsHiddenChange(bool hide, QVView* view, QObject*& responder, bool& animate)
{
    if (hide)
        responder = nullptr;
    if (view->isHidden() == hide)
    {
        if (responder)
            RyViewAnimation::safeMakeFirstResponder(responder);
        return false;
    }
    QWidget* superview = view->parentWidget();
    if (!superview || qvr::isHiddenOrHasHiddenAncestorOrIsNotInWindow(superview))
        animate = false;
    return true;
}

} // namespace

namespace qvr
{
int slidingGapHeight(const QWidget* view)
{
    return ViewValue(view, "qvSlidingGapHeight");
}

void setSlidingGapHeight(QWidget* view, int height)
{
    view->setProperty("qvSlidingGapHeight", height);
}

int bogusHeightAdjustment(const QWidget* view)
{
    return ViewValue(view, "qvBogusHeightAdjustment");
}

void setBogusHeightAdjustment(QWidget* view, int adjustment)
{
    view->setProperty("qvBogusHeightAdjustment", adjustment);
}

int slidingBelowAdjustHeight(const QWidget* view)
{
    return ViewValue(view, "qvSlidingBelowAdjustHeight");
}

void setSlidingBelowAdjustHeight(QWidget* view, int height)
{
    view->setProperty("qvSlidingBelowAdjustHeight", height);
}
} // namespace qvr

// ---- Building batches ----

void RyViewAnimation::addAnimationsForSettingHidden(bool hide, QVView* view, QObject* responder,
                                                    Animations& animations)
{
    if (!view)
        return;
    if (hide)
        responder = nullptr;
    if (view->isHidden() != hide)
    {
        Entry entry;
        entry.target = view;
        entry.effect = hide ? Effect::FadeOut : Effect::FadeIn;
        entry.responder = responder;
        animations.push_back(entry);
    }
    else if (responder)
    {
        if (QVWindow* window = WindowOf(responder))
            window->makeFirstResponder(responder);
    }
}

void RyViewAnimation::addAnimationsForSettingHidden(bool hide, QVView* view, Animations& animations)
{
    addAnimationsForSettingHidden(hide, view, nullptr, animations);
}

void RyViewAnimation::addAnimationsForSetHiddenBySliding(bool hide, QVView* view, QObject* responder,
                                                         Animations& animations)
{
    if (!view)
    {
        Report("hiddenView", __LINE__);
        return;
    }
    if (hide)
        responder = nullptr;
    if (view->isHidden() == hide)
    {
        if (responder)
            safeMakeFirstResponder(responder);
        return;
    }
    const int amount = qvr::slidingGapHeight(view) + int(view->bounds().height());
    const int delta = hide ? -amount : amount;
    QVView* superview = view->superview();
    if (superview)
    {
        const double y = view->frame().y();
        for (QVView* sibling : superview->subviews())
        {
            if (sibling == view)
                continue;
            const QRectF frame = sibling->frame();
            if (frame.y() - qvr::bogusHeightAdjustment(sibling) / 2 > y)
                addAnimationsForSlidingFrameTo(frame.translated(0, delta), sibling, animations);
        }
    }
    addAnimationsForSlidingHeightBy(delta, superview, animations);
    Entry entry;
    entry.target = view;
    entry.effect = hide ? Effect::FadeOut : Effect::FadeIn;
    entry.slide = true;
    entry.responder = responder;
    animations.push_back(entry);
}

void RyViewAnimation::addAnimationsForSetHiddenBySliding(bool hide, QVView* view, Animations& animations)
{
    addAnimationsForSetHiddenBySliding(hide, view, nullptr, animations);
}

void RyViewAnimation::addAnimationsForSlidingHeightBy(int delta, QVView* view, Animations& animations)
{
    for (;;)
    {
        if (!view)
        {
            Report("theView", __LINE__);
            return;
        }
        if (delta == 0)
            return;
        QVWindow* window = view->qvWindow();
        const bool isContentView = window && window->contentView() == view;
        QVView* superview = view->superview();
        if (!view->isHidden() && !isContentView && superview)
        {
            const QRectF frame = view->frame();
            const double top = frame.y() + frame.height();
            for (QVView* sibling : superview->subviews())
            {
                if (sibling == view)
                    continue;
                const QRectF siblingFrame = sibling->frame();
                if (siblingFrame.y() + qvr::slidingBelowAdjustHeight(sibling) >= top)
                    addAnimationsForSlidingFrameTo(siblingFrame.translated(0, delta), sibling, animations);
            }
        }
        if (isContentView)
        {
            // The window keeps its top edge and grows or shrinks downwards.
            QRectF frame = window->frame();
            frame.setHeight(frame.height() + delta);
            frame.moveTop(frame.y() - delta);
            Entry entry;
            entry.target = window;
            entry.endFrame = frame;
            animations.push_back(entry);
        }
        else
        {
            QRectF frame = view->frame();
            frame.setHeight(frame.height() + delta);
            addAnimationsForSlidingFrameTo(frame, view, animations);
        }
        // Outwards until a hidden view, a clip view or a scroll view.
        if (!superview || view->isHidden() || IsClipOrScrollView(superview))
            return;
        view = superview;
    }
}

void RyViewAnimation::addAnimationsForSlidingToHeight(int height, QVView* view, Animations& animations)
{
    const int delta = view ? int(std::trunc(height - view->bounds().height())) : 0;
    addAnimationsForSlidingHeightBy(delta, view, animations);
}

void RyViewAnimation::addAnimationsForSlidingFrameTo(const QRectF& frame, QVView* view,
                                                     Animations& animations)
{
    Entry entry;
    entry.target = view;
    entry.endFrame = frame;
    animations.push_back(std::move(entry));
}

void RyViewAnimation::addAnimationsForSlidingFrameRight(int dx, QVView* view, Animations& animations)
{
    if (view)
        addAnimationsForSlidingFrameTo(view->frame().translated(dx, 0), view, animations);
}

void RyViewAnimation::addAnimationsForSlidingFrameDown(int dy, QVView* view, Animations& animations)
{
    if (view)
        addAnimationsForSlidingFrameTo(view->frame().translated(0, dy), view, animations);
}

// ---- Running batches ----

void RyViewAnimation::processQVAnimations(const Animations& animations, bool animate)
{
    ++gBatchesInProgress;
    if (!animations.empty())
    {
        const int64_t disabledAtStart = gDisableAnimations;
        const bool disabledForGood = DisabledByPreference();

        bool visible = false;
        for (const Entry& entry : animations)
        {
            QWidget* target = entry.target;
            if (!target)
                continue;
            if (IsShownInVisibleWindow(target))
            {
                visible = true;
                break;
            }
            QVView* view = AsView(target);
            QWidget* superview = view ? view->parentWidget() : nullptr;
            if (superview && !superview->isWindow() && IsShownInVisibleWindow(superview) &&
                entry.effect == Effect::FadeIn)
                visible = true;
        }

        // Auto-hiding vertical scrollers would come and go with every frame: hold them still.
        std::vector<QPointer<QVView>> calmed;
        if (visible)
        {
            for (const Entry& entry : animations)
            {
                QVView* view = AsView(entry.target);
                if (!view || !entry.endFrame || !IsClipOrScrollView(view->parentWidget()))
                    continue;
                QVScrollView* scrollView = view->enclosingScrollView();
                if (!scrollView || !scrollView->autohidesScrollers() || !scrollView->hasVerticalScroller())
                    continue;
                if (scrollView->verticalScrollerIsHidden())
                    scrollView->setHasVerticalScroller(false);
                scrollView->setAutohidesScrollers(false);
                calmed.push_back(view);
            }
        }

        {
            RyViewAnimation animation(animations);
            animation.setDuration(0.3);
            const bool instant = disabledForGood || !visible || !animate || disabledAtStart > 0;
            animation.preflightAnimation(instant);
            if (instant)
                animation.doSetActualProgress(1.0, 1.0, visible, false);
            else
            {
                animation.startAnimation();
                visible = true;
            }
        }

        if (visible)
        {
            for (const QPointer<QVView>& view : calmed)
            {
                if (!view)
                    continue;
                QVScrollView* scrollView = view->enclosingScrollView();
                if (!scrollView)
                    continue;
                scrollView->setAutohidesScrollers(true);
                scrollView->setHasVerticalScroller(true);
                // A size change makes the scroll view work out its scrollers again.
                const QRectF frame = view->frame();
                view->setFrameSize(QSizeF(frame.width(), frame.height() + 1));
                view->setFrameSize(frame.size());
                scrollView->update();
            }
        }

        for (const Entry& entry : animations)
        {
            QVView* view = AsView(entry.target);
            QVWindow* window = view ? view->qvWindow() : nullptr;
            if (!window)
                continue;
            if (gDisableAnimations != 0)
            {
                auto& waiting = WaitingWindows();
                if (std::find(waiting.begin(), waiting.end(), window) == waiting.end())
                    waiting.push_back(window);
            }
            else
                window->recalculateKeyViewLoop();
            break;
        }
    }
    if (--gBatchesInProgress == 0)
        XNotificationCenter::PostApplicationInternalNotification(
            QString::fromLatin1(kRyViewAnimationFinishedNotification));
}

void RyViewAnimation::setHidden(bool hide, QVView* view, QObject* responder, bool animate)
{
    if (!view)
        return;
    if (!NeedsHiddenChange(hide, view, responder, animate))
        return;
    Animations animations;
    addAnimationsForSettingHidden(hide, view, responder, animations);
    processQVAnimations(animations, animate);
}

void RyViewAnimation::setHidden(bool hide, QVView* view, bool animate)
{
    setHidden(hide, view, nullptr, animate);
}

void RyViewAnimation::setHiddenBySliding(bool hide, QVView* view, QObject* responder, bool animate)
{
    if (!view)
    {
        if (hide)
        {
            Report("hiddenView", __LINE__);
            processQVAnimations({}, animate);
        }
        return;
    }
    if (!NeedsHiddenChange(hide, view, responder, animate))
        return;
    Animations animations;
    addAnimationsForSetHiddenBySliding(hide, view, nullptr, animations);
    if (responder)
        for (Entry& entry : animations)
            if (entry.target == view && entry.effect != Effect::None)
                entry.responder = responder;
    processQVAnimations(animations, animate);
}

void RyViewAnimation::setHiddenBySliding(bool hide, QVView* view, bool animate)
{
    setHiddenBySliding(hide, view, nullptr, animate);
}

void RyViewAnimation::setUnhiddenBySlidingView(QVView* view, QObject* responder, bool animate)
{
    setHiddenBySliding(false, view, responder, animate);
}

void RyViewAnimation::setHeightBySlidingToHeight(int height, QVView* view, bool animate)
{
    if (view && qvr::isHiddenOrHasHiddenAncestorOrIsNotInWindow(view))
        animate = false;
    Animations animations;
    addAnimationsForSlidingToHeight(height, view, animations);
    processQVAnimations(animations, animate);
}

void RyViewAnimation::setFrameBySliding(const QRectF& frame, QVView* view, bool animate)
{
    if (view && qvr::isHiddenOrHasHiddenAncestorOrIsNotInWindow(view))
        animate = false;
    Animations animations;
    addAnimationsForSlidingFrameTo(frame, view, animations);
    processQVAnimations(animations, animate);
}

bool RyViewAnimation::animationInProgress()
{
    return gBatchesInProgress > 0;
}

void RyViewAnimation::disableAnimations()
{
    ++gDisableAnimations;
}

bool RyViewAnimation::animationsMayRun()
{
    return gDisableAnimations <= 0 && !DisabledByPreference();
}

void RyViewAnimation::enableAnimations()
{
    if (gDisableAnimations <= 0)
        Report("gDisableAnimations >= 0", __LINE__);
    if (--gDisableAnimations != 0)
        return;
    std::vector<QPointer<QVWindow>> waiting;
    waiting.swap(WaitingWindows());
    for (const QPointer<QVWindow>& window : waiting)
        if (window)
            window->recalculateKeyViewLoop();
}

// ---- First responders ----

void RyViewAnimation::safeMakeWindow(QVWindow* window, QObject* responder)
{
    if (!window)
        return;
    // A control that takes or gives up focus may send its action; with no target it cannot.
    struct Silenced
    {
        QPointer<QVControl> control;
        QPointer<QObject> target;
    };
    std::vector<Silenced> silenced;
    for (QObject* object : {window->firstResponder(), responder})
    {
        auto* control = qobject_cast<QVControl*>(object);
        if (!control || !control->target())
            continue;
        if (!silenced.empty() && silenced.front().control == control)
            continue;
        silenced.push_back({control, control->target()});
        control->setTarget(nullptr);
    }
    window->makeFirstResponder(responder);
    for (const Silenced& entry : silenced)
        if (entry.control)
            entry.control->setTarget(entry.target);
}

void RyViewAnimation::safeMakeFirstResponder(QObject* responder)
{
    safeMakeWindow(WindowOf(responder), responder);
}

void RyViewAnimation::safeClearFirstResponderForWindow(QVWindow* window)
{
    safeMakeWindow(window, nullptr);
}

// ---- The animation object ----

RyViewAnimation::RyViewAnimation(const Animations& animations)
{
    setViewAnimations(animations);
}

RyViewAnimation::~RyViewAnimation()
{
    // Fade image views exist only during a run; one left by an unfinished batch goes with it.
    for (auto& [key, view] : mFadeViews)
        delete view.data();
}

void RyViewAnimation::setViewAnimations(const Animations& animations)
{
    mViewAnimations.clear();
    mViewFrames.clear();
    // A batch that moves every view below a row holds hundreds of entries: each is copied once.
    mViewAnimations.reserve(animations.size());
    mViewFrames.reserve(animations.size());
    for (const Entry& given : animations)
    {
        QWidget* target = given.target;
        if (!AsView(target) && !AsWindow(target))
            continue;
        Entry& entry = mViewAnimations.emplace_back(given);
        if (entry.endFrame)
        {
            if (!entry.startFrame)
                entry.startFrame = FrameOf(target);
            mViewFrames.emplace_back(target, TargetFrames{*entry.startFrame, *entry.endFrame});
        }
    }
    // Sorted by target, entries of one target in batch order: the last of each run is kept.
    std::stable_sort(mViewFrames.begin(), mViewFrames.end(),
                     [](const auto& a, const auto& b) { return std::less<const QWidget*>()(a.first, b.first); });
    auto kept = mViewFrames.begin();
    for (auto run = mViewFrames.begin(); run != mViewFrames.end();)
    {
        auto next = run + 1;
        while (next != mViewFrames.end() && next->first == run->first)
            ++next;
        *kept++ = *(next - 1);
        run = next;
    }
    mViewFrames.erase(kept, mViewFrames.end());
}

double RyViewAnimation::EaseInOut(double progress)
{
    if (progress <= 0.0)
        return 0.0;
    if (progress >= 1.0)
        return 1.0;
    return (1.0 - std::cos(progress * M_PI)) / 2.0;
}

double RyViewAnimation::currentValue() const
{
    return EaseInOut(mProgress);
}

void RyViewAnimation::preflightAnimation(bool instant)
{
    mInstantAnimation = instant;
    if (instant)
        return;
    QPointer<QVImageView> probe;
    for (int i = 0; i < int(mViewAnimations.size()); ++i)
    {
        const Entry& entry = mViewAnimations[size_t(i)];
        QVView* view = AsView(entry.target);
        if (entry.effect == Effect::None || !view)
            continue;
        QVView* superview = view->superview();
        bool seen = false;
        if (entry.effect == Effect::FadeOut)
            seen = !view->visibleRect().isEmpty();
        else
        {
            // Still hidden, the view has no visible part of its own: ask a stand-in in its place.
            if (!probe && superview)
            {
                probe = new QVImageView(view->frame());
                superview->addSubview(probe);
                probe->raise();
                probe->show();
            }
            else if (probe)
                probe->setFrame(view->frame());
            seen = probe && !probe->visibleRect().isEmpty();
        }
        if (!seen || !superview)
            continue;
        if (mFadeViews.count(i))
            Report("![_fadeViews objectForKey:key]", __LINE__);
        else
        {
            QVImageView* fadeView = setupImageViewWithView(view, view->frame());
            fadeView->hide();
            superview->addSubview(fadeView);
            fadeView->setFrame(view->frame());
            // Directly above the view among its siblings.
            const QObjectList& children = superview->children();
            const qsizetype at = children.indexOf(view);
            QWidget* above = nullptr;
            for (qsizetype j = at + 1; at >= 0 && j < children.size(); ++j)
            {
                auto* sibling = qobject_cast<QWidget*>(children[j]);
                if (sibling && sibling != fadeView)
                {
                    above = sibling;
                    break;
                }
            }
            if (above)
                fadeView->stackUnder(above);
            mFadeViews[i] = fadeView;
        }
        cacheImageForView(view, i, entry.responder);
    }
    delete probe.data();
}

void RyViewAnimation::cacheImageForView(QVView* view, int key, QObject* responder)
{
    const bool wasHidden = view->isHidden();
    if (responder)
    {
        // The picture shows the focused state the view will end in.
        view->show();
        safeMakeFirstResponder(responder);
    }
    QVImage picture = qvr::bitmapImageWithSubviews(view);
    if (responder)
    {
        view->setHidden(wasHidden);
        safeClearFirstResponderForWindow(view->qvWindow());
    }
    if (mFadeImages.count(key))
        Report("![_fadeImages objectForKey:key]", __LINE__);
    else
        mFadeImages.emplace(key, std::move(picture));
}

QVImageView* RyViewAnimation::setupImageViewWithView(QVView*, const QRectF& frame)
{
    auto* imageView = new QVImageView(frame);
    imageView->setImageScaling(QVImageView::ScaleNone);
    imageView->setImageAlignment(QVImageView::AlignTop);
    return imageView;
}

void RyViewAnimation::startAnimation()
{
    Platform::Clock& clock = Platform::Clock::Get();
    mAnimating = true;
    mStopped = false;
    const uint64_t start = clock.MediaTime();
    for (int frame = 1;; ++frame)
    {
        const double elapsed = double(clock.MediaTime() - start) / 1e6;
        const double progress = mDuration > 0 ? std::min(1.0, elapsed / mDuration) : 1.0;
        setCurrentProgress(progress);
        if (progress >= 1.0 || mStopped)
            break;
        const double now = double(clock.MediaTime() - start) / 1e6;
        // Skip frames the step itself overran rather than running them late.
        while (frame * kFrameInterval <= now)
            ++frame;
        clock.Sleep(frame * kFrameInterval - now);
    }
    mAnimating = false;
}

void RyViewAnimation::stopAnimation()
{
    if (!mAnimating)
        return;
    mAnimating = false;
    mStopped = true;
    setCurrentProgress(1.0);
}

void RyViewAnimation::setCurrentProgress(double progress)
{
    mProgress = std::clamp(progress, 0.0, 1.0);
    doSetActualProgress(mProgress, currentValue(), true, true);
}

bool RyViewAnimation::hasFrameForView(QWidget* target, double value, QRectF* frame) const
{
    const auto found = std::lower_bound(mViewFrames.begin(), mViewFrames.end(), target,
                                        [](const auto& frames, const QWidget* key)
                                        { return std::less<const QWidget*>()(frames.first, key); });
    if (found == mViewFrames.end() || found->first != target)
    {
        *frame = FrameOf(target);
        return false;
    }
    const QRectF& end = found->second.end;
    if (value >= 1.0)
    {
        *frame = end;
        return true;
    }
    // Every kept entry with an end frame has a start frame, filled in when the batch was made.
    const QRectF start = found->second.start;
    if (value <= 0.0)
    {
        *frame = start;
        return true;
    }
    // Sizes in single precision, rounded half away from zero; an edge that does not move stays put.
    const auto axis = [value](double startOrigin, double startSize, double endOrigin, double endSize,
                              double* origin, double* size)
    {
        *size = std::round(double(float(startSize + (endSize - startSize) * value)));
        const double startFar = startOrigin + startSize;
        const double endFar = endOrigin + endSize;
        if (std::fabs(startFar - endFar) < 0.25)
            *origin = startFar - *size;
        else
            *origin = std::round(startOrigin + (endOrigin - startOrigin) * value);
    };
    double x, y, width, height;
    axis(start.x(), start.width(), end.x(), end.width(), &x, &width);
    axis(start.y(), start.height(), end.y(), end.height(), &y, &height);
    *frame = QRectF(x, y, width, height);
    return true;
}

void RyViewAnimation::doSetActualProgress(double progress, double value, bool, bool animate)
{
    std::vector<QPointer<QVWindow>> windows;
    std::vector<QPointer<QWidget>> superviews;
    const auto remember = [](auto& list, auto* object)
    {
        if (std::find(list.begin(), list.end(), object) == list.end())
            list.emplace_back(object);
    };
    const bool atEnd = progress >= 1.0;
    for (int i = 0; i < int(mViewAnimations.size()); ++i)
    {
        const Entry& entry = mViewAnimations[size_t(i)];
        QWidget* target = entry.target;
        if (!target)
            continue;
        QVView* view = AsView(target);
        QVWindow* window = view ? nullptr : AsWindow(target);

        QRectF frame;
        if (hasFrameForView(target, value, &frame))
        {
            if (window)
            {
                window->setFrame(frame);
                window->repaint();
                remember(windows, window);
            }
            else if (view)
                view->setFrame(frame);
        }

        if (entry.effect != Effect::None)
        {
            const bool fadingOut = entry.effect == Effect::FadeOut;
            if (view && atEnd)
            {
                if (!mInstantAnimation)
                {
                    if (auto found = mFadeViews.find(i); found != mFadeViews.end())
                    {
                        delete found->second.data();
                        mFadeViews.erase(found);
                    }
                    mFadeImages.erase(i);
                }
                view->setHidden(fadingOut);
                if (entry.responder)
                    safeMakeFirstResponder(entry.responder);
            }
            else if (view)
            {
                auto found = mFadeViews.find(i);
                auto picture = mFadeImages.find(i);
                if (found != mFadeViews.end() && found->second && picture != mFadeImages.end())
                {
                    QVImageView* fadeView = found->second;
                    const double shown = fadingOut ? 1.0 - progress : progress;
                    double height = frame.height();
                    double y = frame.y();
                    if (entry.slide)
                    {
                        fadeView->setImage(picture->second);
                        height = std::ceil(shown * frame.height());
                        if (!qvr::isFlipped(fadeView->parentWidget()))
                            y = frame.y() + frame.height() - height;
                    }
                    else
                    {
                        // The drawing may run after this step: it keeps its own copies.
                        const QVImage snapshot = picture->second;
                        const float opacity = float(shown);
                        fadeView->setImage(QVImage::Drawn(
                            frame.size(),
                            [snapshot, opacity](QPainter& painter, const QRectF& rect) {
                                snapshot.Draw(painter, rect, QPainter::CompositionMode_SourceOver, opacity);
                            }));
                    }
                    if (height > 0)
                    {
                        fadeView->setFrame(QRectF(frame.x(), y, frame.width(), height));
                        fadeView->show();
                    }
                    else
                        fadeView->hide();
                    view->hide();
                }
            }
            else if (window && fadingOut)
            {
                if (!atEnd)
                    window->setWindowOpacity(1.0 - progress);
                else
                {
                    window->setWindowOpacity(0.0);
                    if (mOrdersOutFadedWindows)
                        window->orderOut(nullptr);
                }
            }
            else if (window)
            {
                if (window->isVisible())
                    window->setWindowOpacity(progress);
                else
                {
                    window->setWindowOpacity(0.0);
                    window->show();
                    window->raise();
                }
            }
        }

        if (view && view->parentWidget())
        {
            view->parentWidget()->update();
            remember(superviews, view->parentWidget());
        }
    }
    if (!animate)
        return;
    for (const QPointer<QVWindow>& window : windows)
        if (window)
            window->repaint();
    for (const QPointer<QWidget>& superview : superviews)
    {
        if (!superview || !IsClipView(superview))
            continue;
        const auto* area = qobject_cast<QScrollArea*>(superview->parentWidget());
        auto* scrollView = area ? qobject_cast<QVScrollView*>(area->parentWidget()) : nullptr;
        if (!scrollView)
        {
            Report("scroll", __LINE__);
            continue;
        }
        const QRectF frame = scrollView->frame();
        scrollView->setFrameSize(QSizeF(frame.width() + 1, frame.height()));
        scrollView->setFrameSize(frame.size());
    }
    for (const QPointer<QWidget>& superview : superviews)
        if (superview)
            superview->repaint();
}
