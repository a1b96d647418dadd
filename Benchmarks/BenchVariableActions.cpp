// The number pattern of Set Variable to Calculation, formatted by our cached formatter against
// bare ICU (a DecimalFormat built for each number, as a caller without a cache does), and the
// target of Set Variable to Text resolved for a plain and an indexed name.
#include <benchmark/benchmark.h>

#include <unicode/dcfmtsym.h>
#include <unicode/decimfmt.h>
#include <unicode/locid.h>

#include "Actions/Variables/ASetVariableToCalculation.h"
#include "Actions/Variables/ASetVariableToText.h"
#include "BenchSupport.h"

namespace
{
constexpr double kTwoThirds = 2.0 / 3.0;

void BM_OursFormatNumber(benchmark::State& state)
{
    const QString pattern = QStringLiteral("#,##0.00");
    for (auto _ : state)
        benchmark::DoNotOptimize(ASetVariableToCalculation::FormatNumber(kTwoThirds, pattern));
}
BENCHMARK(BM_OursFormatNumber);

void BM_ICUDecimalFormatEachTime(benchmark::State& state)
{
    const icu::UnicodeString pattern("#,##0.00");
    const icu::Locale locale("en_US");
    for (auto _ : state)
    {
        UErrorCode status = U_ZERO_ERROR;
        icu::DecimalFormat format(pattern, new icu::DecimalFormatSymbols(locale, status), status);
        icu::UnicodeString text;
        format.format(kTwoThirds, text);
        benchmark::DoNotOptimize(text.length());
    }
}
BENCHMARK(BM_ICUDecimalFormatEachTime);

void BM_ParseVariable(benchmark::State& state)
{
    const QString name =
        state.range(0) ? QStringLiteral("Shopping List[-2];") : QStringLiteral("Shopping List");
    for (auto _ : state)
        benchmark::DoNotOptimize(ASetVariableToText::ParseVariable(name));
}
BENCHMARK(BM_ParseVariable)->DenseRange(0, 1);
} // namespace

int main(int argc, char** argv)
{
    return QVBenchmarkMain(argc, argv);
}
