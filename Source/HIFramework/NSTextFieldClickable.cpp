#include "HIFramework/NSTextFieldClickable.h"

#include <QLineEdit>

#include "HIFramework/QVControlExtensions.h"
#include "HIFramework/QVEvent.h"
#include "Utility/Colors/NamedColors.h"

namespace
{
// Blue text presses to the blue pressed colour, any other to the normal one.
QColor PressedColorFor(const std::optional<QColor>& color)
{
    if (color && color->isValid())
    {
        const QColor rgb = color->toRgb();
        if (rgb.blueF() > 0.5 && rgb.blueF() > rgb.redF() + rgb.greenF())
            return NamedColors::clickablePressedBlue().Resolve();
    }
    return NamedColors::clickablePressedNormal().Resolve();
}
} // namespace

NSTextFieldClickable::NSTextFieldClickable(const QRectF& frame, QWidget* parent) : QVTextField(frame, parent)
{
    setEditable(false);
    // The field itself tracks the mouse: its editor only shows the text.
    lineEdit()->setAttribute(Qt::WA_TransparentForMouseEvents);
    lineEdit()->setFocusPolicy(Qt::NoFocus);
}

void NSTextFieldClickable::mouseDown(const QVMouseEvent& event)
{
    i_dragging = true;
    Track(event);
}

void NSTextFieldClickable::mouseDragged(const QVMouseEvent& event)
{
    Track(event);
}

void NSTextFieldClickable::mouseUp(const QVMouseEvent& event)
{
    Track(event);
    if (i_inside)
    {
        LeaveInside();
        qvr::sendTargetAction(this);
    }
    i_dragging = false;
}

void NSTextFieldClickable::Track(const QVMouseEvent& event)
{
    const QPointF point = convertPointFromWindow(event.locationInWindow());
    if (bounds().contains(point))
        EnterInside();
    else
        LeaveInside();
}

void NSTextFieldClickable::EnterInside()
{
    if (i_inside)
        return;
    i_inside = true;
    i_wasColor = textColor();
    setTextColor(PressedColorFor(textColor()));
}

void NSTextFieldClickable::LeaveInside()
{
    if (!i_inside)
        return;
    i_inside = false;
    setTextColor(*i_wasColor);
    i_wasColor.reset();
}
