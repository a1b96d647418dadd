// The input side of a text action.
#pragma once

#include "Actions/Sources/ActionTextEither.h"

class ActionTextSource : public ActionTextEither
{
public:
    explicit ActionTextSource(ActionTextSourceType kind = ActionTextSourceType::kClipboard)
        : ActionTextEither(kind)
    {
    }
    bool GetIsDestination() const override { return false; }
    // Plain for the kinds that only hold plain text; styled for the clipboards.
    bool WantsPlainText() const;
    // Whether this value, read as a destination, names a place a text can be written to.
    bool IsValidDestination() const;
};
