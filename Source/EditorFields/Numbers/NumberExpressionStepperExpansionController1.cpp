#include "EditorFields/Numbers/NumberExpressionStepperExpansionController1.h"

#include <algorithm>

#include "EditorFields/Numbers/NumberExpansionLayout.h"
#include "HIFramework/QVControl.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/RyViewAnimation.h"

using namespace NumberExpansionLayout;

namespace
{
// Parked where no pane reaches: the count has no place beside a widened field.
constexpr double kParkedLeft = 10000;
} // namespace

NumberExpressionStepperExpansionController1::NumberExpressionStepperExpansionController1(
    NumberExpressionStepperController* number)
    : mNumber(number)
{
}

void NumberExpressionStepperExpansionController1::setExpanded(bool expand, bool animate)
{
    if (!expand || mExpanded || !mNumber || !mNumber->text())
        return;
    mExpanded = true;
    mNumber->updateCalculationDisplay();

    QVTextField* field = mNumber->text();
    QVView* container = field->superview();
    const double containerWidth = container ? container->frame().width() : field->frame().right();
    RyViewAnimation::Animations batch;
    RyViewAnimation::addAnimationsForSettingHidden(true, mNumber->trailingText(), batch);
    RyViewAnimation::addAnimationsForSettingHidden(true, mNumber->trailingDisclosureCount(), batch);
    RyViewAnimation::addAnimationsForSettingHidden(true, mNumber->stepper(), batch);

    double left = field->frame().left();
    if (QVControl* stepper = mNumber->stepper())
        left = std::min(left, stepper->frame().left());
    double fieldRight = containerWidth - kRightMargin;
    QVView* unit = mTrailingUnit;
    if (unit)
    {
        QRectF frame = unit->frame();
        frame.moveRight(fieldRight);
        RyViewAnimation::addAnimationsForSlidingFrameTo(frame, unit, batch);
        fieldRight = frame.left() - kTrailingGap;
    }
    if (QVView* disclosure = mNumber->trailingDisclosure())
    {
        QRectF frame = disclosure->frame();
        frame.moveRight(fieldRight);
        RyViewAnimation::addAnimationsForSlidingFrameTo(frame, disclosure, batch);
        fieldRight = frame.left() - kTrailingGap;
    }
    const QRectF widened = WidenedFrame(field, left, fieldRight);
    RyViewAnimation::addAnimationsForSlidingFrameTo(widened, field, batch);
    if (QVView* strip = mNumber->calculationDisplayContainer())
        RyViewAnimation::addAnimationsForSetHiddenBySliding(false, strip, batch);
    RyViewAnimation::processQVAnimations(batch, animate);

    field->setAutoresizingMask(field->autoresizingMask() | QVView::WidthSizable);
    if (unit)
        unit->setAutoresizingMask(QVView::MinXMargin);
    if (QVView* disclosure = mNumber->trailingDisclosure())
        disclosure->setAutoresizingMask(QVView::MinXMargin);
    if (QVTextField* count = mNumber->trailingDisclosureCount())
        count->setFrameOrigin(QPointF(kParkedLeft, count->frame().top()));
}

void NumberExpressionStepperExpansionController1::setHidden(bool hide)
{
    if (!mNumber || !mNumber->text() || mNumber->text()->isHidden() == hide)
        return;
    mNumber->text()->setHidden(hide);
    if (QVTextField* prefix = mNumber->prefixText())
        prefix->setHidden(hide);
    // Once widened the stepper and the unit stay away.
    const bool partsHidden = hide || mExpanded;
    if (QVControl* stepper = mNumber->stepper())
        stepper->setHidden(partsHidden);
    if (QVView* trailing = mNumber->trailingText())
        trailing->setHidden(partsHidden);
    QVView* strip = mNumber->calculationDisplayContainer();
    if (mExpanded && strip && strip->isHidden() != hide)
        RyViewAnimation::setHiddenBySliding(hide, strip, true);
}

bool NumberExpressionStepperExpansionController1::isHidden() const
{
    return !mNumber || !mNumber->text() || mNumber->text()->isHidden();
}

void NumberExpressionStepperExpansionController1::setPrefixArrowStyle(ArrowString::Style style)
{
    if (mNumber)
        mNumber->setPrefixArrowStyle(style);
}
