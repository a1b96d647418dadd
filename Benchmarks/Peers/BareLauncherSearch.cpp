// The bare peer of the launcher's type-ahead benchmark: a QListView of the same 2,000 names
// (Peers/LauncherNames.h) with the same icons (Peers/IconGridImages.h) on the offscreen platform,
// default settings except that every search starts afresh (the keyboard input interval at 0, as
// one key typed after a pause). For each round it searches one key with keyboardSearch and
// repaints, timing that alone, and prints one line per round: the seconds it took. A list of
// 64-pixel icons in a 480 by 600 view by default; with a third argument "strip", a row of
// 128-pixel icons in a view of the launcher strip's size (1800 by 326), as the launcher's
// hot-key peer shows them. With "paced" as the third argument, a list of small icons whose rounds
// its caller paces: it reads a count a line from its standard input, runs that many rounds
// (the keys going on from the last) and prints their times, until its input ends. Never linked
// into anything of ours.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QStandardItemModel>

#include "IconGridImages.h"
#include "LauncherNames.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const int items = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 100;
    QApplication::setKeyboardInputInterval(0);
    QStandardItemModel model;
    const QStringList names = LauncherBenchmarkNames(items);
    std::vector<QIcon> icons;
    for (int i = 0; i < 26; ++i)
        icons.push_back(QIcon(QPixmap::fromImage(IconGridImage(i))));
    for (int i = 0; i < items; ++i)
        model.appendRow(new QStandardItem(icons[size_t(i % 26)], names[i]));
    QListView view;
    const bool strip = argc > 3 && std::string_view(argv[3]) == "strip";
    const bool paced = argc > 3 && std::string_view(argv[3]) == "paced";
    if (strip)
    {
        view.setViewMode(QListView::IconMode);
        view.setFlow(QListView::LeftToRight);
        view.setWrapping(false);
        view.setIconSize(QSize(128, 128));
    }
    else
        view.setIconSize(QSize(64, 64));
    view.setUniformItemSizes(true);
    view.setModel(&model);
    if (strip)
        view.resize(1800, 326);
    else
        view.resize(480, 600);
    view.show();
    QApplication::processEvents();
    int round = 0;
    const auto search = [&view, &round]
    {
        const QString key(QChar(u'a' + round++ % 26));
        QElapsedTimer timer;
        timer.start();
        view.keyboardSearch(key);
        view.viewport()->repaint();
        const qint64 nanoseconds = timer.nsecsElapsed();
        std::printf("%.9f\n", double(nanoseconds) / 1e9);
    };
    if (paced)
    {
        for (std::string line; std::getline(std::cin, line);)
        {
            for (int batch = std::atoi(line.c_str()); batch > 0; --batch)
                search();
            std::fflush(stdout);
        }
        return 0;
    }
    while (round < rounds)
        search();
    std::fflush(stdout);
    return 0;
}
