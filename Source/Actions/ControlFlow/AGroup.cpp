#include "Actions/ControlFlow/AGroup.h"

#include "Actions/Framework/HActionList.h"

#include "Actions/Executor/DisplayProgressController.h"
#include "Actions/Executor/HExecuteActionListManager.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kGroupDisplayProgressKey = QStringLiteral("DisplayProgress");
constexpr double kGroupCloseProgress = 1000;
} // namespace

QV_DEFINE_ACTION_MAKER(AGroup)
{
    Q_UNUSED(kind);
    return std::make_unique<AGroup>();
}

const PlistFields<AGroup>& AGroup::Fields()
{
    static const PlistFields<AGroup> fields{
        PlistKey<&AGroup::mDisplayProgress>(kGroupDisplayProgressKey, false),
    };
    return fields;
}

void AGroup::SaveOtherKeys(QVariantMap& dictionary) const
{
    mActions.Save(dictionary, HActionListKeys::Actions());
}

void AGroup::LoadOtherKeys(const QVariantMap& dictionary)
{
    mActions.Load(dictionary, HActionListKeys::Actions());
}

void AGroup::CopyOtherMembers(const AGroup& from)
{
    mActions = from.mActions;
    mActions.Detach();
}

QString AGroup::ProgressTitle() const
{
    const QString name = GetActionName();
    return name.isEmpty() ? QStringLiteral("Quavrel Group Progress") : QVFormat("%@ Progress", name);
}

float AGroup::DoAction()
{
    // A retried pass starts the same action again.
    mTracking.Release();
    mTracking.Start();
    mActions.Run(mTracking.Get());
    if (mDisplayProgress)
    {
        mProgressTitle = ProgressTitle();
        DisplayProgressController::DisplayWithTitle(mProgressTitle, -1);
        mProgressShown = true;
    }
    return 0;
}

bool AGroup::IsActionCompleted()
{
    if (mTracking.IsExecuting())
    {
        if (mProgressShown)
            DisplayProgressController::DisplayWithTitle(
                mProgressTitle, HExecuteActionListManager::ExecutingProgress(mTracking.Get()) * 100.0);
        return false;
    }
    CloseProgress();
    return true;
}

void AGroup::ActionAborted()
{
    mTracking.CancelAndClear();
    CloseProgress();
}

void AGroup::CloseProgress()
{
    if (!mProgressShown)
        return;
    mProgressShown = false;
    DisplayProgressController::DisplayWithTitle(mProgressTitle, kGroupCloseProgress);
}

void AGroup::DoForEverySubAction(const Block& block) const
{
    mActions.List()->DoForEveryActionAndSubAction(block);
}

void AGroup::AddMatchStringsForSubActions(StringSearchee& searchee) const
{
    mActions.List()->AddMatchStrings(searchee, false);
}

// ---- The editor's operations: nested lists are walked in their order.

void AGroup::UpdateForPasteOrAdd()
{
    EnsureUniqueActionUID();
    mActions.List()->DoForEveryAction([](HBaseAction& action) { action.UpdateForPasteOrAdd(); });
}

void AGroup::UpdateToDefaultValues(bool forNewAction)
{
    UpdateActionUID();
    mActions.List()->DoForEveryAction([&](HBaseAction& action)
                                      { action.UpdateToDefaultValues(forNewAction); });
}
