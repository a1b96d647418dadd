#include "EditorFields/Numbers/NumberExpansionLayout.h"

#include <algorithm>

#include "HIFramework/QVView.h"

namespace NumberExpansionLayout
{
QRectF WidenedFrame(const QVView* field, double left, double rightEnd)
{
    QRectF frame = field->frame();
    const QVView* container = field->superview();
    const double right = rightEnd >= 0 ? rightEnd
                         : container   ? container->frame().width() - kRightMargin
                                       : frame.right();
    frame.setLeft(left);
    frame.setRight(std::max(right, left));
    return frame;
}

QList<QVView*> AddMovingViewsBelow(RyViewAnimation::Animations& animations, const QVView* field1, int delta,
                                   std::initializer_list<const QWidget*> excluded)
{
    QList<QVView*> below;
    if (!field1 || delta == 0)
        return below;
    QVView* container = field1->superview();
    if (!container)
        return below;
    const double bottom = field1->frame().bottom();
    // Each frame is read once: a pane that widens group after group moves every view below
    // each of them.
    const QList<QVView*> subviews = container->subviews();
    below.reserve(subviews.size());
    animations.reserve(animations.size() + size_t(subviews.size()) + 1);
    for (QVView* view : subviews)
    {
        if (std::find(excluded.begin(), excluded.end(), view) != excluded.end())
            continue;
        const QRectF frame = view->frame();
        if (frame.top() < bottom)
            continue;
        below.append(view);
        // The batch runs as soon as it is made: the frame read here is the one it starts from.
        RyViewAnimation::Entry& entry = animations.emplace_back();
        entry.target = view;
        entry.startFrame = frame;
        entry.endFrame = frame.translated(0, delta);
    }
    RyViewAnimation::addAnimationsForSlidingHeightBy(delta, container, animations);
    return below;
}

void AddMovingViews(RyViewAnimation::Animations& animations, QVView* container, const QList<QVView*>& views,
                    int delta)
{
    if (delta == 0)
        return;
    for (QVView* view : views)
        if (view)
            RyViewAnimation::addAnimationsForSlidingFrameDown(delta, view, animations);
    if (container)
        RyViewAnimation::addAnimationsForSlidingHeightBy(delta, container, animations);
}

void AddSlidingDown(RyViewAnimation::Animations& animations, int distance, QVView* view)
{
    if (view)
        RyViewAnimation::addAnimationsForSlidingFrameDown(distance, view, animations);
}

void AddSlidingAcross(RyViewAnimation::Animations& animations, int distance, QVView* view)
{
    if (view)
        RyViewAnimation::addAnimationsForSlidingFrameRight(distance, view, animations);
}
} // namespace NumberExpansionLayout
