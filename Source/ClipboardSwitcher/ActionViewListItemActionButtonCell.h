// The drawing of a clipboard row's gear button: the gear, with the inside colour that marks a
// favourite. Whoever changes a state asks the button to redraw.
#pragma once

#include <QRectF>

class QPainter;

class ActionViewListItemActionButtonCell
{
public:
    int timeoutState() const { return i_timeoutState; }
    void setTimeoutState(int state) { i_timeoutState = state; }
    // 0 empty, 1 extra, 2 favourite; other values draw as 0.
    int extraState() const { return i_extraState; }
    void setExtraState(int state) { i_extraState = state; }

    void drawWithFrame(QPainter& painter, const QRectF& frame) const;

private:
    int i_timeoutState = 0;
    int i_extraState = 0;
};
