// Lays out a single number field for a calculation: the stepper and the unit fade, the field
// widens to the pane's width and the result strip opens below it. One-way: a widened field
// stays widened for the life of the pane.
#pragma once

#include <QPointer>

#include "EditorFields/Numbers/NumberExpressionStepperController.h"

class NumberExpressionStepperExpansionController1 : public NumberExpressionStepperExpansionProtocol
{
public:
    explicit NumberExpressionStepperExpansionController1(NumberExpressionStepperController* number);

    // A unit label that stays visible at the right end of the widened field.
    void setTrailingUnit(QVView* unit) { mTrailingUnit = unit; }

    bool displayCalculation() const override { return mExpanded; }
    bool expanded() const override { return mExpanded; }
    void setExpanded(bool expand, bool animate) override;
    void setHidden(bool hide) override;
    bool isHidden() const override;
    void setPrefixArrowStyle(ArrowString::Style style);

private:
    bool mExpanded = false;
    QPointer<NumberExpressionStepperController> mNumber;
    QPointer<QVView> mTrailingUnit;
};
