// The clipboard switcher's rows over a history of 999 entries with 1,000-character styled
// previews: realising and drawing the 12 rows a page shows (each round scrolls a page further,
// so the rows that show are new ones, built from the pools, laid out and painted), and building
// the 999 row controllers, whose widgets wait until their rows show. Beside it, the bare peer
// (Peers/BareClipboardList.cpp): a QListView with a QStyledItemDelegate drawing the same texts as
// QTextDocuments in a process of its own, timing the same page scroll and repaint; its figures
// are reported as manual times of the same run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>

#include "BenchGuiSupport.h"
#include "ClipboardSwitcher/ClipboardSwitcherRowOwner.h"
#include "ClipboardSwitcher/ClipboardSwitcherViewListItemController.h"
#include "Defines/QVPreferences.h"
#include "HIFramework/QVScrollView.h"
#include "HIFramework/QVWindow.h"
#include "MFramework/XClipboardHistory.h"
#include "Peers/ClipboardRowTexts.h"
#include "Platform/MemoryPasteboard.h"
#include "Platform/Pasteboard.h"
#include "Utility/Text/FontTextMeasurer.h"
#include "Utility/Text/TextMeasurer.h"
#include "QVBuiltPaths.h"

namespace
{
constexpr int kEntries = 999;
constexpr int kShownRows = 12;
constexpr int kRounds = 50;

class BenchSwitcher : public ClipboardSwitcherRowOwner
{
public:
    explicit BenchSwitcher(double height) : window(QRectF(0, 0, 480, height))
    {
        scrollView = new QVScrollView(QRectF(0, 0, 480, height));
        window.contentView()->addSubview(scrollView);
        list = new ViewList(QRectF(0, 0, 480, height));
        scrollView->setDocumentView(list);
    }
    ViewList* clipboardViewList() override { return list; }
    bool infoDisplayed() override { return true; }
    void doActionOnViews(const QList<ViewListItem*>&) override {}
    void handleCutCopyAction(char16_t, const QList<ViewListItem*>&, bool) override {}
    void handleFavoriteForViews(const QList<ViewListItem*>&) override {}
    void handleSendForViews(const QList<ViewListItem*>&) override {}
    void handleDeleteClipboardForViews(const QList<ViewListItem*>&) override {}
    void pasteClipboardForViews(const QList<ViewListItem*>&, bool, bool, bool, bool) override {}
    ViewListControllers controllersForContextualMenuForItem(ClipboardSwitcherViewListItemController*) override
    {
        return {};
    }

    QVWindow window;
    QVScrollView* scrollView = nullptr;
    ViewList* list = nullptr;
};

std::shared_ptr<XClipboardDataSet> StyledEntry(int entry)
{
    QVStyledText text;
    for (const auto& [piece, colour] : ClipboardRowPieces(entry))
    {
        QVTextAttributes attributes;
        attributes.foreground =
            QVTextColor{uint8_t(colour.red()), uint8_t(colour.green()), uint8_t(colour.blue())};
        text.Append(piece, attributes);
    }
    return XClipboardDataSet::MakeShared(text);
}

// The history of the benchmark, entry 0 the newest, filled once.
std::vector<std::shared_ptr<XClipboardDataSet>>& History()
{
    static std::vector<std::shared_ptr<XClipboardDataSet>> sets = []
    {
        QVPreferences::Set(QVPreferences::kMaxClipboardHistoryID, qint64(kEntries + 10));
        auto pasteboard = std::make_shared<Platform::MemoryPasteboard>();
        Platform::XPasteboard::Install(pasteboard);
        for (int i = kEntries - 1; i >= 0; --i)
        {
            XClipboardHistory::PlaceInClipboard(StyledEntry(i), false);
            XClipboardHistory::Sync();
        }
        std::vector<std::shared_ptr<XClipboardDataSet>> made;
        for (int i = 0; i < XClipboardHistory::Count(); ++i)
            made.push_back(XClipboardHistory::Get(i));
        return made;
    }();
    return sets;
}

std::vector<std::shared_ptr<ClipboardSwitcherViewListItemController>>
BuildRows(const std::shared_ptr<BenchSwitcher>& switcher)
{
    std::vector<std::shared_ptr<ClipboardSwitcherViewListItemController>> rows;
    const auto& sets = History();
    rows.reserve(sets.size());
    for (size_t i = 0; i < sets.size(); ++i)
        rows.push_back(
            ClipboardSwitcherViewListItemController::initWithViewListController(switcher, sets[i], int(i)));
    return rows;
}

double gRowHeight = 80;

void BM_ClipboardRowsRealiseAndDrawAPage(benchmark::State& state)
{
    if (History().size() != size_t(kEntries))
    {
        state.SkipWithError("the history did not fill");
        return;
    }
    auto switcher = std::make_shared<BenchSwitcher>(kShownRows * 80.0);
    auto rows = BuildRows(switcher);
    switcher->list->swish(false);
    gRowHeight = rows.front()->view()->frame().height();
    const double page = kShownRows * gRowHeight;
    switcher->window.setFrame(QRectF(0, 0, 480, page));
    switcher->scrollView->setFrame(QRectF(0, 0, 480, page));
    switcher->window.makeKeyAndOrderFront(nullptr);
    QApplication::processEvents();
    const int pages = kEntries / kShownRows;
    int round = 0;
    for (auto _ : state)
    {
        ++round;
        switcher->scrollView->scrollToPoint(QPointF(0, double(round % pages) * page));
        switcher->window.repaint();
    }
    int realised = 0;
    for (const auto& row : rows)
        realised += row->realised() ? 1 : 0;
    state.counters["realised"] = realised;
    state.counters["rowHeight"] = gRowHeight;
    for (const auto& row : rows)
        row->clearClipboardDataSet();
}
BENCHMARK(BM_ClipboardRowsRealiseAndDrawAPage)->Unit(benchmark::kMillisecond)->Iterations(kRounds);

void BM_Peer_QListViewDocumentsPage(benchmark::State& state)
{
    ReplayPeerTimes(state, QString::fromUtf8(QV_BARE_CLIPBOARD_LIST),
                    {QString::number(kEntries), QString::number(kRounds), QString::number(int(gRowHeight))},
                    120000);
}
BENCHMARK(BM_Peer_QListViewDocumentsPage)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kRounds)
    ->UseManualTime();

void BM_ClipboardRowsBuild999Controllers(benchmark::State& state)
{
    if (History().size() != size_t(kEntries))
    {
        state.SkipWithError("the history did not fill");
        return;
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        auto switcher = std::make_shared<BenchSwitcher>(kShownRows * gRowHeight);
        state.ResumeTiming();
        auto rows = BuildRows(switcher);
        benchmark::DoNotOptimize(rows.data());
        state.PauseTiming();
        for (const auto& row : rows)
            row->clearClipboardDataSet();
        rows.clear();
        switcher.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ClipboardRowsBuild999Controllers)->Unit(benchmark::kMillisecond)->Iterations(10);
} // namespace

int main(int argc, char** argv)
{
    QVBenchmarkHome home;
    Platform::TuneAllocator();
    Platform::RecordMainThread();
    const auto app = QVApplication::CreateGuiApplication(argc, argv, QStringLiteral("offscreen"));
    FontTextMeasurer::InstallIfPossible();
    return QVRunBenchmarks(argc, argv);
}
