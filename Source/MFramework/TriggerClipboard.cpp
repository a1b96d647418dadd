#include "MFramework/TriggerClipboard.h"

#include "MFramework/CSClipboardDataSet.h"
#include "MFramework/CSClipboardDomain.h"
#include "MFramework/XClipboardHistory.h"
#include "Platform/QVFormat.h"
#include "XCAF/XErrorHandler.h"

namespace
{

const QString kNamedPrefix = QStringLiteral("QVNamedClipboard:");
const QString kHistoryPrefix = QStringLiteral("QVClipboardHistory:");
const QString kSaveOrigin = QStringLiteral("EngineAction");

std::function<QString()> gTriggerValueHook;
std::function<void(const QString&, const QString&)> gUpdateTriggerValueHook;

QString ExecutingTriggerValue()
{
    return gTriggerValueHook ? gTriggerValueHook() : QString();
}

} // namespace

std::shared_ptr<XClipboardDataSet> TriggerClipboard::GetClipboardDataSet(bool useSystemWhenNone)
{
    const QString value = ExecutingTriggerValue();
    std::shared_ptr<XClipboardDataSet> result;
    if (const auto clip = CSClipboardDomain::GetClipboardDataSetByTriggerValue(value))
        result = clip->GetClipboardDataSet();
    if (!result)
        result = XClipboardHistory::GetByTriggerValue(value);
    if (!result && useSystemWhenNone)
        result = XClipboardHistory::Get(0);
    if (!result)
    {
        QVAssertFailed("result");
        result = XClipboardDataSet::MakeShared(QVariantList{});
    }
    return result;
}

QVResult<void> TriggerClipboard::SetFromClipboardDataSet(const std::shared_ptr<XClipboardDataSet>& set)
{
    if (!set)
    {
        QVAssertFailed("inDataSet");
        return QVFailure(QStringLiteral("no clipboard to write"));
    }
    const QString value = ExecutingTriggerValue();
    if (value.startsWith(kNamedPrefix))
    {
        const auto clip = CSClipboardDomain::GetClipboardDataSetByTriggerValue(value);
        if (!clip)
            return QVFailure(QStringLiteral("could not find named trigger clipboard"));
        clip->SetClipboardDataSet(set);
        CSClipboardDomain::SaveClipData(kSaveOrigin);
        return {};
    }
    if (value.startsWith(kHistoryPrefix))
    {
        XClipboardHistory::SetByTriggerValue(value, set);
        if (gUpdateTriggerValueHook)
            gUpdateTriggerValueHook(value, set->GetClipboardTriggerValue());
        return {};
    }
    XClipboardHistory::PlaceInClipboard(set, false);
    return {};
}

QString TriggerClipboard::TriggerValueForNamedClipboard(const QString& uid)
{
    return QVFormat("QVNamedClipboard:%@", uid);
}

QString TriggerClipboard::TriggerValueForClipboardHistory(const QString& identifier)
{
    return QVFormat("QVClipboardHistory:%@", identifier);
}

void TriggerClipboard::SetTriggerValueHooks(std::function<QString()> executingTriggerValue,
                                            std::function<void(const QString&, const QString&)> update)
{
    gTriggerValueHook = std::move(executingTriggerValue);
    gUpdateTriggerValueHook = std::move(update);
}
