// The output side of a text action; the kind Source writes back into the action's source.
#pragma once

#include "Actions/Sources/ActionTextEither.h"

class ActionTextSource;

class ActionTextDestination : public ActionTextEither
{
public:
    explicit ActionTextDestination(ActionTextSourceType kind = ActionTextSourceType::kSource)
        : ActionTextEither(kind)
    {
    }
    bool GetIsDestination() const override { return true; }

    using ActionTextEither::SetFromAttributedString;
    QVResult<void> SetFromAttributedString(const ActionTextSource& source,
                                           const std::optional<QVStyledText>& text) const;
    QVResult<void> SetFromString(const ActionTextSource& source, const QString& text) const;
    // Whether the source should be read as plain text for this destination.
    bool WantsPlainText(ActionTextSourceType sourceKind) const;
};
