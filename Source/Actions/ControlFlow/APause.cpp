#include "Actions/ControlFlow/APause.h"

#include "Platform/Clock.h"
#include "Utility/Text/LocalizedNames.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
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

const PlistFields<APause>& APause::Fields()
{
    static const PlistFields<APause> fields{
        PlistKey<&APause::mTime>(kTimeKey, QStringLiteral("1.5"), PlistWrite::Always),
        PlistKey<&APause::mUnit>(kUnitKey, kPauseUnits),
    };
    return fields;
}

void APause::LoadOtherKeys(const QVariantMap& dictionary)
{
    if (!PlistIsString(dictionary.value(kTimeKey)))
        if (const std::optional<double> seconds = PlistReal(dictionary.value(kLegacySecondsKey)))
            mTime = Calculate::DoubleValue(*seconds);
}

QStringList APause::GetAddActionByNameExtraSearchString() const
{
    return {QStringLiteral("Wait"), QStringLiteral("Delay")};
}

QString APause::InternalGetActionDescriptionString() const
{
    // "1 Second" against "2 Seconds": the singular has keys of its own.
    const bool one = mTime == QStringLiteral("1");
    static const LocalizedNames<PauseUnitType> units("PauseUnit", kPauseUnits, "");
    static const LocalizedNames<PauseUnitType> singularUnits("PauseUnit1", kPauseUnits, "");
    const QString* unit = (one ? singularUnits : units).Find(mUnit);
    return QVFormat(qvr::localized(QStringLiteral("hkPauseTitleFormat")), mTime,
                    unit ? *unit
                         : qvr::localized(QVFormat("PauseUnit%@%@", one ? QStringLiteral("1") : QString(),
                                                   kPauseUnits.StoredName(mUnit))));
}

void APause::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    searchee.Add(mTime);
    searchee.Add(QStringLiteral("Wait"));
}

std::unique_ptr<HBaseAction> APause::Merge(const HBaseAction& next) const
{
    const auto* other = dynamic_cast<const APause*>(&next);
    if (!other || other->mUnit != mUnit)
        return nullptr;
    double mine = 0, theirs = 0;
    if (!Calculate::GetValue(mTime, mine) || !Calculate::GetValue(other->mTime, theirs))
        return nullptr;
    auto merged = std::make_unique<APause>();
    merged->mUnit = mUnit;
    merged->mTime = Calculate::DoubleValue(mine + theirs);
    return merged;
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
