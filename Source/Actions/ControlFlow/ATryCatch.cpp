#include "Actions/ControlFlow/ATryCatch.h"

#include "Actions/Framework/HActionList.h"

#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"

QV_DEFINE_ACTION_MAKER(ATryCatch)
{
    Q_UNUSED(kind);
    return std::make_unique<ATryCatch>();
}

ATryCatch::ATryCatch(const ATryCatch& other)
    : HActionOf(other), mExecutingState(other.mExecutingState), mTry(other.mTry), mCatch(other.mCatch)
{
}

const PlistFields<ATryCatch>& ATryCatch::Fields()
{
    // Its keys are the two action lists, which the hooks read.
    static const PlistFields<ATryCatch> fields{};
    return fields;
}

void ATryCatch::SaveOtherKeys(QVariantMap& dictionary) const
{
    mTry.Save(dictionary, HActionListKeys::TryActions());
    mCatch.Save(dictionary, HActionListKeys::CatchActions());
}

void ATryCatch::LoadOtherKeys(const QVariantMap& dictionary)
{
    mTry.Load(dictionary, HActionListKeys::TryActions());
    mCatch.Load(dictionary, HActionListKeys::CatchActions());
}

void ATryCatch::CopyOtherMembers(const ATryCatch& from)
{
    mTry = from.mTry;
    mTry.Detach();
    mCatch = from.mCatch;
    mCatch.Detach();
}

QString ATryCatch::InternalGetActionDescriptionString() const
{
    return qvr::localized(QStringLiteral("qvTryCatchTitle"));
}

float ATryCatch::DoAction()
{
    // The executor always passes the slot.
    QVAssertMessage(false, "false");
    return 0;
}

float ATryCatch::DoAction(std::unique_ptr<HBaseExecutionInfo>&)
{
    // A retried pass of an enclosing loop starts the same action again, from the try actions.
    mTracking.Release();
    mTracking.Start();
    mExecutingState = TryCatchExecutingState::kNotStarted;
    return 2;
}

bool ATryCatch::IsActionCompleted(std::unique_ptr<HBaseExecutionInfo>&)
{
    switch (mExecutingState)
    {
    case TryCatchExecutingState::kNotStarted:
        mTry.Run(mTracking.Get());
        mExecutingState = TryCatchExecutingState::kTry;
        return false;
    case TryCatchExecutingState::kTry:
    case TryCatchExecutingState::kCatch:
        return !mTracking.IsExecuting();
    case TryCatchExecutingState::kCatchRequested:
        if (mTracking.IsExecuting())
            return false;
        // A fresh identifier keeps the catch execution apart from what remains of the try.
        mTracking.Release();
        mTracking.Start();
        mCatch.Run(mTracking.Get());
        mExecutingState = TryCatchExecutingState::kCatch;
        return false;
    }
    return true;
}

void ATryCatch::ActionAborted(std::unique_ptr<HBaseExecutionInfo>&)
{
    mTracking.CancelAndClear();
}

bool ATryCatch::IsExecutingTryActions() const
{
    return mExecutingState == TryCatchExecutingState::kTry;
}

void ATryCatch::ExecuteCatchActions()
{
    QVAssertMessage(mExecutingState == TryCatchExecutingState::kTry,
                    "mExecutingState == TryCatchExecutingState::kTry");
    mExecutingState = TryCatchExecutingState::kCatchRequested;
}

void ATryCatch::DoForEverySubAction(const Block& block) const
{
    mTry.List()->DoForEveryActionAndSubAction(block);
    mCatch.List()->DoForEveryActionAndSubAction(block);
}

void ATryCatch::AddMatchStringsForSubActions(StringSearchee& searchee) const
{
    mTry.List()->AddMatchStrings(searchee, false);
    mCatch.List()->AddMatchStrings(searchee, false);
}

// ---- The editor's operations: nested lists are walked in their order.

void ATryCatch::UpdateForPasteOrAdd()
{
    EnsureUniqueActionUID();
    mTry.List()->DoForEveryAction([](HBaseAction& action) { action.UpdateForPasteOrAdd(); });
    mCatch.List()->DoForEveryAction([](HBaseAction& action) { action.UpdateForPasteOrAdd(); });
}

void ATryCatch::UpdateToDefaultValues(bool forNewAction)
{
    UpdateActionUID();
    mTry.List()->DoForEveryAction([&](HBaseAction& action) { action.UpdateToDefaultValues(forNewAction); });
    mCatch.List()->DoForEveryAction([&](HBaseAction& action) { action.UpdateToDefaultValues(forNewAction); });
}
