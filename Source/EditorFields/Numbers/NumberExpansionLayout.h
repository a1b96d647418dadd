// What the expansion controllers of number-field groups share: the row step, the widened frame
// and the move of every view below a group. The fields' containers are flipped (y grows
// downwards), as the panes lay their rows out from the top.
#pragma once

#include <initializer_list>

#include <QList>
#include <QRectF>

#include "HIFramework/RyViewAnimation.h"

class QVView;
class QWidget;

namespace NumberExpansionLayout
{
// A stacked field sits one row step below the one above it; a row that appears or disappears
// moves the views below and the container's height by it.
inline constexpr int kRowStep = 30;
// The space kept between a widened field and the container's right edge.
inline constexpr double kRightMargin = 20;
// The gap before a unit label or disclosure button that follows a widened field.
inline constexpr double kTrailingGap = 6;

// `field` widened from `left` to the container's right margin (or to `rightEnd` when given).
QRectF WidenedFrame(const QVView* field, double left, double rightEnd = -1);
// Every subview of field 1's container whose top edge lies below field 1's bottom edge (as they
// stand now) moves down by `delta` (up when negative), except `excluded`; then the container's
// height changes by `delta`. Answers the views it moves.
QList<QVView*> AddMovingViewsBelow(RyViewAnimation::Animations& animations, const QVView* field1, int delta,
                         std::initializer_list<const QWidget*> excluded = {});
// `views` move by `delta` and `container`'s height changes by it.
void AddMovingViews(RyViewAnimation::Animations& animations, QVView* container, const QList<QVView*>& views,
                    int delta);
// When the view exists, its frame moved down (or right) by `distance`.
void AddSlidingDown(RyViewAnimation::Animations& animations, int distance, QVView* view);
void AddSlidingAcross(RyViewAnimation::Animations& animations, int distance, QVView* view);
} // namespace NumberExpansionLayout
