// What a number-or-calculation field tells its owner, and what it asks of the controller that
// lays its group out when a calculation needs room.
#pragma once

#include <QString>

class NumberExpressionStepperController;

class NumberExpressionStepperProtocol
{
public:
    virtual ~NumberExpressionStepperProtocol() = default;
    // The field's text, a number or a calculation alike: the owner stores it as the value.
    virtual void numberExpressionStepperValueChangedTo(NumberExpressionStepperController* controller,
                                                       const QString& text) = 0;
};

class NumberExpressionStepperExpansionProtocol
{
public:
    virtual ~NumberExpressionStepperExpansionProtocol() = default;
    // Whether the group shows the result of its calculation.
    virtual bool displayCalculation() const = 0;
    virtual bool expanded() const = 0;
    // Widens the group; widening is one-way, so a request to collapse does nothing.
    virtual void setExpanded(bool expand, bool animate) = 0;
    virtual void setHidden(bool hide) = 0;
    virtual bool isHidden() const = 0;
};
