// A disclosure chevron that turns by a quarter turn: right when off; when on, up in a bottom-up
// view and down in a top-down one.
#pragma once

#include <QPolygonF>

#include "HIFramework/AnimatingButtonCell.h"

class AnimatingDisclosureCell : public AnimatingButtonCell
{
public:
    void drawAnimatedFrameWithFrame(QPainter& painter, const QRectF& frame, bool flipped, bool isKey,
                                    double state, double down) override;

    // The chevron's three points in the view's coordinates.
    static QPolygonF ChevronPoints(const QRectF& frame, bool flipped, double state);
};
