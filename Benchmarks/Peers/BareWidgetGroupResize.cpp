// The bare peer of a condition pane growing from its compact to its full form: a plain Qt Widgets
// program with a widget group of the same size (a line edit and two combo boxes over a combo
// box) that shows the two hidden controls, resizes the group from `compact` to `full` points in
// one step and draws it, `count` times, printing the median milliseconds. Links nothing of ours.
//   BareWidgetGroupResize COUNT COMPACT FULL
#include <algorithm>
#include <cstdio>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc < 4)
        return 2;
    const int count = std::atoi(argv[1]);
    const int compact = std::atoi(argv[2]);
    const int full = std::atoi(argv[3]);
    QWidget window;
    window.resize(520, full + 20);
    auto* group = new QWidget(&window);
    auto* name = new QLineEdit(group);
    name->setGeometry(24, 4, 250, 22);
    auto* networks = new QComboBox(group);
    networks->addItem(QStringLiteral("Networks"));
    networks->setGeometry(280, 2, 90, 26);
    auto* connected = new QComboBox(group);
    connected->addItems({QStringLiteral("is connected"), QStringLiteral("is not connected")});
    connected->setGeometry(376, 2, 120, 26);
    auto* selection = new QComboBox(group);
    selection->addItem(QStringLiteral("Network name is"));
    selection->setGeometry(24, full - 30, 300, 26);
    window.show();
    std::vector<double> times;
    QImage canvas(window.size(), QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < count; ++i)
    {
        name->hide();
        connected->hide();
        group->setGeometry(0, 0, 500, compact);
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        name->show();
        connected->show();
        group->setGeometry(0, 0, 500, full);
        window.render(&canvas);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    std::printf("%f\n", times.empty() ? 0.0 : times[times.size() / 2]);
    return 0;
}
