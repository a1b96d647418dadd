#include "Actions/ControlFlow/AGroup.h"

#include "Actions/Executor/DisplayProgressController.h"
#include "Actions/Executor/HExecuteActionListManager.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kDisplayProgressKey = QStringLiteral("DisplayProgress");
constexpr double kCloseProgress = 1000;
} // namespace

QV_DEFINE_ACTION_MAKER(AGroup)
{
    Q_UNUSED(kind);
    return std::make_unique<AGroup>();
}

AGroup::AGroup(const AGroup& other)
    : HBaseAction(other), HAppleScriptActionList(other), mActions(other.mActions),
      mDisplayProgress(other.mDisplayProgress)
{
}

void AGroup::SaveToDictionary(QVariantMap& dictionary) const
{
    mActions.Save(dictionary, HActionListKeys::Actions());
    if (mDisplayProgress)
        dictionary.insert(kDisplayProgressKey, true);
}

void AGroup::InitializeFromDictionary(const QVariantMap& dictionary)
{
    mActions.Load(dictionary, HActionListKeys::Actions());
    if (const std::optional<bool> display = PlistBool(dictionary.value(kDisplayProgressKey)))
        mDisplayProgress = *display;
}

std::unique_ptr<HBaseAction> AGroup::Clone() const
{
    auto copy = std::make_unique<AGroup>(*this);
    copy->mActions.Detach();
    return copy;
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
    DisplayProgressController::DisplayWithTitle(mProgressTitle, kCloseProgress);
}

void AGroup::DoForEverySubAction(const Block& block) const
{
    mActions.List()->DoForEveryActionAndSubAction(block);
}

void AGroup::AddMatchStringsForSubActions(StringSearchee& searchee) const
{
    mActions.List()->AddMatchStrings(searchee, false);
}
