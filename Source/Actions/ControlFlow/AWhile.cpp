#include "Actions/ControlFlow/AWhile.h"

#include "Actions/Framework/HActionList.h"

#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"

namespace
{
const QString kConditionsKey = QStringLiteral("Conditions");
} // namespace

QV_DEFINE_ACTION_MAKER(AWhile)
{
    Q_UNUSED(kind);
    return std::make_unique<AWhile>();
}

AWhile::AWhile(const AWhile& other)
    : HBaseAction(other), HAppleScriptActionList(other), mConditions(other.mConditions),
      mActions(other.mActions)
{
}

void AWhile::SaveToDictionary(QVariantMap& dictionary) const
{
    dictionary.insert(kConditionsKey, mConditions.CopyToPropertyList());
    mActions.Save(dictionary, HActionListKeys::Actions());
}

void AWhile::InitializeFromDictionary(const QVariantMap& dictionary)
{
    const QVariant conditions = dictionary.value(kConditionsKey);
    if (conditions.typeId() != QMetaType::QVariantMap)
        QVThrow(QStringLiteral("dictionary->Get( CFSTR(\"Conditions\"), conditions )"));
    mConditions.LoadFromPropertyList(conditions);
    mActions.Load(dictionary, HActionListKeys::Actions());
}

std::unique_ptr<HBaseAction> AWhile::Clone() const
{
    auto copy = std::make_unique<AWhile>(*this);
    copy->mActions.Detach();
    return copy;
}

QString AWhile::InternalGetActionDescriptionString() const
{
    return qvr::localized(QStringLiteral("qvWhileTitle"));
}

QStringList AWhile::GetAddActionByNameExtraSearchString() const
{
    return {QStringLiteral("loop")};
}

float AWhile::DoAction()
{
    // The executor always passes the slot.
    QVAssertMessage(false, "false");
    return 0;
}

float AWhile::DoAction(std::unique_ptr<HBaseExecutionInfo>&)
{
    // A retried pass of an enclosing loop starts the same action again.
    mTracking.Release();
    mTracking.Start();
    mExecuting = false;
    return 10;
}

void AWhile::RunPass()
{
    mActions.Run(mTracking.Get());
    mExecuting = true;
}

bool AWhile::TestAndMaybeRun(std::unique_ptr<HBaseExecutionInfo>& info, ConditionTestResult runWhen)
{
    const ConditionTestResult result = mConditions.ConditionResult(info);
    if (result == ConditionTestResult::kInProgress)
        return false;
    if (result != runWhen)
        return true;
    RunPass();
    return false;
}

bool AWhile::IsActionCompleted(std::unique_ptr<HBaseExecutionInfo>& info)
{
    if (mConditions.GetCount() == 0)
        return true;
    if (mExecuting)
    {
        if (mTracking.IsExecuting())
            return false;
        mExecuting = false;
    }
    return TestAndMaybeRun(info, ConditionTestResult::kTrue);
}

void AWhile::ActionAborted(std::unique_ptr<HBaseExecutionInfo>& info)
{
    mTracking.CancelAndClear();
    mExecuting = false;
    mConditions.ConditionTestAbort(info);
}

void AWhile::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    mConditions.AddMatchStrings(searchee);
}

void AWhile::DoForEverySubAction(const Block& block) const
{
    mActions.List()->DoForEveryActionAndSubAction(block);
}

void AWhile::AddMatchStringsForSubActions(StringSearchee& searchee) const
{
    mActions.List()->AddMatchStrings(searchee, false);
}

// ---- The editor's operations: nested lists are walked in their order.

void AWhile::UpdateForPasteOrAdd()
{
    EnsureUniqueActionUID();
    mActions.List()->DoForEveryAction([](HBaseAction& action) { action.UpdateForPasteOrAdd(); });
}

void AWhile::UpdateToDefaultValues(bool forNewAction)
{
    UpdateActionUID();
    mConditions.UpdateToDefaultValues(forNewAction);
    mActions.List()->DoForEveryAction([&](HBaseAction& action)
                                      { action.UpdateToDefaultValues(forNewAction); });
}
