// The bare peer of the pick-by-name filter benchmark: a QListView over a QSortFilterProxyModel of
// the same 2,000 texts, on the offscreen platform with default settings. For each of the keys
// given it sets the fixed-string filter the typed text makes and repaints the list, timing
// that alone, and prints one line per key: the seconds it took. Never linked into anything of
// ours.
#include <cstdio>

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QStringListModel>

#include "PickByNameTexts.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const int keys = argc > 1 ? std::atoi(argv[1]) : 20;
    QStringListModel model(PickByNameTexts::Texts());
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    QListView view;
    view.setModel(&proxy);
    view.resize(287, 359);
    view.show();
    QApplication::processEvents();
    for (int i = 0; i < keys; ++i)
    {
        const QString typed = PickByNameTexts::Typed(i);
        QElapsedTimer timer;
        timer.start();
        proxy.setFilterFixedString(typed);
        view.repaint();
        const qint64 nanoseconds = timer.nsecsElapsed();
        std::printf("%.9f\n", double(nanoseconds) / 1e9);
    }
    std::fflush(stdout);
    return 0;
}
