// The bare peer of the debugger refresh benchmark: a QListView of N two-line rows (a name and
// the action it is at) from a QStandardItemModel, on the offscreen platform with default
// settings, in a window as large as the debugger's. For each refresh it changes every row's
// text and repaints the list, timing that alone, and prints one line per refresh: the seconds it
// took. Never linked into anything of ours.
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QStandardItemModel>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 200;
    const int refreshes = argc > 2 ? std::atoi(argv[2]) : 100;
    QStandardItemModel model;
    for (int i = 0; i < rows; ++i)
        model.appendRow(new QStandardItem(QStringLiteral("Macro %1\nWaiting for the benchmark").arg(i)));
    QListView view;
    view.setModel(&model);
    view.resize(520, 320);
    view.show();
    QApplication::processEvents();
    for (int refresh = 0; refresh < refreshes; ++refresh)
    {
        const QString state = refresh % 2 ? QStringLiteral("paused") : QStringLiteral("running");
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < rows; ++i)
            model.item(i)->setText(QStringLiteral("Macro %1 (%2)\nWaiting for the benchmark").arg(i).arg(state));
        view.repaint();
        const qint64 nanoseconds = timer.nsecsElapsed();
        std::printf("%.9f\n", double(nanoseconds) / 1e9);
    }
    std::fflush(stdout);
    return 0;
}
