#include "Actions/Sources/ActionTextDestination.h"

#include "Actions/Sources/ActionTextSource.h"
#include "XCAF/XErrorHandler.h"

namespace
{

bool IsClipboardKind(ActionTextSourceType kind)
{
    return kind == ActionTextSourceType::kClipboard || kind == ActionTextSourceType::kNamedClipboard ||
           kind == ActionTextSourceType::kTriggerClipboard;
}

} // namespace

QVResult<void> ActionTextDestination::SetFromAttributedString(
    const ActionTextSource& source, const std::optional<QVStyledText>& text) const
{
    if (mSourceType == ActionTextSourceType::kSource)
        return source.SetFromAttributedString(text);
    return ActionTextEither::SetFromAttributedString(text);
}

QVResult<void> ActionTextDestination::SetFromString(const ActionTextSource& source, const QString& text) const
{
    return SetFromAttributedString(source, QVStyledText::FromPlain(text));
}

bool ActionTextDestination::WantsPlainText(ActionTextSourceType sourceKind) const
{
    QVAssertMessage(sourceKind != ActionTextSourceType::kSource,
                    "sourceActionType != ActionTextSourceType::kSource");
    if (IsClipboardKind(mSourceType))
        return false;
    if (mSourceType == ActionTextSourceType::kSource)
    {
        if (sourceKind >= ActionTextSourceType::kVariable && sourceKind <= ActionTextSourceType::kFile)
            return true;
        if (IsClipboardKind(sourceKind))
            return false;
        QVAssertMessage(false, "false");
        return false;
    }
    if (mSourceType == ActionTextSourceType::kNothing)
    {
        QVAssertMessage(false, "false");
        return true;
    }
    return true;
}
