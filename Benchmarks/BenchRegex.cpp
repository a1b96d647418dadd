// A match through the pattern cache against a bare ICU RegexMatcher on the same text. The bare
// matcher is compiled and created once, outside the loop, so the difference is what the
// wrapper adds per call: the cache lookup, borrowing a matcher, the time limit and the trace
// check. First argument: 0 a short text (a menu title), 1 a line of about 300 characters;
// second: 0 a pattern that backtracks at every position, 1 a cheap one (the wrapper's fixed
// cost shows most there).
#include "BenchSupport.h"
#include <benchmark/benchmark.h>

#include <unicode/regex.h>

#include <QCoreApplication>

#include "Engine/QVInstallHooks.h"
#include "Platform/Platform.h"
#include "Utility/Text/QVRegexExtension.h"

namespace
{

QString Pattern(int64_t kind)
{
    return kind == 0 ? QStringLiteral("(\\w+)@(\\w+)\\.example\\.com") : QStringLiteral("^Send to");
}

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
    const QString patternText = Pattern(state.range(1));
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString pattern(reinterpret_cast<const UChar*>(patternText.utf16()),
                                     int32_t(patternText.size()));
    std::unique_ptr<icu::RegexMatcher> matcher(new icu::RegexMatcher(pattern, 0, status));
    for (auto _ : state)
    {
        const icu::UnicodeString input(false, reinterpret_cast<const UChar*>(text.utf16()),
                                       int32_t(text.size()));
        matcher->reset(input);
        UErrorCode findStatus = U_ZERO_ERROR;
        const bool found = matcher->find(findStatus);
        benchmark::DoNotOptimize(found ? matcher->start(findStatus) : -1);
    }
}
BENCHMARK(BM_BareICUMatcher)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1});

void BM_CachedRegexMatch(benchmark::State& state)
{
    const QString text = Text(state.range(0));
    const QString pattern = Pattern(state.range(1));
    for (auto _ : state)
        benchmark::DoNotOptimize(qvr::rangeOfRegex(text, pattern).location);
}
BENCHMARK(BM_CachedRegexMatch)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1});

} // namespace

int main(int argc, char** argv)
{
    return QVBenchmarkMain(argc, argv);
}
