// Named colours as every row draw uses them: an asset colour asked for and resolved, and a tinted
// colour (three catalogue lookups and a colour-space round trip per use), resolved in the light
// and the dark appearance. The peer is a plain QColor copy, the floor of any colour lookup.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "Defines/QVAppearance.h"
#include "Utility/Colors/NamedColors.h"

namespace
{
void BM_PlainColor(benchmark::State& state)
{
    const QColor color(10, 20, 30);
    for (auto _ : state)
    {
        QColor copy = color;
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_PlainColor);

void BM_AssetColor(benchmark::State& state)
{
    QVAppearance::DesktopAppearanceChanged(state.range(0) != 0);
    for (auto _ : state)
    {
        QColor color = NamedColors::mvSelectedBackground().Resolve();
        benchmark::DoNotOptimize(color);
    }
}
BENCHMARK(BM_AssetColor)->Arg(0)->Arg(1);

void BM_TintedColor(benchmark::State& state)
{
    QVAppearance::DesktopAppearanceChanged(state.range(0) != 0);
    const QVColor tinted = NamedColors::markedStroke();
    for (auto _ : state)
    {
        QColor color = tinted.Resolve();
        benchmark::DoNotOptimize(color);
    }
}
BENCHMARK(BM_TintedColor)->Arg(0)->Arg(1);
} // namespace

int main(int argc, char** argv)
{
    return QVBenchmarkMain(argc, argv);
}
