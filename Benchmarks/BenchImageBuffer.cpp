// A five-step picture chain on a 1920 × 1080 buffer (scale to half, turn clockwise, draw an
// oval, composite a picture, rotate by 30 degrees) through the image-buffer actions on the
// (in-memory) system clipboard, against the same operations bare on one in-memory image; and,
// apart, the encoding and digest of the five results (which the clipboard makes only when
// something needs them) and the image work without them.
#include <benchmark/benchmark.h>

#include <chrono>

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <opencv2/core.hpp>

#include "Actions/Framework/HBaseAction.h"
#include "Actions/Images/ImageBuffer.h"
#include "BenchSupport.h"
#include "MFramework/CSClipboardDataSet.h"
#include "MFramework/CSClipboardDomain.h"
#include "MFramework/ClipboardTarget.h"
#include "MFramework/XClipboardDataSet.h"
#include "Platform/MemoryPasteboard.h"

namespace
{

QVImage Picture(int width, int height)
{
    cv::Mat pixels(height, width, CV_8UC4);
    cv::randu(pixels, cv::Scalar::all(0), cv::Scalar::all(256));
    pixels.col(0).setTo(cv::Scalar(0, 0, 0, 255));
    cv::Mat alpha(height, width, CV_8UC1, cv::Scalar(255));
    cv::insertChannel(alpha, pixels, 3);
    return *QVImage::FromPixels(pixels);
}

const QVImage& Full()
{
    static const QVImage image = Picture(1920, 1080);
    return image;
}

const QVImage& Stamp()
{
    static const QVImage image = Picture(200, 100);
    return image;
}

std::vector<std::unique_ptr<HBaseAction>> Chain()
{
    const QVariantMap stamp = {{"SourceUseNamedClipboard", true}, {"SourceNamedClipboardUID", "BENCH-STAMP"}};
    QVariantMap composite = {{"MacroActionType", "CompositeImage"}, {"Left", "40"}, {"Top", "60"},
                             {"Width", "0"},                        {"Height", "0"}};
    composite.insert(stamp);
    const QVariantMap steps[] = {
        {{"MacroActionType", "ResizeImage"}, {"ResizeAction", "ScaleTo"}, {"Width", "IMAGE(Width)/2"},
         {"Height", "IMAGE(Height)/2"}},
        {{"MacroActionType", "TransformImage"}, {"TransformAction", "RotateCW"}},
        {{"MacroActionType", "DrawImage"}, {"DrawAction", "Oval"}, {"Left", "270"}, {"Top", "480"},
         {"Width", "300"}, {"Height", "200"}, {"FillAlpha", 60}, {"FillBlue", 255}},
        composite,
        {{"MacroActionType", "TransformImage"}, {"TransformAction", "FreeRotate"}, {"Rotation", "30"}},
    };
    std::vector<std::unique_ptr<HBaseAction>> actions;
    for (const QVariantMap& step : steps)
        actions.push_back(HBaseAction::CreateFromPropertyList(step));
    return actions;
}

void BM_ChainThroughActions(benchmark::State& state)
{
    const std::vector<std::unique_ptr<HBaseAction>> actions = Chain();
    for (auto _ : state)
    {
        // Written as a step writes it, so that the first step finds it decoded as the later ones do.
        state.PauseTiming();
        (void)ImageBuffer::Write(ClipboardTarget(), Full());
        state.ResumeTiming();
        for (const auto& action : actions)
            action->DoAction();
    }
    const std::optional<QVImage> result = ClipboardTarget().GetClipboardDataSet()->Image();
    state.counters["width"] = result ? result->PixelSize().width() : 0;
}
BENCHMARK(BM_ChainThroughActions)->Unit(benchmark::kMillisecond);

// The chain's image work alone: each iteration times the chain through the actions and then the
// data sets of the very pictures it wrote, back to back, and counts the difference, so that both
// halves see the same load.
void BM_ChainImageWork(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const std::vector<std::unique_ptr<HBaseAction>> actions = Chain();
    std::vector<QVImage> written;
    for (auto _ : state)
    {
        (void)ImageBuffer::Write(ClipboardTarget(), Full());
        written.clear();
        Clock::duration chain{};
        for (const auto& action : actions)
        {
            const auto start = Clock::now();
            action->DoAction();
            chain += Clock::now() - start;
            written.push_back(*ClipboardTarget().GetClipboardDataSet()->Image());
        }
        const auto start = Clock::now();
        for (const QVImage& image : written)
            benchmark::DoNotOptimize(XClipboardDataSet::MakeShared(image).get());
        const auto encoding = Clock::now() - start;
        state.SetIterationTime(std::chrono::duration<double>(chain - encoding).count());
    }
}
BENCHMARK(BM_ChainImageWork)->UseManualTime()->Unit(benchmark::kMillisecond);

// The five step results of the chain, in order.
std::vector<QVImage> BareChain()
{
    std::vector<QVImage> results;
    results.push_back(*ImageBuffer::Scaled(Full(), QSize(960, 540)));
    cv::Mat turned;
    cv::rotate(results.back().Pixels(), turned, cv::ROTATE_90_CLOCKWISE);
    results.push_back(*QVImage::FromPixels(turned));
    results.push_back(*ImageBuffer::Painted(results.back(), [](QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addEllipse(QRectF(120, 380, 300, 200));
        painter.fillPath(path, QColor(0, 0, 255, 153));
        painter.strokePath(path, QPen(Qt::red, 5, Qt::SolidLine, Qt::RoundCap));
    }));
    results.push_back(*ImageBuffer::Painted(results.back(), [](QPainter& painter) {
        const cv::Mat& source = Stamp().Pixels();
        const QImage placed(source.data, source.cols, source.rows, int(source.step), QImage::Format_ARGB32);
        painter.drawImage(QRectF(40, 60, 200, 100), placed);
    }));
    results.push_back(*ImageBuffer::Rotated(results.back(), 30));
    return results;
}

void BM_ChainBare(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(BareChain());
}
BENCHMARK(BM_ChainBare)->Unit(benchmark::kMillisecond);

// What the chain's five results cost once something needs their flavours: the TIFF encoding
// and the digest of each.
void BM_ChainDataSets(benchmark::State& state)
{
    const std::vector<QVImage> results = BareChain();
    for (auto _ : state)
        for (const QVImage& image : results)
            benchmark::DoNotOptimize(XClipboardDataSet::MakeShared(image)->MD5Digest());
}
BENCHMARK(BM_ChainDataSets)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QVBenchmarkHome home;
    Platform::RecordMainThread();
    QCoreApplication app(argc, argv);
    InstallQuavrelHooks();
    Platform::XPasteboard::Install(std::make_shared<Platform::MemoryPasteboard>());
    CSClipboardDomain::Start();
    const auto stamp = CSClipboardDataSet::MakeShared(QStringLiteral("Stamp"), QStringLiteral("BENCH-STAMP"));
    stamp->SetClipboardDataSet(XClipboardDataSet::MakeShared(Stamp()));
    CSClipboardDomain::InsertClipDataSet(stamp, QString());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CSClipboardDomain::Stop();
    return 0;
}
