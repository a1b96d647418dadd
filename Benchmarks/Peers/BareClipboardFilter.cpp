// The bare peer of the clipboard switcher's search benchmark: a QListView of N summaries with an
// icon each (Peers/ClipboardSwitcherSummaries.h) behind a QSortFilterProxyModel, shown on the
// offscreen platform with default settings. Each round clears the filter (untimed), then sets
// the one-key search as the proxy's fixed-string filter and lets the view lay out and repaint,
// timing that alone, and prints one line per round: the seconds it took. Never linked into
// anything of ours.
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QStyle>

#include "ClipboardSwitcherSummaries.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 999;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 50;
    QStandardItemModel model;
    const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    for (int i = 0; i < rows; ++i)
        model.appendRow(new QStandardItem(icon, ClipboardSwitcherSummary(i)));
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    QListView view;
    view.setModel(&proxy);
    view.resize(420, 420);
    view.show();
    QApplication::processEvents();
    for (int round = 0; round < rounds; ++round)
    {
        proxy.setFilterFixedString(QString());
        view.viewport()->repaint();
        QElapsedTimer timer;
        timer.start();
        proxy.setFilterFixedString(ClipboardSwitcherSearchKey());
        view.doItemsLayout();
        view.viewport()->repaint();
        const qint64 nanoseconds = timer.nsecsElapsed();
        std::printf("%.9f\n", double(nanoseconds) / 1e9);
    }
    std::fflush(stdout);
    return 0;
}
