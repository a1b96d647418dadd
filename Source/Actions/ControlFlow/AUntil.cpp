#include "Actions/ControlFlow/AUntil.h"

#include "Utility/Text/QVBasicStringExtension.h"

QV_DEFINE_ACTION_MAKER(AUntil)
{
    Q_UNUSED(kind);
    return std::make_unique<AUntil>();
}

std::unique_ptr<HBaseAction> AUntil::Clone() const
{
    auto copy = std::make_unique<AUntil>(*this);
    copy->mActions.Detach();
    return copy;
}

QString AUntil::InternalGetActionDescriptionString() const
{
    return qvr::localized(QStringLiteral("qvUntilTitle"));
}

float AUntil::DoAction(std::unique_ptr<HBaseExecutionInfo>&)
{
    mTracking.Release();
    mTracking.Start();
    // The first pass runs before any test.
    RunPass();
    return 10;
}

bool AUntil::IsActionCompleted(std::unique_ptr<HBaseExecutionInfo>& info)
{
    if (mExecuting)
    {
        if (mTracking.IsExecuting())
            return false;
        mExecuting = false;
    }
    if (mConditions.GetCount() == 0)
        return true;
    return TestAndMaybeRun(info, ConditionTestResult::kFalse);
}
