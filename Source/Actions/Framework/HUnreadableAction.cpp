#include "Actions/Framework/HUnreadableAction.h"

#include <utility>

#include "Platform/QVFormat.h"
#include "Platform/Platform.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kMacroActionTypeKey = QStringLiteral("MacroActionType");
}

HUnreadableAction::HUnreadableAction(QVariantMap dictionary, QString reason)
    : mDictionary(std::move(dictionary)), mReason(std::move(reason))
{
    // A disabled action stays disabled: the engine passes over it as it would have.
    SetIsActive(PlistBool(mDictionary.value(QStringLiteral("IsActive"))).value_or(true));
    // The editor finds its rows by number; the number is never written, the element is.
    if (Platform::IsEditorBuild())
        UpdateActionUID();
}

void HUnreadableAction::SaveToDictionary(QVariantMap&) const
{
}

void HUnreadableAction::InitializeFromDictionary(const QVariantMap&)
{
}

QVariantMap HUnreadableAction::CopyToPropertyList(bool) const
{
    return mDictionary;
}

std::unique_ptr<HBaseAction> HUnreadableAction::Clone() const
{
    return std::make_unique<HUnreadableAction>(mDictionary, mReason);
}

QString HUnreadableAction::GetActionTitle() const
{
    const std::optional<QString> type = PlistString(mDictionary.value(kMacroActionTypeKey));
    return QVFormat("unknown action (%@)", type && !type->isEmpty() ? *type : mReason);
}

QString HUnreadableAction::InternalGetActionDescriptionString() const
{
    return GetActionTitle();
}

XIcon HUnreadableAction::GetActionXIcon() const
{
    return XIcon();
}

float HUnreadableAction::DoAction()
{
    // A type this version does not know says all there is to say; a known type that could not
    // be read says why.
    HActionType known;
    const std::optional<QString> type = PlistString(mDictionary.value(kMacroActionTypeKey));
    if (!type || !HActionTypeFromName(*type, &known))
        ThisActionFailed(QVFormat("The %@ is not available on this system", GetActionTitle()));
    else
        ThisActionFailed(QVFormat("The %@ is not available on this system: %@", GetActionTitle(), mReason));
    return 0;
}
