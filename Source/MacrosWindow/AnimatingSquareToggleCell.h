// A square on/off toggle whose look moves between off and on and between at rest and pressed:
// off shows a diagonal strike across the square, on fills it with the accent colour (in a key
// window) and lets the strike fade out. The accent is the highlight colour of the current
// appearance's palette.
#pragma once

#include <QColor>

#include "HIFramework/AnimatingButtonCell.h"

class AnimatingSquareToggleCell : public AnimatingButtonCell
{
public:
    void drawAnimatedFrameWithFrame(QPainter& painter, const QRectF& frame, bool flipped, bool isKey,
                                    double state, double down) override;

    struct Colours
    {
        QColor frame, strike, text, fill;
    };
    // The four colours for a state and pressed value (each clamped to 0 … 1).
    static Colours ColoursFor(bool dark, bool isKey, double state, double down, const QColor& accent);
    // The accent colour of the current appearance.
    static QColor AccentColour();
};
