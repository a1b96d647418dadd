#include "Triggers/TCronTrigger.h"

#include "Platform/QVFormat.h"
#include "Triggers/TTriggerFactory.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{

const QString kCronKey = QStringLiteral("Cron");

int DaysInMonth(int month, int year)
{
    switch (month)
    {
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    case 2:
        return year % 4 == 0 ? 29 : 28;
    default:
        return 31;
    }
}

bool CheckMatchToday(const CronParser::Entry& entry, const DateCalculations::Components& c)
{
    if (!entry.HasMonth(c.month) || !entry.HasYear(c.year))
        return false;
    const bool weekdayMatches = entry.HasWeekday(c.weekdayFromZero);
    if (!weekdayMatches && !entry.matchEither)
        return false;
    if (weekdayMatches && entry.matchEither)
        return true;
    return entry.HasDayBit(entry.daysFromEnd ? DaysInMonth(c.month, c.year) - c.day : c.day - 1);
}

} // namespace

TCronTrigger::TCronTrigger() : TBaseTrigger(TTriggerFactory::GetTriggerFactory(kTriggerTypeCron)) {}

std::unique_ptr<TBaseTrigger> TCronTrigger::Clone() const
{
    return std::unique_ptr<TBaseTrigger>(new TCronTrigger(*this));
}

void TCronTrigger::SaveSubclassToDictionary(QVariantMap& dictionary) const
{
    dictionary.insert(kCronKey, mCronText);
}

void TCronTrigger::LoadSubclassFromDictionary(const QVariantMap& dictionary)
{
    // An empty text never parses, so a trigger without one never matches.
    SetCronText(PlistString(dictionary.value(kCronKey)).value_or(QString()));
}

long TCronTrigger::CompareWithSame(const TBaseTrigger& other) const
{
    const auto* that = dynamic_cast<const TCronTrigger*>(&other);
    if (!that)
    {
        QVAssertFailed("pTrigger");
        return 0;
    }
    return QVLocalizedStandardCompare(mCronText, that->mCronText);
}

QString TCronTrigger::GetDescription() const
{
    return QVFormat(qvr::localized(QStringLiteral("tCronTriggerFormat")), mCronText);
}

QString TCronTrigger::GetShortDescription() const
{
    return qvr::localized(QStringLiteral("tCronTriggerShortDesc"));
}

void TCronTrigger::UpdateCronEntry() const
{
    if (!mEntryStale)
        return;
    mBroken = CronParser::ParseString(mCronText, mEntry).has_value();
    mEntryStale = false;
}

bool TCronTrigger::CheckFire(const DateCalculations::Components& minute) const
{
    UpdateCronEntry();
    if (mBroken)
    {
        QVLog("Cron", "Cron trigger never matches broken Cron entry %@", mCronText);
        return false;
    }
    const bool match =
        mEntry.HasMinute(minute.minute) && mEntry.HasHour(minute.hour) && CheckMatchToday(mEntry, minute);
    QVLog("Cron", "Cron trigger match is %d testing now %@ against entry %@", int(match),
          DateCalculations::DebugDisplayDate(minute), CronParser::CanonicalEntryValue(mEntry));
    return match;
}

double TCronTrigger::TimeTilNextFireAtOrAfter(const DateCalculations::Components& minute) const
{
    UpdateCronEntry();
    if (mBroken)
        return 999999999.0;
    if (!CheckMatchToday(mEntry, minute))
        return 86400.0 - minute.minute * 60.0 - minute.hour * 3600.0;
    if (mEntry.HasHour(minute.hour))
        return 60.0;
    return 3600.0 - minute.minute * 60.0;
}
