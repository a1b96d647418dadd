// Animation batches under the real clock on the offscreen platform: a 0.3 s batch moving 200
// views (the frames it reaches and the processor time each frame costs), and an instant batch
// of 10,000 entries on a window nobody sees.
#include <benchmark/benchmark.h>

#include <ctime>

#include "BenchGuiSupport.h"
#include "HIFramework/QVApplication.h"
#include "HIFramework/QVView.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/RyViewAnimation.h"

namespace
{

// Counts the steps that move it (moves are long enough that every frame moves it).
class CountingView : public QVView
{
public:
    using QVView::QVView;
    int moves = 0;

protected:
    void moveEvent(QMoveEvent* event) override
    {
        QVView::moveEvent(event);
        ++moves;
    }
};

void BM_AnimatedBatchOf200Views(benchmark::State& state)
{
    QVWindow window(QRectF(100, 100, 800, 600));
    window.makeKeyAndOrderFront(nullptr);
    std::vector<QVView*> views;
    CountingView* counted = new CountingView(QRectF(0, 0, 30, 20));
    window.contentView()->addSubview(counted);
    views.push_back(counted);
    for (int i = 1; i < 200; ++i)
    {
        auto* view = new QVView(QRectF((i % 20) * 40, (i / 20) * 30, 30, 20));
        window.contentView()->addSubview(view);
        views.push_back(view);
    }
    for (QVView* view : views)
        view->show();
    int direction = 1;
    double frames = 0;
    double cpu = 0;
    for (auto _ : state)
    {
        RyViewAnimation::Animations animations;
        for (QVView* view : views)
            RyViewAnimation::addAnimationsForSlidingFrameRight(300 * direction, view, animations);
        direction = -direction;
        const int movesBefore = counted->moves;
        const std::clock_t start = std::clock();
        RyViewAnimation::processQVAnimations(animations, true);
        cpu += double(std::clock() - start) / CLOCKS_PER_SEC;
        frames += counted->moves - movesBefore;
    }
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
    state.counters["cpu_ms_per_frame"] = frames > 0 ? cpu * 1000.0 / frames : 0.0;
}
BENCHMARK(BM_AnimatedBatchOf200Views)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_InstantBatchOf10000Entries(benchmark::State& state)
{
    // Never shown: the batch jumps to its end in one step.
    QVWindow window(QRectF(100, 100, 800, 600));
    std::vector<QVView*> views;
    for (int i = 0; i < 1000; ++i)
    {
        auto* view = new QVView(QRectF((i % 40) * 20, (i / 40) * 20, 15, 15));
        window.contentView()->addSubview(view);
        views.push_back(view);
    }
    int direction = 1;
    for (auto _ : state)
    {
        RyViewAnimation::Animations animations;
        animations.reserve(10000);
        for (int round = 0; round < 10; ++round)
            for (QVView* view : views)
                RyViewAnimation::addAnimationsForSlidingFrameDown(direction * (round + 1), view, animations);
        direction = -direction;
        RyViewAnimation::processQVAnimations(animations, true);
    }
}
BENCHMARK(BM_InstantBatchOf10000Entries)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    Platform::TuneAllocator();
    Platform::RecordMainThread();
    return QVRunGuiBenchmarks(argc, argv);
}
