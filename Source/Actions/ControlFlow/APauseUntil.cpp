#include "Actions/ControlFlow/APauseUntil.h"

#include "Actions/Framework/HActionList.h"

#include "Platform/Clock.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kPauseUntilConditionsKey = QStringLiteral("Conditions");
const QString kReduceCPUUsageKey = QStringLiteral("ReduceCPUUsage");

constexpr double kFastInterval = 0.02;
constexpr double kSlowerAfter = 10;
constexpr double kSlowerInterval = 0.5;
constexpr double kSlowestAfter = 60;
constexpr double kSlowestInterval = 5;

double Now()
{
    return Platform::Clock::Get().EventTime();
}
} // namespace

QV_DEFINE_ACTION_MAKER(APauseUntil)
{
    Q_UNUSED(kind);
    return std::make_unique<APauseUntil>();
}

const PlistFields<APauseUntil>& APauseUntil::Fields()
{
    static const PlistFields<APauseUntil> fields{
        PlistKey<&APauseUntil::mReduceCPUUsage>(kReduceCPUUsageKey, true),
    };
    return fields;
}

void APauseUntil::SaveOtherKeys(QVariantMap& dictionary) const
{
    dictionary.insert(kPauseUntilConditionsKey, mConditions.CopyToPropertyList());
}

void APauseUntil::LoadOtherKeys(const QVariantMap& dictionary)
{
    const QVariant conditions = dictionary.value(kPauseUntilConditionsKey);
    if (conditions.typeId() != QMetaType::QVariantMap)
        QVThrow(QStringLiteral("dictionary->Get( CFSTR(\"Conditions\"), conditions )"));
    mConditions.LoadFromPropertyList(conditions);
}

QString APauseUntil::InternalGetActionDescriptionString() const
{
    return qvr::localized(QStringLiteral("hkPauseUntilTitle"));
}

QStringList APauseUntil::GetAddActionByNameExtraSearchString() const
{
    return {QStringLiteral("Wait"), QStringLiteral("Delay")};
}

float APauseUntil::DoAction()
{
    // The executor always passes the slot.
    QVAssertMessage(false, "false");
    return 0;
}

float APauseUntil::DoAction(std::unique_ptr<HBaseExecutionInfo>&)
{
    mStartTime = mNextTestTime = Now();
    return 0;
}

double APauseUntil::NextTestTime(double now, double elapsed, bool decided, bool reduceCPUUsage)
{
    // An evaluation still in progress is asked again soon whatever the wait has lasted.
    if (decided && reduceCPUUsage)
    {
        if (elapsed > kSlowestAfter)
            return now + kSlowestInterval;
        if (elapsed > kSlowerAfter)
            return now + kSlowerInterval;
    }
    return now + kFastInterval;
}

bool APauseUntil::IsActionCompleted(std::unique_ptr<HBaseExecutionInfo>& info)
{
    if (mConditions.GetCount() == 0)
        return true;
    if (Now() < mNextTestTime)
        return false;
    const ConditionTestResult result = mConditions.ConditionResult(info);
    // The conditions may take time of their own: the schedule counts from after them.
    const double now = Now();
    mNextTestTime =
        NextTestTime(now, now - mStartTime, result != ConditionTestResult::kInProgress, mReduceCPUUsage);
    return result == ConditionTestResult::kTrue;
}

void APauseUntil::ActionAborted(std::unique_ptr<HBaseExecutionInfo>& info)
{
    mConditions.ConditionTestAbort(info);
}

void APauseUntil::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    mConditions.AddMatchStrings(searchee);
}

// ---- The editor's operations: nested lists are walked in their order.

void APauseUntil::UpdateToDefaultValues(bool forNewAction)
{
    UpdateActionUID();
    mConditions.UpdateToDefaultValues(forNewAction);
}
