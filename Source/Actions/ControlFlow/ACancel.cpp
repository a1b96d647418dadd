#include "Actions/ControlFlow/ACancel.h"

#include "Actions/Executor/HExecuteActionListManager.h"
#include "Defines/QVUserNotifications.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XErrorHandler.h"

namespace
{
const QString kActionKey = QStringLiteral("Action");
const QString kInstanceKey = QStringLiteral("Instance");
} // namespace

QV_DEFINE_ACTION_MAKER(ACancel)
{
    Q_UNUSED(kind);
    return std::make_unique<ACancel>();
}

const PlistFields<ACancel>& ACancel::Fields()
{
    static const PlistFields<ACancel> fields{
        PlistKey<&ACancel::mKind>(kActionKey, kCancelActionTypes, PlistWrite::Always),
        // Loading reads it whatever the kind; only the specific-macro kind writes it.
        PlistKey<&ACancel::mInstance>(kInstanceKey, QStringLiteral(""), PlistWrite::Always)
            .ForNew(QStringLiteral("THIS"))
            .SavedWhen([](const ACancel& cancel) { return cancel.mKind == kCancelSpecificMacro; }),
    };
    return fields;
}

QString ACancel::GetActionTitle() const
{
    return qvr::localized(QVFormat("Cancel%@Title", kCancelActionTypes.StoredName(mKind)));
}

QStringList ACancel::GetAddActionByNameExtraSearchString() const
{
    switch (mKind)
    {
    case kCancelThisMacro:
    case kCancelJustThisMacro:
        return {QStringLiteral("exit"), QStringLiteral("break")};
    case kRetryThisLoop:
    case kContinueLoop:
        return {QStringLiteral("loop")};
    case kBreakFromLoop:
        return {QStringLiteral("exit"), QStringLiteral("loop")};
    default:
        return {};
    }
}

void ACancel::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    if (mKind == kCancelSpecificMacro)
        searchee.Add(mInstance);
}

bool ACancel::MustBeLastOfList() const
{
    return mKind != kCancelAllOtherMacros && mKind != kCancelSpecificMacro;
}

float ACancel::DoAction()
{
    switch (mKind)
    {
    case kCancelAllMacros:
        HExecuteActionListManager::CancelAllExecution();
        QVUserNotifications::Post(kQVUserNotificationMacroCancelled, GetActionDescriptionString());
        break;
    case kCancelAllOtherMacros:
        HExecuteActionListManager::CancelAllOtherExecutionGroups();
        QVUserNotifications::Post(kQVUserNotificationMacroCancelled, GetActionDescriptionString());
        break;
    case kCancelThisMacro:
        HExecuteActionListManager::CancelThisExecutionGroup(GetActionUID(), GetActionTitle());
        break;
    case kCancelJustThisMacro:
        HExecuteActionListManager::CancelJustThisMacro(GetActionTitle());
        break;
    case kCancelSpecificMacro:
        HExecuteActionListManager::CancelSpecificMacro(TokenText::GetResult(mInstance));
        break;
    case kRetryThisLoop:
        HExecuteActionListManager::RetryThisLoop();
        break;
    case kContinueLoop:
        HExecuteActionListManager::ContinueThisLoop();
        break;
    case kBreakFromLoop:
        HExecuteActionListManager::CancelJustThisLoop();
        break;
    }
    return 5;
}
