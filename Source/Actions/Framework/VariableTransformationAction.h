// A second base of the actions that compute a value into a variable.
#pragma once

#include <QString>

class VariableTransformationAction
{
public:
    virtual ~VariableTransformationAction() {}
    // The value the action computes; null when it has none.
    virtual QString GetVariableValue() const { return QString(); }
};
