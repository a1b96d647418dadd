// Icons as models and rows ask for them: the icon of a cached built-in entry (one locked lookup
// and a copy) and the saved form of a built-in icon, which saving 10,000 macros asks 10,000
// times. The peer is the bare floor of both: a locked hash lookup and a copy of a shared image.
#include <benchmark/benchmark.h>

#include <mutex>

#include <QHash>

#include "BenchSupport.h"
#include "MFramework/XIcon.h"

namespace
{
void BM_LockedLookupPeer(benchmark::State& state)
{
    std::mutex mutex;
    QHash<int32_t, QVImage> images;
    images.insert(128, *QVIconRegistryImageWithName(QVIconRegistry::kGear));
    for (auto _ : state)
    {
        std::lock_guard lock(mutex);
        QVImage copy = *images.constFind(128);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_LockedLookupPeer);

void BM_RegistryIcon(benchmark::State& state)
{
    const auto entry = QVIconRegistry(state.range(0));
    benchmark::DoNotOptimize(XIcon(entry)); // produced once, then cached
    for (auto _ : state)
    {
        XIcon icon(entry);
        benchmark::DoNotOptimize(icon);
    }
}
// The gear is drawn, the folder a themed picture, the history clock a template (tinted at use).
BENCHMARK(BM_RegistryIcon)->Arg(int(QVIconRegistry::kGear))->Arg(int(QVIconRegistry::kGenericFolder))->Arg(int(QVIconRegistry::kHistoryTemplate));

void BM_SavedDataOfRegistryIcon(benchmark::State& state)
{
    const XIcon icon(QVIconRegistry::kGenericFolder);
    for (auto _ : state)
    {
        QVariant saved = icon.GetSavedData();
        benchmark::DoNotOptimize(saved);
    }
}
BENCHMARK(BM_SavedDataOfRegistryIcon);
} // namespace

int main(int argc, char** argv)
{
    QVBenchmarkHome home;
    return QVBenchmarkMain(argc, argv);
}
