// The bare peer of the icon-grid benchmark: a QListView in icon mode showing N items with the
// same 128-pixel images and names (Peers/IconGridImages.h) in a grid of the same cell size, on
// the offscreen platform with default settings. For each round it repaints the whole view,
// timing that alone, and prints one line per round: the seconds it took. Never linked into
// anything of ours.
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QStandardItemModel>

#include "IconGridImages.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const int items = argc > 1 ? std::atoi(argv[1]) : 100;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 100;
    const int width = argc > 3 ? std::atoi(argv[3]) : 1144;
    const int height = argc > 4 ? std::atoi(argv[4]) : 2134;
    QStandardItemModel model;
    for (int i = 0; i < items; ++i)
        model.appendRow(new QStandardItem(QIcon(QPixmap::fromImage(IconGridImage(i))), IconGridName(i)));
    QListView view;
    view.setViewMode(QListView::IconMode);
    view.setIconSize(QSize(128, 128));
    view.setGridSize(QSize(136, 164));
    view.setUniformItemSizes(true);
    view.setModel(&model);
    view.setCurrentIndex(model.index(0, 0));
    view.resize(width, height);
    view.show();
    QApplication::processEvents();
    for (int round = 0; round < rounds; ++round)
    {
        QElapsedTimer timer;
        timer.start();
        view.viewport()->repaint();
        const qint64 nanoseconds = timer.nsecsElapsed();
        std::printf("%.9f\n", double(nanoseconds) / 1e9);
    }
    std::fflush(stdout);
    return 0;
}
