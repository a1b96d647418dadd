// Writing and reading RTF of about 1 MB of styled text: mostly ASCII prose with a change of
// run every few words (fonts, sizes, traits, colours) and some accented and other non-ASCII
// characters. Throughput is reported as bytes of text characters (UTF-16 code units) per second.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "Utility/Text/QVRTFReader.h"
#include "Utility/Text/QVRTFWriter.h"
#include "Utility/Text/QVStyledText.h"

namespace
{

const QVStyledText& Sample()
{
    static const QVStyledText text = [] {
        const QString words[] = {QStringLiteral("The quick brown fox "), QStringLiteral("jumps over "),
                                 QStringLiteral(u"the lazy dog, café "), QStringLiteral("and then\n"),
                                 QStringLiteral(u"naïve €5 "), QStringLiteral("Lorem ipsum dolor sit amet, ")};
        const QString families[] = {QStringLiteral("Helvetica"), QStringLiteral("Times New Roman"),
                                    QStringLiteral("Menlo")};
        QVStyledText sample;
        for (int i = 0; sample.Length() < 1000000; ++i)
        {
            QVTextAttributes a;
            a.fontFamily = families[i % 3];
            a.fontSize = 10 + i % 5;
            a.bold = i % 4 == 1;
            a.italic = i % 7 == 2;
            if (i % 5 == 3)
                a.foreground = QVTextColor::RGB(uint8_t(i % 3 * 100), 20, 200);
            QString run;
            for (int w = 0; w < 6; ++w)
                run += words[(i + w) % 6];
            sample.Append(run, a);
        }
        return sample;
    }();
    return text;
}

void BM_RTFWrite(benchmark::State& state)
{
    const QVStyledText& text = Sample();
    for (auto _ : state)
        benchmark::DoNotOptimize(QVRTFWriter::Write(text));
    state.SetBytesProcessed(int64_t(state.iterations()) * text.Length());
    state.counters["runs"] = double(text.Runs().size());
}
BENCHMARK(BM_RTFWrite)->Unit(benchmark::kMillisecond);

void BM_RTFRead(benchmark::State& state)
{
    const QVStyledText& text = Sample();
    const QByteArray rtf = QVRTFWriter::Write(text);
    for (auto _ : state)
    {
        QVResult<QVStyledText> read = QVRTFReader::Read(rtf);
        if (!read || read->Length() != text.Length())
            state.SkipWithError("the RTF did not read back");
        benchmark::DoNotOptimize(read);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.Length());
    state.counters["rtf_bytes"] = double(rtf.size());
}
BENCHMARK(BM_RTFRead)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return QVBenchmarkMain(argc, argv);
}
