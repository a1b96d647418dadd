// A palette of 200 entries expanding from its icon to its list on a private X server with
// openbox: frames per second over the 0.22 s animation, counted from the animation's own steps
// (each step's time taken as it is handed to the palette, not read back from the server), and the
// steps' times: the palette's own work (frame, alpha, scale) and, apart, that work with the
// repaint and its flush to the server that Qt runs after it. The peer is a bare Qt program (Peers/BarePaletteAnimation.cpp) in a process of
// its own: a frameless Qt::Tool window whose geometry QPropertyAnimation animates over the same
// sizes for the same time, counting its geometry changes and timing each with its repaint and
// flush as the palette's painted steps are timed. Run under a session bus of its own:
//   dbus-run-session -- Benchmarks/BenchPaletteAnimation
// Counters: ours_fps, peer_fps, ratio (ours ÷ peer), the steps' longest and median times with and
// without painting, the peer's longest and median painted steps, the main thread's processor
// time in the painted steps of each (…_cpu_ms: what is left when waits for the processor or the
// server are taken out), the list's size, and the start of our expansion before its first step
// (the window grown and painted), longest and median.
#include "BenchGuiSupport.h"

#include <chrono>
#include <ctime>
#include <cstdio>

#include <QApplication>
#include <QCursor>
#include <QProcess>
#include <QRegularExpression>
#include <QWindow>

#include "HIFramework/QVApplication.h"
#include "HIFramework/QVLayoutLoader.h"
#include "Macros/MMacro.h"
#include "MFramework/ThemedPaletteThemes.h"
#include "Palette/MacroPaletteAnimation.h"
#include "Palette/ThemedPaletteWindowController.h"
#include "Platform/X11/X11Desktop.h"
#include "PrivateXServer.h"
#include "Themed/HUDPanel.h"
#include "QVBuiltPaths.h"

namespace
{
QString gDisplay;
using Clock = std::chrono::steady_clock;

double ThreadCpuMs()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

class BenchPalette : public ThemedPaletteWindowController
{
public:
    std::vector<double> stepMs;
    std::vector<double> paintedStepMs;
    // The main thread's processor time in each painted step (waits for the processor or the
    // server left out).
    std::vector<double> paintedStepCpuMs;
    int frames = 0;
    // The expansion has reached the list; the collapse that follows (the pointer is away) is
    // not counted.
    bool expanded = false;
    QSize expandedSize;
    // Entries of loose macros, made once: each entry holds its macro.
    std::vector<MacroPaletteItem> entries;
    void UpdateMacroItemList(std::vector<MacroPaletteItem>& items) override
    {
        if (entries.empty())
            for (int i = 0; i < 200; ++i)
            {
                auto macro = std::make_shared<MMacro>();
                macro->SetName(QStringLiteral("Macro number %1").arg(i));
                entries.push_back(MMacro::LoosePaletteItem(std::move(macro)));
            }
        items = entries;
    }
    void SetWindowPositionFromPref() override {}
    void SaveWindowPositionToPref() override {}
    void SetCurrentProgress(double progress) override
    {
        if (expanded)
            return ThemedPaletteWindowController::SetCurrentProgress(progress);
        const double cpu = ThreadCpuMs();
        const auto start = Clock::now();
        ThemedPaletteWindowController::SetCurrentProgress(progress);
        const auto stepped = Clock::now();
        // And with the repaint and its flush to the server, which Qt would run next.
        QCoreApplication::sendPostedEvents();
        stepMs.push_back(std::chrono::duration<double, std::milli>(stepped - start).count());
        paintedStepMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        paintedStepCpuMs.push_back(ThreadCpuMs() - cpu);
        ++frames;
        if (isFullyExpanded())
        {
            expanded = true;
            expandedSize = panel()->geometry().size();
        }
    }
};

void RunUntil(const std::function<bool()>& done, double seconds)
{
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && Clock::now() < end)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
}

void BM_PaletteOf200ExpandsBesideQPropertyAnimation(benchmark::State& state)
{
    auto desktop = Platform::X11Desktop::Open(gDisplay);
    if (!desktop)
        return state.SkipWithError(qPrintable(desktop.error()));
    Platform::XDesktop::Install(*desktop);
    // The pointer well away from the palette, so that it rests as its icon between runs.
    QCursor::setPos(5, 5);
    QVLayoutLoader::InstallToolkitClasses();
    ThemedPaletteThemeStandard::InstallThemes();
    auto* palette = new BenchPalette;
    if (!palette->Setup())
        return state.SkipWithError("the palette's layout did not build");
    ThemedPaletteInfo info;
    info.mUseDefaultInstead = false;
    info.mShrink = true;
    info.mColumns = 5;
    palette->panel()->setFrame(QRectF(300, 300, 52, 62));
    palette->setTitle(QStringLiteral("Benchmark"));
    palette->setTheme(info);
    palette->ResyncMatrix(true);
    RunUntil([&] { return palette->panel()->windowHandle() && palette->panel()->windowHandle()->isExposed(); }, 10);
    RunUntil([&] { return palette->isIcon() && !palette->isAnimating(); }, 5);
    const QRect icon = palette->panel()->geometry();
    QSize list;

    std::vector<double> fps;
    std::vector<double> longest;
    std::vector<double> allSteps;
    std::vector<double> allPaintedSteps;
    std::vector<double> allPaintedStepsCpu;
    std::vector<double> startMs;
    for (auto _ : state)
    {
        state.PauseTiming();
        RunUntil([&] { return palette->isIcon() && !palette->isAnimating(); }, 5);
        palette->stepMs.clear();
        palette->paintedStepMs.clear();
        palette->paintedStepCpuMs.clear();
        palette->frames = 0;
        palette->expanded = false;
        state.ResumeTiming();
        if (!palette->isIcon())
            return state.SkipWithError("the palette did not rest as its icon");
        const auto started = Clock::now();
        palette->MouseInsideBody();
        QCoreApplication::sendPostedEvents();
        startMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - started).count());
        if (!palette->isAnimating())
            return state.SkipWithError("the palette did not start expanding");
        RunUntil([&] { return palette->expanded; }, 5);
        state.PauseTiming();
        list = palette->expandedSize;
        fps.push_back(palette->frames / MacroPaletteAnimation::kDuration);
        longest.push_back(palette->stepMs.empty() ? 0 : *std::max_element(palette->stepMs.begin(), palette->stepMs.end()));
        allSteps.insert(allSteps.end(), palette->stepMs.begin(), palette->stepMs.end());
        allPaintedSteps.insert(allPaintedSteps.end(), palette->paintedStepMs.begin(), palette->paintedStepMs.end());
        allPaintedStepsCpu.insert(allPaintedStepsCpu.end(), palette->paintedStepCpuMs.begin(),
                                  palette->paintedStepCpuMs.end());
        // The pointer is away: the palette collapses by itself once the expansion ends.
        state.ResumeTiming();
    }

    QProcess peer;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), gDisplay);
    peer.setProcessEnvironment(environment);
    const int runs = int(fps.size());
    peer.start(QString::fromUtf8(QV_BARE_PALETTE_ANIMATION),
               {QString::number(icon.x()), QString::number(icon.y()), QString::number(icon.width()),
                QString::number(icon.height()), QString::number(list.width()), QString::number(list.height()),
                QString::number(runs)});
    if (!peer.waitForFinished(60000))
        return state.SkipWithError("the bare peer did not finish");
    std::vector<double> peerFps;
    const QString output = QString::fromUtf8(peer.readAllStandardOutput());
    for (auto it = QRegularExpression(QStringLiteral("frames (\\d+)")).globalMatch(output); it.hasNext();)
        peerFps.push_back(it.next().captured(1).toDouble() / MacroPaletteAnimation::kDuration);
    std::vector<double> peerSteps;
    for (auto it = QRegularExpression(QStringLiteral("step ([0-9.]+)")).globalMatch(output); it.hasNext();)
        peerSteps.push_back(it.next().captured(1).toDouble());
    std::vector<double> peerStepsCpu;
    for (auto it = QRegularExpression(QStringLiteral("cpu ([0-9.]+)")).globalMatch(output); it.hasNext();)
        peerStepsCpu.push_back(it.next().captured(1).toDouble());
    if (peerFps.empty() || fps.empty() || peerSteps.empty() || peerStepsCpu.empty())
        return state.SkipWithError("no runs were counted");
    const auto median = [](std::vector<double> values) {
        std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
        return values[values.size() / 2];
    };
    const double ours = median(fps);
    const double theirs = median(peerFps);
    state.counters["ours_fps"] = ours;
    state.counters["peer_fps"] = theirs;
    state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
    state.counters["ours_longest_step_ms"] = *std::max_element(longest.begin(), longest.end());
    state.counters["ours_median_step_ms"] = median(allSteps);
    state.counters["ours_median_painted_step_ms"] = median(allPaintedSteps);
    state.counters["ours_longest_painted_step_ms"] = *std::max_element(allPaintedSteps.begin(), allPaintedSteps.end());
    state.counters["ours_median_painted_step_cpu_ms"] = median(allPaintedStepsCpu);
    state.counters["ours_longest_painted_step_cpu_ms"] =
        *std::max_element(allPaintedStepsCpu.begin(), allPaintedStepsCpu.end());
    state.counters["ours_median_start_ms"] = median(startMs);
    state.counters["ours_longest_start_ms"] = *std::max_element(startMs.begin(), startMs.end());
    state.counters["peer_median_painted_step_ms"] = median(peerSteps);
    state.counters["peer_longest_painted_step_ms"] = *std::max_element(peerSteps.begin(), peerSteps.end());
    state.counters["peer_median_painted_step_cpu_ms"] = median(peerStepsCpu);
    state.counters["peer_longest_painted_step_cpu_ms"] = *std::max_element(peerStepsCpu.begin(), peerStepsCpu.end());
    state.counters["list_width"] = list.width();
    state.counters["list_height"] = list.height();
    palette->panel()->close();
}
BENCHMARK(BM_PaletteOf200ExpandsBesideQPropertyAnimation)->Unit(benchmark::kMillisecond)->Iterations(20);
} // namespace

int main(int argc, char** argv)
{
    Platform::RecordMainThread();
    QVBenchmarkHome home;
    gDisplay = TestSupport::PrivateXServer::Display(true);
    if (gDisplay.isEmpty())
    {
        fprintf(stderr, "no private X server: %s\n", qPrintable(TestSupport::PrivateXServer::Problem()));
        return 1;
    }
    // This program's own display, set before any thread starts.
    ::setenv("DISPLAY", gDisplay.toUtf8().constData(), 1);
    const int status = QVRunGuiBenchmarks(argc, argv, QStringLiteral("xcb"));
    TestSupport::PrivateXServer::Stop();
    return status;
}
