// Search and Replace's replace-all routines on the plain text of a 10 MB variable, against the
// bare peers on the same text: QString::replace for a literal, ICU's RegexMatcher::replaceAll for
// a pattern (compiled once, outside the loop). Patterns are run with a plain replacement and with
// a capture reference, which the routine expands through the token scanner as the action does.
// Then a 1 MB styled clipboard text with 10,000 matches, replaced keeping its styles (no peer:
// reported).
#include "BenchSupport.h"
#include <benchmark/benchmark.h>

#include <unicode/regex.h>

#include "Actions/Text/ASearchReplace.h"
#include "Utility/Text/QVStyledText.h"

namespace
{

// About 10 MB: lines of 50 characters, each with one "fox" and one number.
const QString& BigText()
{
    static const QString text = []
    {
        QString t;
        const qsizetype size = 10 * 1000 * 1000;
        t.reserve(size + 64);
        for (int i = 0; t.size() < size; ++i)
            t += QStringLiteral("The quick brown fox jumps over a lazy dog %1.\n").arg(i % 100000, 5, 10, QLatin1Char('0'));
        return t;
    }();
    return text;
}

const QString kPlainPattern = QStringLiteral("f\\w+");
const QString kCapturePattern = QStringLiteral("(\\d+)\\.");

void BM_BareQStringReplace(benchmark::State& state)
{
    for (auto _ : state)
    {
        QString copy = BigText();
        copy.replace(QStringLiteral("fox"), QStringLiteral("wolf"), Qt::CaseSensitive);
        benchmark::DoNotOptimize(copy.size());
    }
}
BENCHMARK(BM_BareQStringReplace)->Unit(benchmark::kMillisecond);

void BM_LiteralReplaceAll(benchmark::State& state)
{
    for (auto _ : state)
    {
        const QVResult<QString> result = ASearchReplace::SearchAndReplaceStringProcessed(
            BigText(), QStringLiteral("fox"), QStringLiteral("wolf"), kSearchReplaceAll, kQVRegexNoOptions);
        benchmark::DoNotOptimize(result->size());
    }
}
BENCHMARK(BM_LiteralReplaceAll)->Unit(benchmark::kMillisecond);

// Argument: 0 a plain replacement, 1 one with a capture reference.
void BM_BareICUReplaceAll(benchmark::State& state)
{
    const QString& patternText = state.range(0) == 0 ? kPlainPattern : kCapturePattern;
    const QString replacementText = state.range(0) == 0 ? QStringLiteral("cat") : QStringLiteral("[$1]");
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString pattern(reinterpret_cast<const UChar*>(patternText.utf16()), int32_t(patternText.size()));
    const icu::UnicodeString replacement(reinterpret_cast<const UChar*>(replacementText.utf16()),
                                         int32_t(replacementText.size()));
    std::unique_ptr<icu::RegexMatcher> matcher(new icu::RegexMatcher(pattern, 0, status));
    for (auto _ : state)
    {
        const icu::UnicodeString input(false, reinterpret_cast<const UChar*>(BigText().utf16()),
                                       int32_t(BigText().size()));
        matcher->reset(input);
        UErrorCode replaceStatus = U_ZERO_ERROR;
        const icu::UnicodeString result = matcher->replaceAll(replacement, replaceStatus);
        benchmark::DoNotOptimize(result.length());
    }
}
BENCHMARK(BM_BareICUReplaceAll)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PatternReplaceAll(benchmark::State& state)
{
    const QString& pattern = state.range(0) == 0 ? kPlainPattern : kCapturePattern;
    const QString replacement = state.range(0) == 0 ? QStringLiteral("cat") : QStringLiteral("[$1]");
    for (auto _ : state)
    {
        float credit = 0;
        const QVResult<QString> result = ASearchReplace::SearchAndReplaceProcessed(
            BigText(), pattern, replacement, kSearchReplaceAll, kQVRegexNoOptions, &credit);
        benchmark::DoNotOptimize(result->size());
    }
}
BENCHMARK(BM_PatternReplaceAll)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// About 1 MB of styled text, a bold word every line, with 10,000 "fox" to replace.
QVStyledText StyledText()
{
    QString text;
    std::vector<QVTextRun> runs;
    QVTextAttributes bold;
    bold.bold = true;
    for (int i = 0; i < 10000; ++i)
    {
        const qsizetype line = text.size();
        text += QStringLiteral("The quick brown fox jumps over a lazy dog, line %1 of many more words here to pad it out to a hundred.\n")
                    .arg(i, 5, 10, QLatin1Char('0'));
        runs.push_back(QVTextRun{line + 10, 5, bold});
    }
    return QVStyledText::FromRuns(text, std::move(runs));
}

// Argument: 0 a literal, 1 a pattern with a capture reference.
void BM_StyledReplaceAll(benchmark::State& state)
{
    const QVStyledText original = StyledText();
    for (auto _ : state)
    {
        QVStyledText text = original;
        float credit = 0;
        const QVResult<void> done =
            state.range(0) == 0
                ? ASearchReplace::SearchAndReplaceProcessedString(text, QStringLiteral("fox"), QStringLiteral("wolf"),
                                                                  kSearchReplaceAll, kQVRegexNoOptions)
                : ASearchReplace::SearchAndReplaceProcessedSlow(text, QStringLiteral("(f)ox"), QStringLiteral("w$1x"),
                                                                kSearchReplaceAll, kQVRegexNoOptions, &credit);
        benchmark::DoNotOptimize(done.ok());
        benchmark::DoNotOptimize(text.Length());
    }
}
BENCHMARK(BM_StyledReplaceAll)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return QVBenchmarkMain(argc, argv);
}
