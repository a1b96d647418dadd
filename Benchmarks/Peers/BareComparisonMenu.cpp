// The bare peer of opening a condition pane's comparison pop-up: a plain Qt Widgets program that
// fills a QMenu with the 32 comparison titles read from a file (one a line), pops it up until it
// shows and draws it, `count` times, and prints the median milliseconds. Links nothing of ours.
#include <algorithm>
#include <cstdio>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc < 3)
        return 2;
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const QStringList titles = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const int count = std::atoi(argv[2]);
    QWidget window;
    window.resize(600, 300);
    window.show();
    QMenu menu(&window);
    std::vector<double> times;
    for (int i = 0; i < count; ++i)
    {
        QElapsedTimer timer;
        timer.start();
        menu.clear();
        for (const QString& title : titles)
            menu.addAction(title)->setCheckable(true);
        menu.popup(QPoint(100, 100));
        while (!menu.isVisible())
            QCoreApplication::processEvents();
        QImage canvas(menu.size(), QImage::Format_ARGB32_Premultiplied);
        menu.render(&canvas);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        menu.hide();
        QCoreApplication::processEvents();
    }
    std::sort(times.begin(), times.end());
    std::printf("%f\n", times.empty() ? 0.0 : times[times.size() / 2]);
    return 0;
}
