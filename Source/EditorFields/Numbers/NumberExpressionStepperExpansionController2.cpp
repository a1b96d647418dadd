#include "EditorFields/Numbers/NumberExpressionStepperExpansionController2.h"

#include "EditorFields/Numbers/NumberExpansionLayout.h"
#include "HIFramework/QVControl.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/RyViewAnimation.h"
#include "XCAF/XErrorHandler.h"

using namespace NumberExpansionLayout;

NumberExpressionStepperExpansionController2::NumberExpressionStepperExpansionController2(
    NumberExpressionStepperController* number1, NumberExpressionStepperController* number2)
    : mNumber1(number1), mNumber2(number2)
{
}

void NumberExpressionStepperExpansionController2::setCompanionViews(QVView* top, QVView* bottom)
{
    mHackTop = top;
    mHackBottom = bottom;
}

void NumberExpressionStepperExpansionController2::setExpanded(bool expand, bool animate)
{
    if (!expand || mExpanded || !mNumber1 || !mNumber2 || !mNumber1->text() || !mNumber2->text())
        return;
    mExpanded = true;
    QVTextField* field1 = mNumber1->text();
    QVTextField* field2 = mNumber2->text();
    RyViewAnimation::Animations batch;
    for (NumberExpressionStepperController* number : {mNumber1.data(), mNumber2.data()})
    {
        RyViewAnimation::addAnimationsForSettingHidden(true, number->trailingText(), batch);
        RyViewAnimation::addAnimationsForSettingHidden(true, number->stepper(), batch);
    }
    const QRectF widened = WidenedFrame(field1, field1->frame().left());
    RyViewAnimation::addAnimationsForSlidingFrameTo(widened, field1, batch);
    RyViewAnimation::addAnimationsForSlidingFrameTo(widened.translated(0, kRowStep), field2, batch);
    if (QVTextField* prefix1 = mNumber1->prefixText())
        if (QVTextField* prefix2 = mNumber2->prefixText())
            RyViewAnimation::addAnimationsForSlidingFrameTo(prefix1->frame().translated(0, kRowStep), prefix2,
                                                            batch);
    bool addsRow = true;
    if (HasCompanions())
    {
        QRectF frame = mHackTop->frame();
        frame.moveTo(mHackBottom->frame().right(), mHackBottom->frame().top() + kRowStep);
        RyViewAnimation::addAnimationsForSlidingFrameTo(frame, mHackTop, batch);
    }
    else if (field2->isHidden())
        addsRow = false;
    if (addsRow)
        AddMovingViewsBelow(batch, field1, kRowStep);
    RyViewAnimation::processQVAnimations(batch, animate);
    field1->setAutoresizingMask(field1->autoresizingMask() | QVView::WidthSizable);
    field2->setAutoresizingMask(field2->autoresizingMask() | QVView::WidthSizable);
}

void NumberExpressionStepperExpansionController2::setHidden(bool hide)
{
    if (mHackTop || mHackBottom)
        QVAssertFailed("!i_hackTop && !i_hackBottom");
    if (!mNumber1 || !mNumber2 || !mNumber1->text() || mNumber1->text()->isHidden() == hide)
        return;
    if (!mExpanded)
    {
        mNumber1->setPartsHidden(hide);
        mNumber2->setPartsHidden(hide);
        return;
    }
    RyViewAnimation::Animations batch;
    for (NumberExpressionStepperController* number : {mNumber1.data(), mNumber2.data()})
    {
        RyViewAnimation::addAnimationsForSettingHidden(hide, number->text(), batch);
        RyViewAnimation::addAnimationsForSettingHidden(hide, number->prefixText(), batch);
    }
    AddMovingViewsBelow(batch, mNumber1->text(), hide ? -kRowStep : kRowStep,
                        {mNumber2->text(), mNumber2->prefixText()});
    RyViewAnimation::processQVAnimations(batch, true);
}

bool NumberExpressionStepperExpansionController2::isHidden() const
{
    return !mNumber1 || !mNumber1->text() || mNumber1->text()->isHidden();
}

void NumberExpressionStepperExpansionController2::setHidden1No()
{
    if (mHackTop || mHackBottom)
        QVAssertFailed("!i_hackTop && !i_hackBottom");
    if (!mNumber1 || !mNumber1->text() || !mNumber1->text()->isHidden())
        return;
    if (!mExpanded)
    {
        mNumber1->setPartsHidden(false);
        return;
    }
    RyViewAnimation::Animations batch;
    RyViewAnimation::addAnimationsForSettingHidden(false, mNumber1->text(), batch);
    RyViewAnimation::addAnimationsForSettingHidden(false, mNumber1->prefixText(), batch);
    RyViewAnimation::processQVAnimations(batch, true);
}

void NumberExpressionStepperExpansionController2::setHidden2(bool hide)
{
    if (!mNumber1 || !mNumber2 || !mNumber2->text() || mNumber2->text()->isHidden() == hide)
        return;
    if (!mNumber1->text() || mNumber1->text()->isHidden())
        QVAssertFailed("!i_number1.text.isHidden");
    RyViewAnimation::Animations batch;
    RyViewAnimation::addAnimationsForSettingHidden(hide, mNumber2->prefixText(), batch);
    RyViewAnimation::addAnimationsForSettingHidden(hide, mNumber2->text(), batch);
    if (!mExpanded)
    {
        RyViewAnimation::addAnimationsForSettingHidden(hide, mNumber2->stepper(), batch);
        RyViewAnimation::addAnimationsForSettingHidden(hide, mNumber2->trailingText(), batch);
        RyViewAnimation::processQVAnimations(batch, true);
        return;
    }
    if (mNumber1->text())
        AddMovingViewsBelow(batch, mNumber1->text(), hide ? -kRowStep : kRowStep,
                            {mNumber1->text(), mNumber1->prefixText(), mNumber2->text(), mNumber2->prefixText()});
    RyViewAnimation::processQVAnimations(batch, true);
}

void NumberExpressionStepperExpansionController2::setPrefixArrowStyles(const ArrowString::StyleTable& styles)
{
    if (mNumber1)
        mNumber1->setPrefixArrowStyle(styles[1]);
    if (mNumber2)
        mNumber2->setPrefixArrowStyle(styles[2]);
}
