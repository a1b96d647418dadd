// One step of dragging a divider of the Macros window: the mouse moves 3 points, the split view
// places both dividers, the bars under the columns follow, and the window is drawn at once. The
// window is built from its layout with the page of descriptions showing "Multiple Selections".
// The peer is a bare Qt program (Peers/BareSplitterDrag.cpp): two list views and a text browser
// with the same page in a QSplitter of the same size, its handle dragged the same way; it runs in
// a process of its own in the same run. Both use the offscreen platform.
//   Benchmarks/BenchSplitViewDrag
// Counters: ours_median_ms, peer_median_ms (the bare program's median), ratio (ours / peer's).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>

#include "BenchGuiSupport.h"
#include "EditorFields/EditorFieldClasses.h"
#include "HIFramework/QVLayoutLoader.h"
#include "MacrosWindow/MacrosWindowController.h"
#include "MacrosWindow/MacrosWindowHTML.h"
#include "Platform/Platform.h"
#include "QVBuiltPaths.h"

namespace
{
void SendMouse(QWidget* widget, QEvent::Type type, const QPointF& at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, widget->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void DividerDragStep(benchmark::State& state)
{
    QVLayoutLoader::InstallToolkitClasses();
    EditorFields::InstallClasses();
    MacrosWindowController::InstallClasses();
    MacrosWindowController* controller =
        MacrosWindowController::Create({{QStringLiteral("SplitView"), QVariantList{220.0, 560.0}}});
    if (!controller)
    {
        state.SkipWithError("the Macros window could not be built");
        return;
    }
    const QString fragment = MacrosWindowHTML::MultipleSelections();
    controller->displayDetailWebContent(fragment);
    QWidget* window = controller->window();
    window->show();
    QCoreApplication::processEvents();
    TzSplitView* split = controller->splitView();
    const double y = 200;
    SendMouse(split, QEvent::MouseButtonPress, QPointF(560, y), Qt::LeftButton);
    std::vector<double> times;
    int offset = 0, direction = 3;
    for (auto _ : state)
    {
        offset += direction;
        if (offset > 150 || offset < -150)
            direction = -direction;
        QElapsedTimer timer;
        timer.start();
        SendMouse(split, QEvent::MouseMove, QPointF(560 + offset, y), Qt::LeftButton);
        window->repaint();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000);
        times.push_back(ms);
    }
    SendMouse(split, QEvent::MouseButtonRelease, QPointF(560 + offset, y), Qt::NoButton);
    // Where the drag left the divider: 560 plus the last offset when every step arrived.
    state.counters["divider_at_end"] = split->myPositionOfDividerAt(1);
    state.counters["expected_at_end"] = 560 + offset;
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    const double ours = times[times.size() / 2];
    const double peer = PeerMedianMsWithFile(QString::fromUtf8(QV_BARE_SPLITTER_DRAG), QStringLiteral("page.html"),
                                             MacrosWindowHTML::DisplayContentForDetail(fragment), int(times.size()));
    state.counters["ours_median_ms"] = ours;
    state.counters["peer_median_ms"] = peer;
    state.counters["ratio"] = peer > 0 ? ours / peer : 0;
    delete controller;
}
BENCHMARK(DividerDragStep)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(200);
} // namespace

int main(int argc, char** argv)
{
    QVBenchmarkHome home;
    Platform::RecordMainThread();
    Platform::SetProcessRole(Platform::ProcessRole::Editor);
    return QVRunGuiBenchmarks(argc, argv);
}
