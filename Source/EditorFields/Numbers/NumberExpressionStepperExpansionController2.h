// Lays out a pair of number fields sharing one row (such as a horizontal and a vertical
// position): for a calculation in either, both widen and stack one per row, and the views below
// make room. Also shows and hides the pair or its second field as the pane's options change.
// Pairs show no result strip.
#pragma once

#include <QPointer>

#include "EditorFields/Numbers/NumberExpressionStepperController.h"

class NumberExpressionStepperExpansionController2 : public NumberExpressionStepperExpansionProtocol
{
public:
    NumberExpressionStepperExpansionController2(NumberExpressionStepperController* number1,
                                                NumberExpressionStepperController* number2);

    // A view on the pair's row that moves beside `bottom` on the next row when the pair stacks;
    // used only when both are given.
    void setCompanionViews(QVView* top, QVView* bottom);

    bool displayCalculation() const override { return false; }
    bool expanded() const override { return mExpanded; }
    void setExpanded(bool expand, bool animate) override;
    void setHidden(bool hide) override;
    bool isHidden() const override;
    void setHidden1No();
    void setHidden2(bool hide);
    void setPrefixArrowStyles(const ArrowString::StyleTable& styles);

private:
    bool HasCompanions() const { return mHackTop && mHackBottom; }

    bool mExpanded = false;
    QPointer<NumberExpressionStepperController> mNumber1;
    QPointer<NumberExpressionStepperController> mNumber2;
    // The layout hands these over; the pair keeps them for as long as it lays them out.
    QPointer<QVView> mHackTop;
    QPointer<QVView> mHackBottom;
};
