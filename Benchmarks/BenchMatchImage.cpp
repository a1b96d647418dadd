// Finding a 64 by 64 pattern in a 1920 by 1080 capture: the two-pass search beside a bare
// colour template match of the same images, and the rough pass at other reduction factors.
#include <random>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "Actions/Sources/MatchImage.h"
#include "BenchSupport.h"

namespace
{

struct Images
{
    cv::Mat source;
    cv::Mat target;
};

// A screen-like picture: flat panels with noisy text-like rows, and the pattern once.
const Images& TestImages()
{
    static const Images images = [] {
        Images result;
        result.source = cv::Mat(1080, 1920, CV_8UC3, cv::Scalar(235, 235, 235));
        std::mt19937 random(11);
        std::uniform_int_distribution<int> value(0, 255);
        for (int y = 0; y < 1080; y += 24)
            for (int x = 0; x < 1920; x += 8)
                if (value(random) < 160)
                    cv::rectangle(result.source, cv::Rect(x, y, 6, 14),
                                  cv::Scalar(value(random) / 4, value(random) / 4, value(random) / 4), cv::FILLED);
        result.target = cv::Mat(64, 64, CV_8UC3);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                result.target.at<cv::Vec3b>(y, x) = cv::Vec3b(uchar(value(random)), uchar(value(random)), uchar(value(random)));
        result.target.copyTo(result.source(cv::Rect(1201, 733, 64, 64)));
        return result;
    }();
    return images;
}

void BareColourTemplateMatch(benchmark::State& state)
{
    const Images& images = TestImages();
    for (auto _ : state)
    {
        cv::Mat map;
        cv::matchTemplate(images.source, images.target, map, cv::TM_SQDIFF);
        benchmark::DoNotOptimize(map.data);
    }
}
BENCHMARK(BareColourTemplateMatch)->Unit(benchmark::kMillisecond)->UseRealTime();

void BareGreyTemplateMatch(benchmark::State& state)
{
    const Images& images = TestImages();
    cv::Mat source, target;
    cv::cvtColor(images.source, source, cv::COLOR_BGR2GRAY);
    cv::cvtColor(images.target, target, cv::COLOR_BGR2GRAY);
    for (auto _ : state)
    {
        cv::Mat map;
        cv::matchTemplate(source, target, map, cv::TM_SQDIFF);
        benchmark::DoNotOptimize(map.data);
    }
}
BENCHMARK(BareGreyTemplateMatch)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole search at reduction factor range(0)/10 (the default for a whole screen is 2).
void MatchImageSearch(benchmark::State& state)
{
    const Images& images = TestImages();
    const float divisor = float(state.range(0)) / 10;
    for (auto _ : state)
    {
        const MatchImage::MatchResult result = MatchImage::PerformMatch(images.source, images.target, divisor, 0);
        if (result.count == 0 || result.entries[0].x != 1201 || result.entries[0].y != 733)
            state.SkipWithError("the pattern was not found");
        benchmark::DoNotOptimize(result.count);
    }
}
BENCHMARK(MatchImageSearch)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return QVBenchmarkMain(argc, argv);
}
