#include "Actions/APause.h"

#include "Platform/Clock.h"
#include "Utility/Tokens/Calculate.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kTimeKey = QStringLiteral("Time");
const QString kUnitKey = QStringLiteral("Unit");
// Files of old versions stored the time as a number of seconds.
const QString kLegacySecondsKey = QStringLiteral("Seconds");

double UnitMultiplier(PauseUnitType unit)
{
    switch (unit)
    {
    case kPauseUnitSeconds:
        return 1;
    case kPauseUnitMinutes:
        return 60;
    case kPauseUnitHours:
        return 3600;
    default:
        return 0.01;
    }
}
} // namespace

QV_DEFINE_ACTION_MAKER(APause)
{
    Q_UNUSED(kind);
    return std::make_unique<APause>();
}

APause::APause() = default;

const PlistFields<APause>& APause::Fields()
{
    static const PlistFields<APause> fields{
        PlistKey<&APause::mTime>(kTimeKey, QStringLiteral("1.5"), PlistWrite::Always),
        PlistKey<&APause::mUnit>(kUnitKey, kPauseUnits),
    };
    return fields;
}

APause::APause(const APause& other) : HBaseAction(other)
{
    Fields().Copy(other, *this);
}

void APause::SaveToDictionary(QVariantMap& dictionary) const
{
    Fields().Save(*this, dictionary);
}

void APause::InitializeFromDictionary(const QVariantMap& dictionary)
{
    Fields().Load(*this, dictionary);
    if (!PlistIsString(dictionary.value(kTimeKey)))
        if (const std::optional<double> seconds = PlistReal(dictionary.value(kLegacySecondsKey)))
            mTime = Calculate::DoubleValue(*seconds);
}

std::unique_ptr<HBaseAction> APause::Clone() const
{
    return std::make_unique<APause>(*this);
}

QStringList APause::GetAddActionByNameExtraSearchString() const
{
    return {QStringLiteral("Wait"), QStringLiteral("Delay")};
}

float APause::DoAction()
{
    double value = 0;
    if (!Calculate::CalculateValue(mTime, value))
    {
        ThisActionFailed(QVFormat("Pause failed to evaluate %@", mTime));
        value = 0;
    }
    // The executor polls for completion; nothing waits here.
    mEndTime = Platform::Clock::Get().EventTime() + UnitMultiplier(mUnit) * value;
    return 0;
}

bool APause::IsActionCompleted()
{
    return Platform::Clock::Get().EventTime() >= mEndTime;
}
