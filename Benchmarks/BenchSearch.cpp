// Searching the 10,000 macros (10 actions each) of a generated macro file with a three-term
// query: a phrase, a field and an exclusion. Goal: a whole search under 10 ms, so that the
// editor can search as the user types. "Search/AsYouType" is a search as the user types (every
// macro keeps its record); "Search/FirstSearch" is one after a change that other macros may show
// (a macro renamed: the macros whose actions show other objects describe themselves afresh);
// "Search/FirstSearchOneInTenCalls" is the same with one macro in ten calling another (an
// Execute Macro action, which shows the other macro's name); "Search/AllRefilled" is one after a
// change that every record may show (every macro describes itself afresh, as on the first search
// after loading, which also finds every text new: the process's first search, timed by the
// benchmark that runs first, is the "first_ms" counter of them all, wall and CPU time, taken as
// in the programs once the records were made in idle slices after the load, whose count, longest
// slice (wall and processor time) and whole time are the "idle_*" counters; with --first-search-cold the first search
// makes them itself, as before there were idle slices);
// "OneMacroEdited" is one after a single macro changed; "NewTerm" is
// as the user types, with one term new each time; "MatchOnly" and "FillOnly" are the two parts
// of a search without kept records. The file is written into a temporary folder when the
// program starts (QV_MAKE_MACRO_FILE names the generator when it is not in the shared tools
// folder).
#include <chrono>
#include <ctime>
#include <optional>
#include <cstdlib>
#include <cstring>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "BenchGeneratedHome.h"
#include "Actions/Framework/HActionList.h"
#include "Actions/Framework/HBaseAction.h"
#include "BenchSupport.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroSearchRecords.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Text/StringSearcher.h"
#include "XCAF/XPropertyList.h"

namespace
{

const QString kQuery = QStringLiteral("\"alpha bravo\" g:4 -kilo");

bool gFirstSearchCold = false;

// Runs the loop until the records made after a load are all made, as the programs' loop does
// while idle.
MMacroSearchRecords::Figures BuildRecordsWhileIdle()
{
    MMacroSearchRecords::BuildWhenIdle();
    while (MMacroSearchRecords::IsBuilding())
        QCoreApplication::sendPostedEvents();
    return MMacroSearchRecords::LastBuild();
}


const QVariant& MacroFileRoot()
{
    static const QVariant root = []
    {
        QTemporaryDir folder;
        const QString out = folder.filePath(QStringLiteral("Quavrel Macros.plist"));
        QProcess generator;
        generator.start(QStringLiteral("python3"),
                        {QVMacroFileGeneratorPath(), out, QStringLiteral("--macros"), QStringLiteral("10000"),
                         QStringLiteral("--actions"), QStringLiteral("10")});
        if (!generator.waitForFinished(120000) || generator.exitCode() != 0)
            qFatal("The macro file generator failed: %s", generator.readAllStandardError().constData());
        QFile file(out);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("The generated macro file cannot be read");
        return *PlistFromData(file.readAll());
    }();
    return root;
}

// Runs `body` with the generated file loaded into the one macro domain.
template <typename Body> void WithLoadedDomain(Body body)
{
    const QVariant& root = MacroFileRoot();
    TTriggerManagerDomain::CreateTriggerManagers();
    {
        MMacroDomain domain;
        domain.LoadFromPropertyList(root, std::nullopt);
        std::vector<MMacro*> macros;
        MMacroDomain::DoForEveryMacro([&](MMacroGroup*, MMacro* macro) { macros.push_back(macro); });
        body(macros);
    }
    TTriggerManagerDomain::Terminate();
}

void Report(benchmark::State& state, size_t macros, size_t found)
{
    state.counters["macros"] = double(macros);
    state.counters["found"] = double(found);
    state.counters["per_macro"] = benchmark::Counter(
        double(macros), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

enum class Before
{
    Nothing,
    ModelChange,
    EveryRecordStale,
};

void Search(benchmark::State& state, Before before, size_t callingOneIn = 0)
{
    WithLoadedDomain(
        [&](const std::vector<MMacro*>& macros)
        {
            if (callingOneIn > 0)
                for (size_t i = 0; i < macros.size(); i += callingOneIn)
                    macros[i]->GetActionList()->AppendAction(HBaseAction::CreateFromPropertyList(QVariantMap{
                        {QStringLiteral("MacroActionType"), QStringLiteral("ExecuteMacro")},
                        {QStringLiteral("MacroUID"), macros[(i * 7919 + 1) % macros.size()]->GetUID()}}));
            size_t found = 0;
            // Searching as the user types: the records were filled by an earlier keystroke, the
            // first search after loading. The library runs a benchmark more than once, and the
            // texts that records share outlive a load, so only the process's first run times a
            // first search: later runs report its figures.
            static std::optional<std::pair<double, double>> firstSearch;
            static MMacroSearchRecords::Figures idle;
            if (!firstSearch && !gFirstSearchCold)
                idle = BuildRecordsWhileIdle();
            const auto start = std::chrono::steady_clock::now();
            const std::clock_t startCPU = std::clock();
            StringSearcher first(kQuery);
            for (MMacro* macro : macros)
                found += macro->MatchesTextSearch(first);
            if (!firstSearch)
                firstSearch.emplace(
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(),
                    1000.0 * double(std::clock() - startCPU) / CLOCKS_PER_SEC);
            state.counters["first_ms"] = firstSearch->first;
            state.counters["first_cpu_ms"] = firstSearch->second;
            state.counters["idle_slices"] = double(idle.slices);
            state.counters["idle_slice_max_ms"] = idle.longestSliceSeconds * 1e3;
            state.counters["idle_slice_max_cpu_ms"] = idle.longestSliceCPUSeconds * 1e3;
            state.counters["idle_total_ms"] = idle.totalSeconds * 1e3;
            for (auto _ : state)
            {
                if (before == Before::ModelChange)
                    MMacroSerializedObject::SearchRecordsChanged();
                else if (before == Before::EveryRecordStale)
                    StringSearchee::SharedInputsChanged();
                StringSearcher searcher(kQuery);
                found = 0;
                for (MMacro* macro : macros)
                    found += macro->MatchesTextSearch(searcher);
            }
            Report(state, macros.size(), found);
        });
}

// The user edits one macro (an action of it), then searches: only that macro describes itself
// afresh.
void OneMacroEdited(benchmark::State& state)
{
    WithLoadedDomain(
        [&](const std::vector<MMacro*>& macros)
        {
            size_t found = 0;
            StringSearcher first(kQuery);
            for (MMacro* macro : macros)
                found += macro->MatchesTextSearch(first);
            size_t edited = 0;
            for (auto _ : state)
            {
                macros[edited++ % macros.size()]->GetActionList();
                StringSearcher searcher(kQuery);
                found = 0;
                for (MMacro* macro : macros)
                    found += macro->MatchesTextSearch(searcher);
            }
            Report(state, macros.size(), found);
        });
}

// As the user types, the term being typed is new on every keystroke while the others are not:
// the phrase here is written in a different mix of cases each time (the same results).
void NewTerm(benchmark::State& state)
{
    WithLoadedDomain(
        [&](const std::vector<MMacro*>& macros)
        {
            size_t found = 0;
            StringSearcher first(kQuery);
            for (MMacro* macro : macros)
                found += macro->MatchesTextSearch(first);
            int keystroke = 0;
            for (auto _ : state)
            {
                QString phrase = QStringLiteral("alpha bravo");
                for (qsizetype i = 0, bit = 0; i < phrase.size(); ++i)
                    if (phrase[i] != u' ' && ((keystroke >> bit++) & 1))
                        phrase[i] = phrase[i].toUpper();
                keystroke = (keystroke + 1) % 1024;
                StringSearcher searcher(QStringLiteral("\"%1\" g:4 -kilo").arg(phrase));
                found = 0;
                for (MMacro* macro : macros)
                    found += macro->MatchesTextSearch(searcher);
            }
            Report(state, macros.size(), found);
        });
}

void MatchOnly(benchmark::State& state)
{
    WithLoadedDomain(
        [&](const std::vector<MMacro*>& macros)
        {
            std::vector<StringSearchee> records(macros.size());
            for (size_t i = 0; i < macros.size(); ++i)
                macros[i]->AddMatchStrings(records[i]);
            size_t found = 0;
            size_t elements = 0, chars = 0, nonASCII = 0;
            for (const StringSearchee& record : records)
                for (const auto& element : record.Elements())
                {
                    ++elements;
                    chars += size_t(element.text.size());
                    nonASCII += std::any_of(element.text.begin(), element.text.end(),
                                            [](QChar c) { return c.unicode() >= 0x80; });
                }
            state.counters["elements"] = double(elements);
            state.counters["chars"] = double(chars);
            state.counters["nonascii"] = double(nonASCII);
            size_t bytes = 0;
            for (const StringSearchee& record : records)
                bytes += record.MemoryUsed() + sizeof record;
            state.counters["records_MB"] = double(bytes) / (1024.0 * 1024.0);
            for (auto _ : state)
            {
                const StringSearcher searcher(kQuery);
                found = 0;
                for (const StringSearchee& record : records)
                    found += searcher.Matches(record);
            }
            Report(state, macros.size(), found);
        });
}

void FillOnly(benchmark::State& state)
{
    WithLoadedDomain(
        [&](const std::vector<MMacro*>& macros)
        {
            for (auto _ : state)
                for (MMacro* macro : macros)
                {
                    StringSearchee record;
                    macro->AddMatchStrings(record);
                    benchmark::DoNotOptimize(record);
                }
            Report(state, macros.size(), 0);
        });
}

// The sizes that a "size:" term compares, after every macro changed: worked out from each
// macro's property list ("Sizes"), against writing its XML text to measure it ("SizesByWriting",
// how they were made before).
void Sizes(benchmark::State& state, bool byWriting)
{
    WithLoadedDomain(
        [&](const std::vector<MMacro*>& macros)
        {
            int64_t total = 0;
            for (auto _ : state)
            {
                state.PauseTiming();
                for (MMacro* macro : macros)
                    macro->ForgetSearchRecords();
                state.ResumeTiming();
                total = 0;
                for (MMacro* macro : macros)
                    total += byWriting ? macro->GetXML().size() : macro->GetSize();
            }
            state.counters["total_MB"] = double(total) / (1024.0 * 1024.0);
            Report(state, macros.size(), 0);
        });
}

} // namespace

BENCHMARK_CAPTURE(Search, AsYouType, Before::Nothing)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Search, FirstSearch, Before::ModelChange)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Search, FirstSearchOneInTenCalls, Before::ModelChange, 10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Search, AllRefilled, Before::EveryRecordStale)->Unit(benchmark::kMillisecond);
BENCHMARK(OneMacroEdited)->Unit(benchmark::kMillisecond);
BENCHMARK(NewTerm)->Unit(benchmark::kMillisecond);
BENCHMARK(MatchOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(FillOnly)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Sizes, Sizes, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Sizes, SizesByWriting, true)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--first-search-cold") == 0)
        {
            gFirstSearchCold = true;
            for (int j = i; j + 1 < argc; ++j)
                argv[j] = argv[j + 1];
            --argc;
            break;
        }
    return QVBenchmarkMain(argc, argv);
}
