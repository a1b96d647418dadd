// The bare peer of the macro editor benchmark: a minimal Qt Widgets program that, ITERATIONS
// times, builds a QScrollArea of one QLabel row per line of a file (the action titles the
// editor showed) and draws it at the pane's size, and prints the median milliseconds of one
// round. Never linked into anything of ours.
//   BareActionTitleRows FILE ITERATIONS
#include <algorithm>
#include <cstdio>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 3)
        return 2;
    QFile file(arguments[1]);
    if (!file.open(QIODevice::ReadOnly))
        return 3;
    const QStringList titles = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    const int iterations = std::max(1, arguments[2].toInt());
    QImage canvas(600, 800, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> times;
    for (int i = 0; i <= iterations; ++i)
    {
        QElapsedTimer timer;
        timer.start();
        QScrollArea area;
        area.resize(600, 800);
        auto* content = new QWidget;
        auto* rows = new QVBoxLayout(content);
        for (const QString& title : titles)
            rows->addWidget(new QLabel(title));
        area.setWidget(content);
        area.render(&canvas);
        if (i > 0) // the first round loads fonts
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    std::printf("%.3f\n", times[times.size() / 2]);
    return 0;
}
