// The actions that compute a new value for a variable, as the editor's live display reads them:
// the variable's name, the value now and the value the action would produce now.
#pragma once

#include <optional>

#include <QString>

#include "Utility/Tokens/CalculationEngine.h"

class VariableTransformationAction
{
public:
    virtual ~VariableTransformationAction() {}
    // The new value; none on failure, with `error` saying where a calculation stopped. Actions
    // that cannot compute it outside a run answer none without an error.
    virtual std::optional<QString> GetTransformationResult(CalculateError* error, float* /*credit*/,
                                                           QString* /*message*/) const
    {
        if (error)
            *error = CalculateError();
        return std::nullopt;
    }
    // The variable the action sets, or none when it sets no variable.
    virtual std::optional<QString> GetVariable() const { return std::nullopt; }
    // The value to show when there is no variable name; null when it has none.
    virtual QString GetVariableValue() const { return QString(); }
};
