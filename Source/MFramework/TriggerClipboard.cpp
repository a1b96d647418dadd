#include "MFramework/TriggerClipboard.h"

#include "MFramework/XClipboardHistory.h"

std::shared_ptr<XClipboardDataSet> TriggerClipboard::GetClipboardDataSet(bool fallBackToSystemClipboard)
{
    return fallBackToSystemClipboard ? XClipboardHistory::Get(0) : nullptr;
}

QVResult<void> TriggerClipboard::SetFromClipboardDataSet(const std::shared_ptr<XClipboardDataSet>&)
{
    return QVFailure(QStringLiteral("The trigger does not refer to a clipboard"));
}
