#include "Actions/Sources/ActionTextSource.h"

#include "XCAF/XErrorHandler.h"

bool ActionTextSource::WantsPlainText() const
{
    switch (mSourceType)
    {
    case ActionTextSourceType::kVariable:
    case ActionTextSourceType::kText:
    case ActionTextSourceType::kCalculation:
    case ActionTextSourceType::kEnvironmentVariable:
    case ActionTextSourceType::kFile:
        return true;
    case ActionTextSourceType::kClipboard:
    case ActionTextSourceType::kNamedClipboard:
    case ActionTextSourceType::kTriggerClipboard:
        return false;
    case ActionTextSourceType::kSource:
        QVAssertMessage(false, "GetSourceType() != ActionTextSourceType::kSource");
        return false;
    case ActionTextSourceType::kNothing:
        break;
    }
    QVAssertMessage(false, "false");
    return false;
}

bool ActionTextSource::IsValidDestination() const
{
    switch (mSourceType)
    {
    case ActionTextSourceType::kText:
    case ActionTextSourceType::kCalculation:
        return false;
    case ActionTextSourceType::kNothing:
        QVAssertMessage(false, "false");
        return false;
    case ActionTextSourceType::kSource:
        QVAssertMessage(false, "GetSourceType() != ActionTextSourceType::kSource");
        return false;
    default:
        return true;
    }
}
