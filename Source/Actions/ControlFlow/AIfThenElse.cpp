#include "Actions/ControlFlow/AIfThenElse.h"

#include "Actions/Framework/HActionList.h"

#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"

namespace
{
const QString kConditionsKey = QStringLiteral("Conditions");
} // namespace

QV_DEFINE_ACTION_MAKER(AIfThenElse)
{
    Q_UNUSED(kind);
    return std::make_unique<AIfThenElse>();
}

const PlistFields<AIfThenElse>& AIfThenElse::Fields()
{
    static const PlistFields<AIfThenElse> fields{};
    return fields;
}

void AIfThenElse::SaveOtherKeys(QVariantMap& dictionary) const
{
    dictionary.insert(kConditionsKey, mConditions.CopyToPropertyList());
    mThen.Save(dictionary, HActionListKeys::ThenActions());
    mElse.Save(dictionary, HActionListKeys::ElseActions());
}

void AIfThenElse::LoadOtherKeys(const QVariantMap& dictionary)
{
    const QVariant conditions = dictionary.value(kConditionsKey);
    if (conditions.typeId() != QMetaType::QVariantMap)
        QVThrow(QStringLiteral("dictionary->Get( CFSTR(\"Conditions\"), conditions )"));
    mConditions.LoadFromPropertyList(conditions);
    mThen.Load(dictionary, HActionListKeys::ThenActions());
    mElse.Load(dictionary, HActionListKeys::ElseActions());
}

void AIfThenElse::CopyOtherMembers(const AIfThenElse& from)
{
    mConditions = from.mConditions;
    mThen = from.mThen;
    mThen.Detach();
    mElse = from.mElse;
    mElse.Detach();
}

QString AIfThenElse::InternalGetActionDescriptionString() const
{
    if (mConditions.GetCount() == 0 && (!mThen.List()->IsEmpty() || !mElse.List()->IsEmpty()))
        return qvr::localized(QStringLiteral("qvIfThenElseNoConditionsTitle"));
    const QString format = qvr::localized(QStringLiteral("qvIfThenElseTitle"));
    return QVFormat(format, mConditions.GetConditionDisplayText());
}

float AIfThenElse::DoAction()
{
    // The executor always passes the slot.
    QVAssertMessage(false, "false");
    return 0;
}

float AIfThenElse::DoAction(std::unique_ptr<HBaseExecutionInfo>&)
{
    // A retried pass starts the same action again.
    mTracking.Release();
    mTracking.Start();
    mExecuting = false;
    return 2;
}

bool AIfThenElse::IsActionCompleted(std::unique_ptr<HBaseExecutionInfo>& info)
{
    if (mConditions.GetCount() == 0)
        return true;
    if (mExecuting)
        return !mTracking.IsExecuting();
    switch (mConditions.ConditionResult(info))
    {
    case ConditionTestResult::kInProgress:
        return false;
    case ConditionTestResult::kTrue:
        mThen.Run(mTracking.Get());
        break;
    case ConditionTestResult::kFalse:
        mElse.Run(mTracking.Get());
        break;
    }
    mExecuting = true;
    return false;
}

void AIfThenElse::ActionAborted(std::unique_ptr<HBaseExecutionInfo>& info)
{
    mTracking.CancelAndClear();
    mConditions.ConditionTestAbort(info);
}

void AIfThenElse::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    mConditions.AddMatchStrings(searchee);
}

void AIfThenElse::DoForEverySubAction(const Block& block) const
{
    mThen.List()->DoForEveryActionAndSubAction(block);
    mElse.List()->DoForEveryActionAndSubAction(block);
}

void AIfThenElse::AddMatchStringsForSubActions(StringSearchee& searchee) const
{
    mThen.List()->AddMatchStrings(searchee, false);
    mElse.List()->AddMatchStrings(searchee, false);
}

// ---- The editor's operations: nested lists are walked in their order.

void AIfThenElse::UpdateForPasteOrAdd()
{
    EnsureUniqueActionUID();
    mThen.List()->DoForEveryAction([](HBaseAction& action) { action.UpdateForPasteOrAdd(); });
    mElse.List()->DoForEveryAction([](HBaseAction& action) { action.UpdateForPasteOrAdd(); });
}

void AIfThenElse::UpdateToDefaultValues(bool forNewAction)
{
    UpdateActionUID();
    mConditions.UpdateToDefaultValues(forNewAction);
    mThen.List()->DoForEveryAction([&](HBaseAction& action) { action.UpdateToDefaultValues(forNewAction); });
    mElse.List()->DoForEveryAction([&](HBaseAction& action) { action.UpdateToDefaultValues(forNewAction); });
}
