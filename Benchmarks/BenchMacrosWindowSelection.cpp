// Selecting a macro of 200 nested actions in a read-only Macros window until its summary page is
// drawn: the row selected, the window's decision (the summary built and loaded into the detail
// view), the page laid out and drawn at the pane's size. The peer is the bare Qt program of the
// summary benchmarks (Peers/BareSummaryBrowser.cpp) given the page the window showed, in a
// process of its own in the same run. A second benchmark makes bursts of 1,000 selection
// changes and counts the decisions each burst costs. A third copies the shown summary page as an
// image (the whole page at the detail view's width, trimmed), beside Peers/BarePageImage drawing
// the same page into an image of its size.
//   Benchmarks/BenchMacrosWindowSelection   (both use the offscreen platform)
// Counters: ours_median_ms, peer_median_ms, ratio (ours / peer's); decisions_per_burst;
// image_width and image_height (the copied image's); ours_first_ms, peer_first_ms and first_ratio
// (the first copy after the page was shown, beside the peer's first drawing, which lays it out).
#include "BenchEditorMain.h"
#include "BenchNestedMacro.h"
#include "BenchSummarySupport.h"
#include "BenchMacrosWindowWorld.h"
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPixmap>
#include <QTemporaryDir>

#include "EditorFields/EditorFieldClasses.h"
#include "HIFramework/QVLayoutLoader.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroGroup.h"
#include "HIFramework/QVWindow.h"
#include "MacrosWindow/DetailWebView.h"
#include "MacrosWindow/MacroGroupViewListItemController.h"
#include "MacrosWindow/MacroViewListItemController.h"
#include "MacrosWindow/MacrosWindowController.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "Utility/Images/QVImage.h"
#include "Views/ViewList.h"
#include "QVBuiltPaths.h"

namespace
{
// A model file gives every action its own UID.
QVariant WithActionUIDs(const QVariant& value, qint64& next)
{
    if (value.typeId() == QMetaType::QVariantList)
    {
        QVariantList list;
        for (const QVariant& item : value.toList())
            list.append(WithActionUIDs(item, next));
        return list;
    }
    if (value.typeId() != QMetaType::QVariantMap)
        return value;
    QVariantMap map;
    const QVariantMap source = value.toMap();
    for (auto it = source.begin(); it != source.end(); ++it)
        map.insert(it.key(), WithActionUIDs(it.value(), next));
    if (map.contains(QStringLiteral("MacroActionType")))
        map.insert(QStringLiteral("ActionUID"), next++);
    return map;
}

// A read-only window over the one group of the nested macro, that group selected and the macro's
// row listed.
struct SelectionBench
{
    SelectionBench()
    {
        InstallMacrosWindowWorld();
        domain = std::make_unique<MMacroDomain>();
        domain->LoadFromPropertyList(
            QVariantMap{{QStringLiteral("MacroGroups"), QVariantList{WithActionUIDs(BenchNestedMacro::GroupOfOneNestedMacro(), nextActionUID)}}},
            std::nullopt);
        window = MacrosWindowController::Create({{QStringLiteral("EditState"), false}});
        if (!window)
            return;
        MMacroDomain::DoForEveryMacro([this](MMacroGroup*, MMacro* each) { macro = each; });
        for (const auto& row : window->groupControllers())
            if (macro && row->macroGroupEntry() == macro->GetOwningGroup())
                window->setSingleSelectedGroupController(row);
        macroRow = MacroViewListItemController::macroViewListItemControllerWithViewListController(window, macro);
        window->macrosViewList()->swish(false);
    }
    ~SelectionBench()
    {
        macroRow.reset();
        delete window;
        domain.reset();
        TTriggerManagerDomain::Terminate();
        Platform::XDesktop::Install(nullptr);
    }
    bool Ready() const { return window && macro && macroRow && macroRow->view(); }

    qint64 nextActionUID = 7000001;
    std::unique_ptr<MMacroDomain> domain;
    MacrosWindowController* window = nullptr;
    MMacro* macro = nullptr;
    std::shared_ptr<MacroViewListItemController> macroRow;
};

void SelectAMacroOf200ActionsToItsDrawnSummary(benchmark::State& state)
{
    SelectionBench bench;
    if (!bench.Ready())
    {
        state.SkipWithError("the window or its macro did not load");
        return;
    }
    ViewList* macros = bench.window->macrosViewList();
    DetailWebView* page = bench.window->detailWebView();
    QImage canvas(600, 800, QImage::Format_ARGB32_Premultiplied);
    const auto drawPage = [&] {
        page->document()->setTextWidth(580);
        page->document()->documentLayout()->documentSize();
        QPainter painter(&canvas);
        page->document()->drawContents(&painter, QRectF(0, 0, 600, 800));
    };
    // The macro list is clicked into, as a user selects a macro.
    bench.window->window()->makeFirstResponder(macros);
    std::vector<double> times;
    QString shown;
    for (auto _ : state)
    {
        // Untimed: back to the group's own page, so each round loads the macro's page afresh.
        macros->setSelectedViews({});
        bench.window->selectionChangedNow();
        QElapsedTimer timer;
        timer.start();
        macros->setSingleSelectedView(bench.macroRow->view());
        bench.window->selectionChangedNow();
        drawPage();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000);
        times.push_back(ms);
        shown = page->pageText();
    }
    if (bench.window->webContentDisplayUIDs() != QStringList{bench.macro->GetUID()})
    {
        state.SkipWithError("the page did not show the macro");
        return;
    }
    const double ours = Median(times);
    const double peer = PeerMedianMs(shown, int(times.size()));
    state.counters["ours_median_ms"] = ours;
    state.counters["peer_median_ms"] = peer;
    state.counters["ratio"] = peer > 0 ? ours / peer : 0;
    state.counters["html_kb"] = double(shown.size() * 2) / 1024;
}
BENCHMARK(SelectAMacroOf200ActionsToItsDrawnSummary)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);

struct PageImagePeerTimes
{
    double median = -1; // of the drawings after the first
    double first = -1;  // the first, which lays the page out
};

// The peer's times drawing `html` at `width` into an image `iterations` times after its first;
// -1 when it failed.
PageImagePeerTimes PageImagePeerMs(const QString& html, int width, int iterations)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("page.html"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(html.toUtf8()) < 0)
        return {};
    file.close();
    QProcess peer;
    peer.start(QString::fromUtf8(QV_BARE_PAGE_IMAGE), {path, QString::number(width), QString::number(iterations),
                                                     QStringLiteral("-platform"), QStringLiteral("offscreen")});
    if (!peer.waitForFinished(120000) || peer.exitCode() != 0)
        return {};
    const QList<QByteArray> figures = peer.readAllStandardOutput().simplified().split(' ');
    if (figures.size() != 2)
        return {};
    return {figures[0].toDouble(), figures[1].toDouble()};
}

void CopyAsImageOfA200ActionSummaryPage(benchmark::State& state)
{
    SelectionBench bench;
    if (!bench.Ready())
    {
        state.SkipWithError("the window or its macro did not load");
        return;
    }
    DetailWebView* page = bench.window->detailWebView();
    // The window at a size of use, so the page is pictured at the width a user sees.
    bench.window->window()->setFrame(QRectF(100, 100, 1200, 800));
    bench.window->window()->show();
    bench.window->window()->makeFirstResponder(bench.window->macrosViewList());
    bench.window->macrosViewList()->setSingleSelectedView(bench.macroRow->view());
    bench.window->selectionChangedNow();
    if (bench.window->webContentDisplayUIDs() != QStringList{bench.macro->GetUID()})
    {
        state.SkipWithError("the page did not show the macro");
        return;
    }
    // The page drawn as shown, once, as a user's page has been before it is copied, and laid out
    // to its end, as the view's own layout steps finish it soon after it is shown.
    QPixmap shownPage(page->size());
    page->render(&shownPage);
    (void)page->document()->size();
    // Both sides then time drawings of a page laid out already: the first copy is left out of the
    // median, as the peer leaves out its first, layout-loading drawing, and is reported on its own.
    QElapsedTimer first;
    first.start();
    bench.window->getAsImage();
    const double firstMs = double(first.nsecsElapsed()) / 1e6;
    std::vector<double> times;
    QSize size;
    for (auto _ : state)
    {
        QElapsedTimer timer;
        timer.start();
        const std::optional<QVImage> image = bench.window->getAsImage();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (!image)
        {
            state.SkipWithError("no image of the page");
            return;
        }
        size = image->PixelSize();
        state.SetIterationTime(ms / 1000);
        times.push_back(ms);
    }
    const double ours = Median(times);
    const PageImagePeerTimes peer = PageImagePeerMs(page->pageText(), page->viewport()->width(), int(times.size()));
    state.counters["ours_median_ms"] = ours;
    state.counters["peer_median_ms"] = peer.median;
    state.counters["ratio"] = peer.median > 0 ? ours / peer.median : 0;
    state.counters["ours_first_ms"] = firstMs;
    state.counters["peer_first_ms"] = peer.first;
    state.counters["first_ratio"] = peer.first > 0 ? firstMs / peer.first : 0;
    state.counters["image_width"] = size.width();
    state.counters["image_height"] = size.height();
}
BENCHMARK(CopyAsImageOfA200ActionSummaryPage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);

void ABurstOf1000SelectionChanges(benchmark::State& state)
{
    SelectionBench bench;
    if (!bench.Ready())
    {
        state.SkipWithError("the window or its macro did not load");
        return;
    }
    // What is pending from set-up runs first.
    bench.window->selectionChangedNow();
    int64_t decisions = 0;
    int64_t bursts = 0;
    for (auto _ : state)
    {
        const int64_t before = bench.window->selectionDecisions();
        for (int i = 0; i < 1000; ++i)
            bench.window->selectionChanged();
        // The decision comes a millisecond after the last change; a while longer shows no second.
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 50)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        decisions += bench.window->selectionDecisions() - before;
        ++bursts;
    }
    state.counters["decisions_per_burst"] = bursts > 0 ? double(decisions) / double(bursts) : 0;
}
BENCHMARK(ABurstOf1000SelectionChanges)->Unit(benchmark::kMillisecond)->Iterations(10);
} // namespace

int main(int argc, char** argv)
{
    return QVOffscreenEditorBenchmarkMain(argc, argv);
}
