// The palette theme editor: a click on a palette-style button (the Conflict kind's, twelve
// sample macros) until the editor's preview is drawn, beside a bare Qt program that makes a new
// window painting twelve labelled rounded rectangles (Peers/BareThemePreview.cpp, a process of
// its own in the same run); and one Size stepper step until the preview is drawn again and the
// change broadcast. The engine's half of a step (its palette taking the broadcast settings) is
// not in this process and not measured here.
//   Benchmarks/BenchThemeEditor   (offscreen platform)
// Counters: ours_median_ms, peer_median_ms, ratio (ours / peer's).
#include "BenchEditorMain.h"
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QImage>

#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVWindow.h"
#include "Macros/MMacroDomain.h"
#include "ThemeEditor/ThemeEditorActivationView.h"
#include "ThemeEditor/ThemeEditorBackgroundView.h"
#include "ThemeEditor/ThemeEditorWindowController.h"
#include "Themed/ThemedPaletteController.h"
#include "QVBuiltPaths.h"

namespace
{
void DrawPreview(ThemeEditorWindowController* editor, QImage& canvas)
{
    editor->background()->render(&canvas);
}

void ClickAPaletteStyleButtonUntilThePreviewIsDrawn(benchmark::State& state)
{
    QVLayoutLoader::InstallToolkitClasses();
    ThemeEditorBackgroundView::SetBackgroundFoldersForTesting(QStringList());
    auto domain = std::make_unique<MMacroDomain>();
    ThemeEditorActivationView conflict, other;
    conflict.setKind(2);
    other.setKind(3);
    // The window is made once per process; the first click pays for that.
    other.selectShow(true);
    ThemeEditorWindowController* editor = ThemeEditorWindowController::Shared();
    if (!editor)
    {
        state.SkipWithError("the theme editor did not load");
        return;
    }
    QImage canvas(600, 400, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> times;
    for (auto _ : state)
    {
        // Untimed: the other button connected, so each click connects afresh.
        conflict.deselect();
        other.selectShow(true);
        QElapsedTimer timer;
        timer.start();
        conflict.selectShow(true);
        DrawPreview(editor, canvas);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000);
        times.push_back(ms);
    }
    const bool twelve = editor->previewController()->macroList().size() == 12;
    domain.reset();
    if (!twelve)
    {
        state.SkipWithError("the preview did not show twelve samples");
        return;
    }
    const double ours = Median(times);
    const double peer = PeerMedianMsWithFile(QString::fromUtf8(QV_BARE_THEME_PREVIEW), QStringLiteral("names.txt"),
                                             ThemeEditorActivationView::kExampleMacroNames().join(u'\n'),
                                             int(times.size()));
    state.counters["ours_median_ms"] = ours;
    state.counters["peer_median_ms"] = peer;
    state.counters["ratio"] = peer > 0 ? ours / peer : 0;
}
BENCHMARK(ClickAPaletteStyleButtonUntilThePreviewIsDrawn)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);

void OneSizeStepUntilThePreviewIsDrawnAgain(benchmark::State& state)
{
    QVLayoutLoader::InstallToolkitClasses();
    ThemeEditorBackgroundView::SetBackgroundFoldersForTesting(QStringList());
    auto domain = std::make_unique<MMacroDomain>();
    ThemeEditorActivationView conflict;
    conflict.setKind(2);
    conflict.selectShow(true);
    ThemeEditorWindowController* editor = ThemeEditorWindowController::Shared();
    QVStepper* size = editor ? editor->property("themeSizeStepper").value<QVStepper*>() : nullptr;
    if (!size)
    {
        state.SkipWithError("the theme editor did not load");
        return;
    }
    QImage canvas(600, 400, QImage::Format_ARGB32_Premultiplied);
    int step = 1;
    for (auto _ : state)
    {
        QElapsedTimer timer;
        timer.start();
        size->StepBy(step);
        DrawPreview(editor, canvas);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        step = -step;
    }
    domain.reset();
}
BENCHMARK(OneSizeStepUntilThePreviewIsDrawnAgain)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);
} // namespace

int main(int argc, char** argv)
{
    return QVOffscreenEditorBenchmarkMain(argc, argv);
}
