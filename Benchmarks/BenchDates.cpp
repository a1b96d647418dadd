// Dates: parsing a cron text and stepping through its next 1,000 fire times the way the cron
// trigger schedules itself (local components of each candidate minute, then the next possible
// match); the five date styles and an ICU pattern token; ten calendar functions in one
// calculation.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "Utility/Tokens/Calculate.h"
#include "Utility/Tokens/CronParser.h"
#include "Utility/Tokens/DateCalculations.h"
#include "Utility/Tokens/TokenText.h"

namespace
{

const QString kCron = QStringLiteral("*/5 9-17 * * Mon-Fri");
// Monday 2 March 2026, 08:00 UTC.
constexpr double kStart = 794131200;

void BM_CronParse(benchmark::State& state)
{
    for (auto _ : state)
    {
        CronParser::Entry entry;
        benchmark::DoNotOptimize(CronParser::ParseString(kCron, entry));
    }
}
BENCHMARK(BM_CronParse);

bool DayMatches(const CronParser::Entry& entry, const DateCalculations::Components& c)
{
    if (!entry.HasMonth(c.month) || !entry.HasYear(c.year))
        return false;
    const bool weekday = entry.HasWeekday(c.weekdayFromZero);
    if (!weekday && !entry.matchEither)
        return false;
    if (weekday && entry.matchEither)
        return true;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int length = c.month == 2 && c.year % 4 == 0 ? 29 : kDays[c.month - 1];
    return entry.HasDayBit(entry.daysFromEnd ? length - c.day : c.day - 1);
}

void BM_CronNextThousandFires(benchmark::State& state)
{
    int64_t steps = 0;
    for (auto _ : state)
    {
        CronParser::Entry entry;
        CronParser::ParseString(kCron, entry);
        double moment = kStart;
        for (int fires = 0; fires < 1000;)
        {
            const DateCalculations::Components c = DateCalculations::GetComponents(moment);
            ++steps;
            double next = 60;
            if (!DayMatches(entry, c))
                next = 86400 - c.minute * 60 - c.hour * 3600;
            else if (!entry.HasHour(c.hour))
                next = 3600 - c.minute * 60;
            else if (entry.HasMinute(c.minute))
                ++fires;
            moment += next;
        }
        benchmark::DoNotOptimize(moment);
    }
    state.counters["per fire"] = benchmark::Counter(
        double(state.iterations()) * 1000, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["per step"] =
        benchmark::Counter(double(steps), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CronNextThousandFires);

void Tokens(benchmark::State& state, const QString& text, int count)
{
    TokenText::gMockNow = kStart;
    for (auto _ : state)
        benchmark::DoNotOptimize(TokenText::GetResult(text));
    TokenText::gMockNow.reset();
    state.counters["per token"] = benchmark::Counter(
        double(state.iterations()) * count, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_FiveDateStyles(benchmark::State& state)
{
    Tokens(state, QStringLiteral("%LongDate% %ShortDate% %NumberDate% %LongTime% %ShortTime%"), 5);
}
BENCHMARK(BM_FiveDateStyles);

void BM_ICUDateTimePlus(benchmark::State& state)
{
    Tokens(state, QStringLiteral("%ICUDateTimePlus%1%Days%yyyy-MM-dd HH:mm%"), 1);
}
BENCHMARK(BM_ICUDateTimePlus);

void BM_TenCalendarFunctions(benchmark::State& state)
{
    const QString text =
        QStringLiteral("YEAR(1415791370) + MONTH(1415791370) + DAY(1415791370) + DOW(1415791370) + "
                       "HOUR(1415791370) + MINUTE(1415791370) + SECOND(1415791370) + "
                       "TIME(2014,11,12) + JD(2014,11,12,11,22,50) + MJD(2014,11,12)");
    for (auto _ : state)
        benchmark::DoNotOptimize(Calculate::Calculate(text));
    state.counters["per function"] = benchmark::Counter(
        double(state.iterations()) * 10, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TenCalendarFunctions);

} // namespace

int main(int argc, char** argv)
{
    return QVBenchmarkMain(argc, argv);
}
