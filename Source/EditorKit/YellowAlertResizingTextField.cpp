#include "EditorKit/YellowAlertResizingTextField.h"

#include <cmath>

#include <QResizeEvent>

YellowAlertResizingTextField::YellowAlertResizingTextField(const QRectF& frame, QWidget* parent)
    : QVWrappingTextField(frame, parent)
{
}

void YellowAlertResizingTextField::awakeFromNib()
{
    adjustFrameSize();
}

void YellowAlertResizingTextField::setStringValue(const QString& value)
{
    QVWrappingTextField::setStringValue(value);
    adjustFrameSize();
}

void YellowAlertResizingTextField::resizeEvent(QResizeEvent* event)
{
    QVWrappingTextField::resizeEvent(event);
    adjustFrameSize();
}

void YellowAlertResizingTextField::adjustFrameSize()
{
    // Setting the frames below resizes this field again.
    if (mAdjusting)
        return;
    mAdjusting = true;
    QVView* banner = superview();
    const QRectF frame = this->frame();
    const double needed = HeightForWidth(stringValue(), frame.width());
    if (std::abs(frame.height() - needed) >= 0.25)
    {
        const double change = std::trunc(needed - frame.height());
        if (banner)
        {
            // The banner's top edge stays where it is; the field keeps its distance from it.
            const QRectF outer = banner->frame();
            const bool outerFlipped = banner->superview() && banner->superview()->isFlipped();
            QRectF grown(outer.x(), outerFlipped ? outer.y() : outer.y() - change, outer.width(),
                         outer.height() + change);
            const double topDistance =
                banner->isFlipped() ? frame.y() : outer.height() - frame.y() - frame.height();
            banner->setFrame(grown);
            setFrame(QRectF(frame.x(), banner->isFlipped() ? topDistance : grown.height() - topDistance - needed,
                            frame.width(), needed));
        }
        else
            setFrame(QRectF(frame.x(), frame.y(), frame.width(), needed));
    }
    if (i_centerButton && banner)
    {
        const QRectF button = i_centerButton->frame();
        const double x = std::ceil(banner->frame().width() / 2 - button.width() / 2);
        i_centerButton->setFrameOrigin(QPointF(x, button.y()));
    }
    mAdjusting = false;
}
