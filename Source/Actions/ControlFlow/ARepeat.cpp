#include "Actions/ControlFlow/ARepeat.h"

#include "Actions/Framework/HActionList.h"

#include <cmath>
#include <limits>

#include "Actions/Executor/DisplayProgressController.h"
#include "Actions/Executor/HExecuteActionListManager.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Tokens/Calculate.h"
#include "Utility/Tokens/CheckedInteger.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kCountExpressionKey = QStringLiteral("CountExpression");
// Files of old versions stored a plain number of passes.
const QString kLegacyCountKey = QStringLiteral("Count");
const QString kDisplayProgressKey = QStringLiteral("DisplayProgress");
constexpr double kCloseProgress = 1000;

int32_t ClampToInt32(int64_t value)
{
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}
} // namespace

QV_DEFINE_ACTION_MAKER(ARepeat)
{
    Q_UNUSED(kind);
    return std::make_unique<ARepeat>();
}

const PlistFields<ARepeat>& ARepeat::Fields()
{
    static const PlistFields<ARepeat> fields{
        PlistKey<&ARepeat::mCountExpression>(kCountExpressionKey, QStringLiteral("1"), PlistWrite::Always),
        PlistKey<&ARepeat::mDisplayProgress>(kDisplayProgressKey, false),
    };
    return fields;
}

void ARepeat::SaveOtherKeys(QVariantMap& dictionary) const
{
    mActions.Save(dictionary, HActionListKeys::Actions());
}

void ARepeat::LoadOtherKeys(const QVariantMap& dictionary)
{
    mActions.Load(dictionary, HActionListKeys::Actions());
    // Files of old versions stored a number, read only without an expression.
    if (!PlistIsString(dictionary.value(kCountExpressionKey)))
        if (const std::optional<double> count = PlistReal(dictionary.value(kLegacyCountKey)))
            mCountExpression = Calculate::DoubleValue(ClampToInt32(CheckedInteger::FromDouble(*count)));
}

void ARepeat::CopyOtherMembers(const ARepeat& from)
{
    mActions = from.mActions;
    mActions.Detach();
}

QString ARepeat::InternalGetActionDescriptionString() const
{
    return QVFormat(qvr::localized(QStringLiteral("qvRepeatTitleFormat")), mCountExpression);
}

QStringList ARepeat::GetAddActionByNameExtraSearchString() const
{
    return {QStringLiteral("loop")};
}

QString ARepeat::ProgressTitle() const
{
    const QString name = GetActionName();
    return name.isEmpty() ? QStringLiteral("Quavrel Repeat Progress") : QVFormat("%@ Progress", name);
}

int32_t ARepeat::PassCount(double value)
{
    // std::round rounds halves away from zero.
    return ClampToInt32(CheckedInteger::FromDouble(std::round(value)));
}

float ARepeat::DoAction()
{
    // A retried pass of an enclosing loop starts the same action again.
    mTracking.Release();
    mTracking.Start();
    double value = 0;
    if (!Calculate::CalculateValue(mCountExpression, value))
    {
        ThisActionFailed(QVFormat("Repeat failed to evaluate %@", mCountExpression));
        value = 0;
    }
    else if (mDisplayProgress)
    {
        mProgressTitle = ProgressTitle();
        DisplayProgressController::DisplayWithTitle(mProgressTitle, -1);
        mProgressShown = true;
    }
    mPassCount = PassCount(value);
    mPassesStarted = 0;
    return 10;
}

bool ARepeat::IsActionCompleted()
{
    if (mActions.List()->Count() > 0)
    {
        if (mTracking.IsExecuting())
        {
            if (mProgressShown)
            {
                const double pass = HExecuteActionListManager::ExecutingProgress(mTracking.Get());
                DisplayProgressController::DisplayWithTitle(mProgressTitle,
                                                            (pass + mPassesStarted - 1) * 100.0 / mPassCount);
            }
            return false;
        }
        if (mPassesStarted < mPassCount)
        {
            if (mProgressShown)
                DisplayProgressController::DisplayWithTitle(mProgressTitle,
                                                            mPassesStarted * 100.0 / mPassCount);
            ++mPassesStarted;
            mActions.Run(mTracking.Get());
            return false;
        }
    }
    CloseProgress();
    return true;
}

void ARepeat::ActionAborted()
{
    mTracking.CancelAndClear();
    CloseProgress();
}

void ARepeat::CloseProgress()
{
    if (!mProgressShown)
        return;
    mProgressShown = false;
    DisplayProgressController::DisplayWithTitle(mProgressTitle, kCloseProgress);
}

void ARepeat::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    searchee.Add(mCountExpression);
}

void ARepeat::DoForEverySubAction(const Block& block) const
{
    mActions.List()->DoForEveryActionAndSubAction(block);
}

void ARepeat::AddMatchStringsForSubActions(StringSearchee& searchee) const
{
    mActions.List()->AddMatchStrings(searchee, false);
}

// ---- The editor's operations: nested lists are walked in their order.

void ARepeat::UpdateForPasteOrAdd()
{
    EnsureUniqueActionUID();
    mActions.List()->DoForEveryAction([](HBaseAction& action) { action.UpdateForPasteOrAdd(); });
}

void ARepeat::UpdateToDefaultValues(bool forNewAction)
{
    UpdateActionUID();
    mActions.List()->DoForEveryAction([&](HBaseAction& action)
                                      { action.UpdateToDefaultValues(forNewAction); });
}
