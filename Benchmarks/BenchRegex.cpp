// A match through the pattern cache against a bare ICU RegexMatcher on the same text. The bare
// matcher is compiled and created once, outside the loop, so the difference is what the
// wrapper adds per call: the cache lookup, borrowing a matcher, the time limit and the trace
// check. Arguments: 0 a short text (a menu title), 1 a line of about 300 characters.
#include <benchmark/benchmark.h>

#include <unicode/regex.h>

#include <QCoreApplication>

#include "Engine/QVInstallHooks.h"
#include "Platform/Platform.h"
#include "Utility/QVRegexExtension.h"

namespace
{

const QString kPattern = QStringLiteral("(\\w+)@(\\w+)\\.example\\.com");

QString Text(int64_t kind)
{
    if (kind == 0)
        return QStringLiteral("Send to ann@mail.example.com");
    QString line;
    for (int i = 0; i < 6; ++i)
        line += QStringLiteral("word%1 another-word, more text here; ").arg(i);
    return line + QStringLiteral("contact: ann@mail.example.com");
}

void BM_BareICUMatcher(benchmark::State& state)
{
    const QString text = Text(state.range(0));
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString pattern(reinterpret_cast<const UChar*>(kPattern.utf16()), int32_t(kPattern.size()));
    std::unique_ptr<icu::RegexMatcher> matcher(new icu::RegexMatcher(pattern, 0, status));
    for (auto _ : state)
    {
        const icu::UnicodeString input(false, reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
        matcher->reset(input);
        UErrorCode findStatus = U_ZERO_ERROR;
        const bool found = matcher->find(findStatus);
        benchmark::DoNotOptimize(found ? matcher->start(findStatus) : -1);
    }
}
BENCHMARK(BM_BareICUMatcher)->Arg(0)->Arg(1);

void BM_CachedRegexMatch(benchmark::State& state)
{
    const QString text = Text(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(qvr::rangeOfRegex(text, kPattern).location);
}
BENCHMARK(BM_CachedRegexMatch)->Arg(0)->Arg(1);

} // namespace

int main(int argc, char** argv)
{
    Platform::RecordMainThread();
    QCoreApplication app(argc, argv);
    InstallQuavrelHooks();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
