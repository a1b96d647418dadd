// The switcher's icon grid over 100 applications at icon size 128, the icons already made (as
// the switchers cache them): repainting the whole grid, offscreen. Beside it, the bare peer
// (Peers/BareIconGrid.cpp): a QListView in icon mode with the same images and names in cells
// of the same size, in a process of its own, timing the same full repaint; its figures are
// reported as manual times of the same run.
#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

#include <QApplication>

#include "BenchGuiSupport.h"
#include "Peers/IconGridImages.h"
#include "Themed/HUDDrawing.h"
#include "Themed/HUDPanelController.h"
#include "Views/IconArrayController.h"
#include "Views/IconArrayIconGridView.h"
#include "QVBuiltPaths.h"

namespace
{
constexpr int kItems = 100;
constexpr int kRounds = 100;
QSize gGridSize(1144, 2134);

class BenchGridOwner : public QObject, public IconArrayController, public HUDDrawingController
{
public:
    BenchGridOwner()
    {
        for (int i = 0; i < kItems; ++i)
            mIcons.push_back(IconGridImage(i));
    }
    int Count() override { return kItems; }
    int selectionIndex() override { return 0; }
    void setSelectionIndex(int) override {}
    QString nameAtIndex(int index) override { return IconGridName(index); }
    QImage iconAtIndex(int index) override { return mIcons[size_t(index)]; }
    bool disabledAtIndex(int) override { return false; }
    bool stopAtIndex(int) override { return false; }
    bool killAtIndex(int) override { return false; }
    bool questionAtIndex(int) override { return false; }
    bool startAtIndex(int) override { return false; }
    QString emptyMessage() override { return QString(); }
    void CommitChangesAndClose() override {}
    void openContextualMenu(const QPoint&) override {}
    std::shared_ptr<HUDDrawing> drawing() override { return mDrawing; }

private:
    std::vector<QImage> mIcons;
    std::shared_ptr<HUDDrawing> mDrawing = std::make_shared<HUDDrawing>();
};

void BM_IconGridRepaint100At128(benchmark::State& state)
{
    BenchGridOwner owner;
    IconArrayIconGridView grid;
    grid.setController(&owner, &owner, &owner);
    grid.setIconSize(128);
    const QSizeF size = grid.GetDesiredSizeForAvailableSize(QSizeF(4000, 4000));
    gGridSize = QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
    grid.setFrame(QRectF(QPointF(), QSizeF(gGridSize)));
    grid.setAttribute(Qt::WA_TranslucentBackground);
    grid.show();
    QApplication::processEvents();
    for (auto _ : state)
        grid.repaint();
    state.counters["columns"] = grid.columns();
    state.counters["rows"] = grid.rows();
}
BENCHMARK(BM_IconGridRepaint100At128)->Unit(benchmark::kMillisecond)->Iterations(kRounds);

void BM_Peer_QListViewIconModeRepaint(benchmark::State& state)
{
    ReplayPeerTimes(state, QString::fromUtf8(QV_BARE_ICON_GRID),
                    {QString::number(kItems), QString::number(kRounds), QString::number(gGridSize.width()),
                     QString::number(gGridSize.height())},
                    120000);
}
BENCHMARK(BM_Peer_QListViewIconModeRepaint)->Unit(benchmark::kMillisecond)->Iterations(kRounds)->UseManualTime();
} // namespace

int main(int argc, char** argv)
{
    QVBenchmarkHome home;
    Platform::TuneAllocator();
    Platform::RecordMainThread();
    const auto app = QVApplication::CreateGuiApplication(argc, argv, QStringLiteral("offscreen"));
    return QVRunBenchmarks(argc, argv);
}
