// Every text filter over a 1 MB styled text (1,048,576 characters of prose in lines of about 70
// characters, with quotes, numbers, sentences, a few accented letters and every tenth line bold);
// bytes processed are characters, so the rates are MB/s of text. The filters that rewrite matches
// of a pattern run at a quarter of the size too, to show they stay linear. Also counting the
// words of a text of 102,400 words.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "Defines/QVVariables.h"
#include "Utility/Text/FilterText.h"

namespace
{

constexpr qsizetype kMegabyte = 1024 * 1024;

QVStyledText Prose(qsizetype size)
{
    const QString lines[] = {
        QStringLiteral("The \"quick\" brown fox jumps over the lazy dog, twice. Then it rests.\n"),
        QStringLiteral("A café in 1984 sold 2.5 cups of tea for $3; nobody asked why? fine!\n"),
        QStringLiteral("    indented line with trailing spaces and a tab\t  \n"),
        QStringLiteral("path/to/some/file.txt and http://example.com:8080/a/b?q=1#top here\n"),
        QStringLiteral("it's a TITLE of the book: a tale of two cities, by an author\n"),
    };
    QVTextAttributes bold;
    bold.bold = true;
    QVStyledText styled;
    for (int i = 0; styled.Length() < size; ++i)
        styled.Append(lines[i % 5], i % 10 == 9 ? bold : QVTextAttributes());
    return styled.Substring(QVRange(0, size));
}

void BM_Filter(benchmark::State& state, FilterText::Action action)
{
    const QVStyledText source = Prose(state.range(0));
    for (auto _ : state)
    {
        QVStyledText text = source;
        benchmark::DoNotOptimize(FilterText::Process(action, &text));
        benchmark::DoNotOptimize(text.Length());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * source.Length());
}

void BM_WordCount102400Words(benchmark::State& state)
{
    QString text;
    const QString words[] = {QStringLiteral("word"), QStringLiteral("it's"), QStringLiteral("e.g."),
                             QStringLiteral("café"), QStringLiteral("1984")};
    for (int i = 0; i < 102400; ++i)
        text += words[i % 5] + (i % 12 == 11 ? u'\n' : u' ');
    for (auto _ : state)
        benchmark::DoNotOptimize(FilterText::WordCount(text));
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}
BENCHMARK(BM_WordCount102400Words)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const QVBenchmarkDataFolder folder(QStringLiteral("quavrel-bench-filters"));
    Platform::RecordMainThread();
    QCoreApplication app(argc, argv);
    InstallQuavrelHooks();
    QVVariables::Start();
    for (int32_t i = 0; i < FilterText::kCount; ++i)
    {
        const auto action = FilterText::Action(i);
        auto* benchmark = benchmark::RegisterBenchmark(
            ("BM_Filter/" + FilterText::Name(action).toStdString()).c_str(), BM_Filter, action);
        benchmark->Unit(benchmark::kMillisecond)->Arg(kMegabyte);
        using A = FilterText::Action;
        for (const A scaled : {A::WindowsLineEndings, A::Wrap, A::Unwrap, A::Sentence, A::TitleCase,
                               A::FrenchQuotes, A::BulletControlCharacters, A::Sort})
            if (action == scaled)
                benchmark->Arg(kMegabyte / 4);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QVVariables::Finish();
    return 0;
}
