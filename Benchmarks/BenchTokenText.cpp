// Token expansion: a 4 KB text holding 50 tokens of mixed kinds (catalogue values, capture
// references, case conversion, variables), a 1 MB text with nothing to expand, and texts of ten
// thousand and a hundred thousand tokens of one kind, whose rate (tokens/s) stays the same when
// the expansion takes linear time. The mixed text's variables are Local ones of a fake instance,
// so they are read from memory, not from the database.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "Defines/QVVariables.h"
#include "Utility/Tokens/TokenText.h"

namespace
{

const VariableInstanceInformation kScope(QUuid::createUuid(), QUuid::createUuid());

// Ten kinds, five times each, padded with prose to 4 KB.
QString MixedText()
{
    const char* const kinds[] = {"%LocalName%", "%Tab%",  "$1",         "\\U%LocalCity%\\E", "%%",
                                 "%CurrentMouse[1]%", "${2}", "%0D%", "\\n", "%LocalMissing%"};
    QString text;
    const QString filler = QStringLiteral("Some words of an ordinary text field, ");
    for (int round = 0; round < 5; ++round)
        for (const char* kind : kinds)
        {
            text += filler + QString::fromLatin1(kind) + u' ';
            while (text.size() % 80 != 0)
                text += u'.';
        }
    while (text.size() < 4096)
        text += u'x';
    return text;
}

void BM_MixedTokens(benchmark::State& state)
{
    VariableInstanceInformation::StartFakeInstance(kScope);
    QVVariables::Set(kScope, QStringLiteral("LocalName"), QStringLiteral("Ada Lovelace"), QVVariables::kFromEngineUnitTest);
    QVVariables::Set(kScope, QStringLiteral("LocalCity"), QStringLiteral("london"), QVVariables::kFromEngineUnitTest);
    const QString text = MixedText();
    const QVariantMap context = TokenText::ContextForRegexResult(
        QStringLiteral("abc-def"), QVRegexMatch({QVRange{0, 7}, QVRange{0, 3}, QVRange{4, 3}}, false));
    for (auto _ : state)
        benchmark::DoNotOptimize(TokenText::GetResult(text, {.context = &context}));
    VariableInstanceInformation::FinishFakeInstance();
    state.counters["per token"] =
        benchmark::Counter(double(state.iterations()) * 50, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size() * 2);
}
BENCHMARK(BM_MixedTokens);

void BM_NoTokens(benchmark::State& state)
{
    QString text;
    const QString line = QStringLiteral("A long plain text without anything to expand, line after line.\n");
    while (text.size() < 1024 * 1024 / 2)
        text += line;
    for (auto _ : state)
        benchmark::DoNotOptimize(TokenText::GetResult(text));
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size() * 2);
}
BENCHMARK(BM_NoTokens);

void BM_ManyTokens(benchmark::State& state, const char* token)
{
    static const bool set = QVVariables::Set(QVVariables::kNullInstance, QStringLiteral("A"), QStringLiteral("value"),
                                             QVVariables::kFromEngineUnitTest);
    benchmark::DoNotOptimize(set);
    const QString text = QString::fromLatin1(token).repeated(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(TokenText::GetResult(text));
    state.counters["tokens/s"] =
        benchmark::Counter(double(state.iterations()) * double(state.range(0)), benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(BM_ManyTokens, Calculate, "%Calculate%1%")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ManyTokens, Variable, "%Variable%A%")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const QVBenchmarkDataFolder folder(QStringLiteral("quavrel-bench-tokens"));
    Platform::RecordMainThread();
    QCoreApplication app(argc, argv);
    InstallQuavrelHooks();
    QVVariables::Start();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QVVariables::Finish();
    return 0;
}
