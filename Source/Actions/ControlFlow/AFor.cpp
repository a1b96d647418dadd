#include "Actions/ControlFlow/AFor.h"

#include "Actions/Framework/HActionList.h"

#include "Actions/Executor/DisplayProgressController.h"
#include "Actions/Executor/HExecuteActionListManager.h"
#include "Defines/QVVariables.h"
#include "Defines/VariableInstanceInformation.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kVariableKey = QStringLiteral("Variable");
const QString kCollectionsKey = QStringLiteral("Collections");
const QString kDisplayProgressKey = QStringLiteral("DisplayProgress");
constexpr double kCloseProgress = 1000;
} // namespace

QV_DEFINE_ACTION_MAKER(AFor)
{
    Q_UNUSED(kind);
    return std::make_unique<AFor>();
}

const PlistFields<AFor>& AFor::Fields()
{
    static const PlistFields<AFor> fields{
        PlistKey<&AFor::mDisplayProgress>(kDisplayProgressKey, false),
    };
    return fields;
}

void AFor::SaveOtherKeys(QVariantMap& dictionary) const
{
    mVariable.SaveToDictionary(dictionary, kVariableKey);
    dictionary.insert(kCollectionsKey, mCollections.CopyToPropertyList());
    mActions.Save(dictionary, HActionListKeys::Actions());
}

void AFor::LoadOtherKeys(const QVariantMap& dictionary)
{
    mVariable.LoadFromDictionary(dictionary, kVariableKey, QStringLiteral("VarName"));
    const QVariant collections = dictionary.value(kCollectionsKey);
    if (collections.typeId() != QMetaType::QVariantMap)
        QVThrow(QStringLiteral("dictionary->Get( CFSTR(\"Collections\"), collections )"));
    mCollections.LoadFromPropertyList(collections);
    mActions.Load(dictionary, HActionListKeys::Actions());
}

void AFor::CopyOtherMembers(const AFor& from)
{
    mVariable = from.mVariable;
    mCollections = from.mCollections;
    mActions = from.mActions;
    mActions.Detach();
}

QString AFor::InternalGetActionDescriptionString() const
{
    return qvr::localized(QStringLiteral("qvForTitle"));
}

QStringList AFor::GetAddActionByNameExtraSearchString() const
{
    return {QStringLiteral("split"), QStringLiteral("list"), QStringLiteral("loop")};
}

QString AFor::ProgressTitle() const
{
    const QString name = GetActionName();
    return name.isEmpty() ? QStringLiteral("Quavrel For Each Progress") : QVFormat("%@ Progress", name);
}

float AFor::DoAction()
{
    // A retried pass of an enclosing loop starts the same action again: everything from an
    // earlier start goes.
    mTracking.Release();
    mTracking.Start();
    mExecuting = false;
    mGathering = true;
    mGathered.reset();
    mNextIndex = 0;
    mCollections.CollectionTestStart();
    if (mDisplayProgress)
    {
        mProgressTitle = ProgressTitle();
        mProgressShown = true;
        ShowProgress(-1);
    }
    return 10;
}

void AFor::RunPass(const QString& item)
{
    // The name as written: a variable name is never token-expanded.
    QVVariables::Set(VariableInstanceInformation::FromCurrent(), mVariable.GetName(), item,
                     QVVariables::kFromEngineAction);
    mActions.Run(mTracking.Get());
    mExecuting = true;
}

bool AFor::IsActionCompleted()
{
    if (mExecuting)
    {
        if (mTracking.IsExecuting())
        {
            if (mProgressShown && mGathered && !mGathered->isEmpty())
                ShowProgress(
                    (HExecuteActionListManager::ExecutingProgress(mTracking.Get()) + double(mNextIndex) - 1) *
                    100.0 / double(mGathered->size()));
            return false;
        }
        mExecuting = false;
    }

    if (!mDisplayProgress)
    {
        CollectionAnswer answer = mCollections.CollectionGetNext();
        if (answer.IsNotYet())
            return false;
        if (answer.IsNothing())
            return true;
        RunPass(answer.Text());
        return false;
    }

    if (!mGathered)
    {
        mGathered.emplace();
        mNextIndex = 0;
        mGathering = true;
    }
    if (mGathering)
    {
        for (int taken = 0; taken < kGatherPerPoll; ++taken)
        {
            CollectionAnswer answer = mCollections.CollectionGetNext();
            if (answer.IsNotYet())
                return false;
            if (answer.IsNothing())
            {
                mGathering = false;
                break;
            }
            mGathered->append(answer.TakeText());
        }
        if (mGathering)
            return false;
    }
    if (mNextIndex >= mGathered->size())
    {
        CloseProgress();
        return true;
    }
    ShowProgress(double(mNextIndex) * 100.0 / double(mGathered->size()));
    const QString& item = mGathered->at(mNextIndex++);
    RunPass(item);
    return false;
}

void AFor::ActionAborted()
{
    mTracking.CancelAndClear();
    mExecuting = false;
    mCollections.CollectionTestAbort();
    CloseProgress();
}

void AFor::ShowProgress(double progress)
{
    if (mProgressShown)
        DisplayProgressController::DisplayWithTitle(mProgressTitle, progress);
}

void AFor::CloseProgress()
{
    if (!mProgressShown)
        return;
    mProgressShown = false;
    DisplayProgressController::DisplayWithTitle(mProgressTitle, kCloseProgress);
}

void AFor::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    searchee.Add(mVariable.GetName());
    mCollections.AddMatchStrings(searchee);
}

void AFor::DoForEverySubAction(const Block& block) const
{
    mActions.List()->DoForEveryActionAndSubAction(block);
}

void AFor::AddMatchStringsForSubActions(StringSearchee& searchee) const
{
    mActions.List()->AddMatchStrings(searchee, false);
}

// ---- The editor's operations: nested lists are walked in their order.

void AFor::UpdateForPasteOrAdd()
{
    EnsureUniqueActionUID();
    mActions.List()->DoForEveryAction([](HBaseAction& action) { action.UpdateForPasteOrAdd(); });
}

void AFor::UpdateToDefaultValues(bool forNewAction)
{
    UpdateActionUID();
    mCollections.UpdateToDefaultValues(forNewAction);
    mVariable.UpdateToDefaultValues(forNewAction);
    mActions.List()->DoForEveryAction([&](HBaseAction& action)
                                      { action.UpdateToDefaultValues(forNewAction); });
}
