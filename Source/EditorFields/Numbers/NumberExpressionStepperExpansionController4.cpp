#include "EditorFields/Numbers/NumberExpressionStepperExpansionController4.h"

#include "EditorFields/Numbers/NumberExpansionLayout.h"
#include "HIFramework/QVControl.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/RyViewAnimation.h"
#include "XCAF/XErrorHandler.h"

namespace Layout = NumberExpansionLayout;
using Layout::kRowStep;

NumberExpressionStepperExpansionController4::NumberExpressionStepperExpansionController4(
    NumberExpressionStepperController* number1, NumberExpressionStepperController* number2,
    NumberExpressionStepperController* number3, NumberExpressionStepperController* number4)
    : mNumber{number1, number2, number3, number4}
{
    finishSetup();
}

void NumberExpressionStepperExpansionController4::finishSetup()
{
    QVTextField* prefix1 = Prefix(1);
    QVTextField* prefix3 = Prefix(3);
    if (prefix1 && prefix3)
        m34Offset = int64_t(prefix3->frame().left() - prefix1->frame().left());
}

QVTextField* NumberExpressionStepperExpansionController4::Field(int index) const
{
    const auto& number = mNumber[index - 1];
    return number ? number->text() : nullptr;
}

QVTextField* NumberExpressionStepperExpansionController4::Prefix(int index) const
{
    const auto& number = mNumber[index - 1];
    return number ? number->prefixText() : nullptr;
}

bool NumberExpressionStepperExpansionController4::Hidden(int index) const
{
    QVTextField* field = Field(index);
    return !field || field->isHidden();
}

int NumberExpressionStepperExpansionController4::GroupHeight() const
{
    const bool first = !Hidden(1);
    const bool second = !Hidden(3);
    if (!first && !second)
        return mKeepLine ? kRowStep : 0;
    if (!mExpanded)
        return kRowStep;
    return (first ? 2 * kRowStep : 0) + (second ? 2 * kRowStep : 0);
}

void NumberExpressionStepperExpansionController4::AddFades(RyViewAnimation::Animations& batch, bool hide,
                                                           std::initializer_list<int> numbers, bool parts) const
{
    for (int index : numbers)
    {
        const auto& number = mNumber[index - 1];
        if (!number)
            continue;
        RyViewAnimation::addAnimationsForSettingHidden(hide, number->prefixText(), batch);
        RyViewAnimation::addAnimationsForSettingHidden(hide, number->text(), batch);
        if (parts)
        {
            RyViewAnimation::addAnimationsForSettingHidden(hide, number->stepper(), batch);
            RyViewAnimation::addAnimationsForSettingHidden(hide, number->trailingText(), batch);
        }
    }
}

void NumberExpressionStepperExpansionController4::AddSecondPairAcross(RyViewAnimation::Animations& batch,
                                                                      int distance) const
{
    for (int index : {3, 4})
    {
        const auto& number = mNumber[index - 1];
        if (!number)
            continue;
        Layout::AddSlidingAcross(batch, distance, number->prefixText());
        Layout::AddSlidingAcross(batch, distance, number->text());
        Layout::AddSlidingAcross(batch, distance, number->stepper());
        Layout::AddSlidingAcross(batch, distance, number->trailingText());
    }
}

QList<QVView*> NumberExpressionStepperExpansionController4::AddMovingViewsBelow(RyViewAnimation::Animations& batch,
                                                                                int delta) const
{
    return Layout::AddMovingViewsBelow(batch, Field(1), delta,
                                {Field(1), Field(2), Field(3), Field(4), Prefix(1), Prefix(2), Prefix(3), Prefix(4)});
}

void NumberExpressionStepperExpansionController4::setExpanded(bool expand, bool animate)
{
    QVTextField* field1 = Field(1);
    if (!expand || mExpanded || !field1)
        return;
    mExpanded = true;
    RyViewAnimation::Animations batch;
    for (const auto& number : mNumber)
        if (number)
        {
            RyViewAnimation::addAnimationsForSettingHidden(true, number->trailingText(), batch);
            RyViewAnimation::addAnimationsForSettingHidden(true, number->stepper(), batch);
        }
    const QRectF widened = Layout::WidenedFrame(field1, field1->frame().left());
    RyViewAnimation::addAnimationsForSlidingFrameTo(widened, field1, batch);
    // A hidden first pair gives its rows to the second.
    const int secondPairRow = field1->isHidden() ? 0 : 2;
    const int rows[5] = {0, 0, 1, secondPairRow, secondPairRow + 1};
    QVTextField* prefix1 = Prefix(1);
    for (int index = 2; index <= 4; ++index)
    {
        if (QVTextField* field = Field(index))
            RyViewAnimation::addAnimationsForSlidingFrameTo(widened.translated(0, rows[index] * kRowStep), field,
                                                            batch);
        if (QVTextField* prefix = Prefix(index); prefix && prefix1)
        {
            const QRectF frame(prefix1->frame().left(), prefix1->frame().top() + rows[index] * kRowStep,
                               prefix->frame().width(), prefix1->frame().height());
            RyViewAnimation::addAnimationsForSlidingFrameTo(frame, prefix, batch);
        }
    }
    const bool first = !Hidden(1);
    const bool second = !Hidden(3);
    const int extra = first && second ? 3 * kRowStep : first != second ? kRowStep : 0;
    AddMovingViewsBelow(batch, extra);
    RyViewAnimation::processQVAnimations(batch, animate);
    for (int index = 1; index <= 4; ++index)
        if (QVTextField* field = Field(index))
            field->setAutoresizingMask(field->autoresizingMask() | QVView::WidthSizable);
}

void NumberExpressionStepperExpansionController4::setHidden(bool hide)
{
    if (Hidden(1) == hide && Hidden(3) == hide)
        return;
    const int before = GroupHeight();
    const int after = hide ? (mKeepLine ? kRowStep : 0) : (mExpanded ? 4 * kRowStep : kRowStep);
    RyViewAnimation::Animations batchA;
    AddFades(batchA, hide, {1, 2, 3, 4}, !mExpanded);
    // A second pair shown alone stands in the first pair's place; with the whole group it goes
    // back to its own.
    RyViewAnimation::Animations batchB;
    if (Hidden(1) && !Hidden(3))
    {
        if (!mExpanded)
            AddSecondPairAcross(batchB, int(m34Offset));
        else if (QVTextField* field1 = Field(1))
        {
            RyViewAnimation::Animations& moves = hide ? batchB : batchA;
            for (int index : {3, 4})
            {
                const int rows = index - 1;
                if (QVTextField* field = Field(index))
                    RyViewAnimation::addAnimationsForSlidingFrameTo(field1->frame().translated(0, rows * kRowStep),
                                                                    field, moves);
                QVTextField* prefix = Prefix(index);
                if (QVTextField* prefix1 = Prefix(1); prefix && prefix1)
                {
                    QRectF frame = prefix1->frame().translated(0, rows * kRowStep);
                    frame.setWidth(prefix->frame().width());
                    RyViewAnimation::addAnimationsForSlidingFrameTo(frame, prefix, moves);
                }
            }
        }
    }
    if (before == 0 && Field(1))
    {
        QList<QVView*> views;
        for (const QPointer<QVView>& view : mCollapsedBelow)
            if (view)
                views.append(view);
        Layout::AddMovingViews(batchA, Field(1)->superview(), views, after - before);
        mCollapsedBelow.clear();
    }
    else
    {
        const QList<QVView*> moved = AddMovingViewsBelow(batchA, after - before);
        if (after == 0)
            mCollapsedBelow = QList<QPointer<QVView>>(moved.begin(), moved.end());
    }
    RyViewAnimation::processQVAnimations(batchA, true);
    RyViewAnimation::processQVAnimations(batchB, false);
}

bool NumberExpressionStepperExpansionController4::isHidden() const
{
    return Hidden(1) && Hidden(3);
}

void NumberExpressionStepperExpansionController4::set12Hidden(bool hide)
{
    if (!Field(1) || Hidden(1) == hide)
        return;
    if (hide && Hidden(3))
        QVAssertFailed("!hide || !i_number3.text.isHidden");
    RyViewAnimation::Animations batch;
    AddFades(batch, hide, {1, 2}, !mExpanded);
    if (!mExpanded)
    {
        if (hide)
            AddSecondPairAcross(batch, -int(m34Offset));
        else if (!Hidden(3))
            AddSecondPairAcross(batch, int(m34Offset));
        RyViewAnimation::processQVAnimations(batch, true);
        return;
    }
    int change = 0;
    const auto moveSecondPair = [&](int distance)
    {
        for (int index : {3, 4})
        {
            Layout::AddSlidingDown(batch, distance, Field(index));
            Layout::AddSlidingDown(batch, distance, Prefix(index));
        }
    };
    if (hide)
    {
        if (Hidden(3))
            QVAssertFailed("!i_number3.text.isHidden");
        moveSecondPair(-2 * kRowStep);
        change = -2 * kRowStep;
    }
    else
    {
        if (!Hidden(3))
            moveSecondPair(2 * kRowStep);
        change = mKeepLine && Hidden(3) ? kRowStep : 2 * kRowStep;
    }
    AddMovingViewsBelow(batch, change);
    RyViewAnimation::processQVAnimations(batch, true);
}

void NumberExpressionStepperExpansionController4::set34Hidden(bool hide)
{
    if (!Field(3) || Hidden(3) == hide)
        return;
    if (Hidden(1))
        QVAssertFailed("!i_number1.text.isHidden");
    RyViewAnimation::Animations batch;
    AddFades(batch, hide, {3, 4}, !mExpanded);
    if (mExpanded)
        AddMovingViewsBelow(batch, hide ? -2 * kRowStep : 2 * kRowStep);
    RyViewAnimation::processQVAnimations(batch, true);
}

void NumberExpressionStepperExpansionController4::setPrefixArrowStyles(const ArrowString::StyleTable& styles)
{
    for (int index = 1; index <= 4; ++index)
        if (mNumber[index - 1])
            mNumber[index - 1]->setPrefixArrowStyle(styles[size_t(index)]);
}
