#include "Actions/ControlFlow/AAssert.h"

#include "Actions/Framework/HActionList.h"

#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"

namespace
{
const QString kConditionsKey = QStringLiteral("Conditions");
} // namespace

QV_DEFINE_ACTION_MAKER(AAssert)
{
    Q_UNUSED(kind);
    return std::make_unique<AAssert>();
}

const PlistFields<AAssert>& AAssert::Fields()
{
    // Its one key, the conditions, is read by the hooks.
    static const PlistFields<AAssert> fields{};
    return fields;
}

void AAssert::SaveOtherKeys(QVariantMap& dictionary) const
{
    dictionary.insert(kConditionsKey, mConditions.CopyToPropertyList());
}

void AAssert::LoadOtherKeys(const QVariantMap& dictionary)
{
    const QVariant conditions = dictionary.value(kConditionsKey);
    if (conditions.typeId() != QMetaType::QVariantMap)
        QVThrow(QStringLiteral("dictionary->Get( CFSTR(\"Conditions\"), conditions )"));
    mConditions.LoadFromPropertyList(conditions);
}

QString AAssert::InternalGetActionDescriptionString() const
{
    return qvr::localized(QStringLiteral("hkAssertTitle"));
}

QStringList AAssert::GetAddActionByNameExtraSearchString() const
{
    return {QStringLiteral("check"), QStringLiteral("verify")};
}

void AAssert::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    mConditions.AddMatchStrings(searchee);
}

float AAssert::DoAction()
{
    // The executor always passes the slot.
    QVAssertMessage(false, "false");
    return 0;
}

float AAssert::DoAction(std::unique_ptr<HBaseExecutionInfo>&)
{
    return 0;
}

bool AAssert::IsActionCompleted(std::unique_ptr<HBaseExecutionInfo>& info)
{
    const ConditionTestResult result =
        mConditions.GetCount() == 0 ? ConditionTestResult::kFalse : mConditions.ConditionResult(info);
    if (result == ConditionTestResult::kInProgress)
        return false;
    if (result == ConditionTestResult::kFalse)
        ThisActionFailed(QStringLiteral("Assertion failed"));
    return true;
}

void AAssert::ActionAborted(std::unique_ptr<HBaseExecutionInfo>& info)
{
    mConditions.ConditionTestAbort(info);
}

// ---- The editor's operations: nested lists are walked in their order.

void AAssert::UpdateToDefaultValues(bool forNewAction)
{
    UpdateActionUID();
    mConditions.UpdateToDefaultValues(forNewAction);
}
