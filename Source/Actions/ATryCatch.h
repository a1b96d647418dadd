// Stand-in: the Try/Catch action is written with the control-flow actions; until then this
// holds only what the executor asks of it.
#pragma once

#include "Actions/HBaseAction.h"

class ATryCatch : public HBaseAction
{
public:
    // True while the try list (not the catch list) is executing.
    virtual bool IsExecutingTryActions() const = 0;
    // From the try phase to the catch phase; the next completion poll starts the catch list.
    virtual void ExecuteCatchActions() = 0;

protected:
    ATryCatch() = default;
    ATryCatch(const ATryCatch& other) = default;
};
