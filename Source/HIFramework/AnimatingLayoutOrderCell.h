// A rounded button whose arrow glyph morphs from column first (state 0: down the left column,
// through the centre, down the right one) to row first (state 1: along the top row, back through
// the centre, right along the bottom row).
#pragma once

#include <QPainterPath>
#include <QPolygonF>

#include "HIFramework/AnimatingButtonCell.h"

class AnimatingLayoutOrderCell : public AnimatingButtonCell
{
public:
    void drawAnimatedFrameWithFrame(QPainter& painter, const QRectF& frame, bool flipped, bool isKey,
                                    double state, double down) override;

    // The glyph at `state`, in the view's coordinates.
    static QPainterPath ArrowBody(const QRectF& frame, bool flipped, double state);
    static QPolygonF ArrowHead(const QRectF& frame, bool flipped, double state);
};
