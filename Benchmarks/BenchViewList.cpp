// The list view with 10,000 rows beside a bare QListView of the same titles, both shown on the
// offscreen platform in one run: the first relayout that shows every row (the peer: showing the
// model), a reordering relayout (the peer: sorting), scrolling from end to end a page at a time,
// and one type-ahead key.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListView>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStringListModel>

#include "BenchGuiSupport.h"
#include "HIFramework/QVApplication.h"
#include "HIFramework/QVEvent.h"
#include "HIFramework/QVScrollView.h"
#include "HIFramework/QVWindow.h"
#include "Views/ViewList.h"
#include "Views/ViewListItem.h"
#include "Views/ViewListProtocol.h"

namespace
{
constexpr int kRows = 10000;
constexpr double kRowHeight = 20;
constexpr double kHeight = 600;

QStringList Titles()
{
    QStringList titles;
    for (int i = 0; i < kRows; ++i)
        titles << QStringLiteral("Row %1 of the list").arg((i * 7919) % kRows, 5, 10, QLatin1Char('0'));
    return titles;
}

class Row : public ViewListItemProtocol
{
public:
    explicit Row(QString title) : mTitle(std::move(title)) {}
    ViewListItem* view() const override { return mRow; }
    std::optional<QString> viewListItemTypeAheadString() override { return mTitle; }
    QString mTitle;
    ViewListItem* mRow = nullptr;
};

struct ListWindow
{
    ListWindow() : window(QRectF(100, 100, 300, kHeight))
    {
        scroll = new QVScrollView(QRectF(0, 0, 300, kHeight));
        window.contentView()->addSubview(scroll);
        list = new ViewList(QRectF(0, 0, 300, kHeight));
        list->setAllowMultipleSelections(true);
        scroll->setDocumentView(list);
        window.makeKeyAndOrderFront(nullptr);
        QApplication::processEvents();
    }
    void AddRows(const QStringList& titles)
    {
        for (const QString& title : titles)
        {
            auto controller = std::make_shared<Row>(title);
            controller->mRow = new ViewListItem(QRectF(0, 0, 300, kRowHeight), controller);
            list->addViewListItem(controller->mRow);
            controllers.push_back(controller);
        }
        for (size_t i = 0; i < controllers.size(); ++i)
        {
            controllers[i]->mRow->setDestinationIndex(int64_t(i));
            controllers[i]->mRow->setDestinationIncludeState(0);
        }
    }
    QVWindow window;
    QVScrollView* scroll;
    ViewList* list;
    std::vector<std::shared_ptr<Row>> controllers;
};

struct PeerWindow
{
    PeerWindow()
    {
        view.resize(300, int(kHeight));
        view.setUniformItemSizes(true);
        view.show();
        QApplication::processEvents();
    }
    QListView view;
    QStringListModel model;
};

void BM_FirstRelayoutShowingEveryRow(benchmark::State& state)
{
    const QStringList titles = Titles();
    for (auto _ : state)
    {
        state.PauseTiming();
        {
            ListWindow w;
            w.AddRows(titles);
            state.ResumeTiming();
            w.list->swish(false);
            QApplication::processEvents();
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstRelayoutShowingEveryRow)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Peer_QListViewShowingEveryRow(benchmark::State& state)
{
    const QStringList titles = Titles();
    for (auto _ : state)
    {
        state.PauseTiming();
        {
            PeerWindow p;
            p.model.setStringList(titles);
            state.ResumeTiming();
            p.view.setModel(&p.model);
            p.view.doItemsLayout();
            QApplication::processEvents();
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Peer_QListViewShowingEveryRow)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ReorderingRelayout(benchmark::State& state)
{
    ListWindow w;
    w.AddRows(Titles());
    w.list->swish(false);
    bool reversed = false;
    for (auto _ : state)
    {
        reversed = !reversed;
        for (size_t i = 0; i < w.controllers.size(); ++i)
            w.controllers[i]->mRow->setDestinationIndex(reversed ? int64_t(kRows - i) : int64_t(i));
        w.list->swish(false);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_ReorderingRelayout)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_Peer_QListViewSorting(benchmark::State& state)
{
    PeerWindow p;
    p.model.setStringList(Titles());
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&p.model);
    p.view.setModel(&proxy);
    QApplication::processEvents();
    bool descending = false;
    for (auto _ : state)
    {
        descending = !descending;
        proxy.sort(0, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_Peer_QListViewSorting)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ScrollingEndToEnd(benchmark::State& state)
{
    ListWindow w;
    w.AddRows(Titles());
    w.list->swish(false);
    const double bottom = w.list->frame().height() - kHeight;
    for (auto _ : state)
    {
        for (double y = 0; y <= bottom; y += kHeight)
        {
            w.scroll->scrollToPoint(QPointF(0, y));
            w.window.repaint();
        }
        w.scroll->scrollToPoint(QPointF(0, 0));
    }
}
BENCHMARK(BM_ScrollingEndToEnd)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Peer_QListViewScrollingEndToEnd(benchmark::State& state)
{
    PeerWindow p;
    p.model.setStringList(Titles());
    p.view.setModel(&p.model);
    QApplication::processEvents();
    QScrollBar* bar = p.view.verticalScrollBar();
    for (auto _ : state)
    {
        for (int value = 0; value <= bar->maximum(); value += bar->pageStep())
        {
            bar->setValue(value);
            p.view.repaint();
        }
        bar->setValue(0);
    }
}
BENCHMARK(BM_Peer_QListViewScrollingEndToEnd)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_TypeAheadKey(benchmark::State& state)
{
    ListWindow w;
    w.AddRows(Titles());
    w.list->swish(false);
    const char16_t keys[] = {u'r', u'x', u'a', u'b'};
    size_t k = 0;
    for (auto _ : state)
    {
        // Each key starts a new text (the window of typed keys has passed on the real clock
        // often enough not to matter: clear it so every key is the same work).
        w.list->typeAhead().clear();
        const QString character(QChar(keys[k++ % 4]));
        w.list->keyDown(QVKeyEvent(QVEventType::KeyDown, character, character, 0, 0, false));
    }
}
BENCHMARK(BM_TypeAheadKey)->Unit(benchmark::kMicrosecond)->Iterations(50);
} // namespace

int main(int argc, char** argv)
{
    Platform::TuneAllocator();
    Platform::RecordMainThread();
    return QVRunGuiBenchmarks(argc, argv);
}
