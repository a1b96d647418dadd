#include "Utility/Tokens/QVTimeDayOfWeek.h"

#include <array>

#include "Platform/QVFormat.h"
#include "Utility/Text/QVBasicStringExtension.h"

namespace
{

constexpr uint16_t kWorkingDays = 31;
constexpr uint16_t kSaturday = 32;
constexpr uint16_t kSunday = 64;

QString L(const char* key)
{
    return qvr::localized(QString::fromLatin1(key));
}

const std::array<const char*, 7> kDayKeys = {
    "tTimeTrigger_Monday", "tTimeTrigger_Tuesday",  "tTimeTrigger_Wednesday", "tTimeTrigger_Thursday",
    "tTimeTrigger_Friday", "tTimeTrigger_Saturday", "tTimeTrigger_Sunday",
};

} // namespace

QString QVTimeDayOfWeek::GetDescription(uint16_t mask)
{
    if (mask == 0)
        return L("tTimeTrigger_NoDays");
    if (mask == kSaturday + kSunday)
        return L("tTimeTrigger_Weekends");
    if (mask == 127)
        return L("tTimeTrigger_EveryDay");
    // First and last day of each range, in the order they are tried.
    constexpr std::array<std::pair<int, int>, 6> kRanges = {{{0, 2}, {0, 3}, {0, 4}, {1, 3}, {1, 4}, {2, 4}}};
    const uint16_t working = mask & kWorkingDays;
    for (const auto& [first, last] : kRanges)
    {
        const uint16_t bits = uint16_t(((1u << (last + 1)) - 1) & ~((1u << first) - 1));
        if (working != bits)
            continue;
        const QString range =
            QVFormat(L("tTimeTrigger_WeekdayRange"), L(kDayKeys[size_t(first)]), L(kDayKeys[size_t(last)]));
        const uint16_t weekend = mask & (kSaturday | kSunday);
        if (weekend == 0)
            return range;
        const QString extra = weekend == kSaturday ? L("tTimeTrigger_Saturday")
                              : weekend == kSunday ? L("tTimeTrigger_Sunday")
                                                   : L("tTimeTrigger_Weekends");
        return QVFormat(L("tTimeTrigger_WorkdaysAndWekendDays"), range, extra);
    }
    QStringList days;
    for (size_t day = 0; day < kDayKeys.size(); ++day)
        if (mask & (1u << day))
            days.append(L(kDayKeys[day]));
    return QVFormat(L("tTimeTrigger_CertainDaysFormat"), days.join(L("tTimeTrigger_DaySep")));
}
