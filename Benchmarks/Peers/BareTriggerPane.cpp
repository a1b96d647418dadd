// The bare peer of the trigger pane benchmark: a minimal Qt Widgets program that, ITERATIONS
// times, takes a group of widgets out of a window of the editor pane's size and puts in its place
// a group of the periodic pane's size and kinds (a count field with the file's text, a spin box,
// a combo box of units, two time edits, seven check boxes and three labels), then draws the
// window; it prints the median milliseconds of one round. Never linked into anything of ours.
//   BareTriggerPane FILE ITERATIONS
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimeEdit>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 3)
        return 2;
    QFile file(arguments[1]);
    if (!file.open(QIODevice::ReadOnly))
        return 3;
    const QString value = QString::fromUtf8(file.readAll());
    const int iterations = std::max(1, arguments[2].toInt());
    QWidget window;
    window.resize(600, 800);
    window.show();
    QImage canvas(600, 800, QImage::Format_ARGB32_Premultiplied);
    std::unique_ptr<QWidget> group;
    std::vector<double> times;
    for (int i = 0; i <= iterations; ++i)
    {
        // Untimed: the old group, a line edit and a combo box as the hot-key pane has.
        group = std::make_unique<QWidget>(&window);
        group->setGeometry(20, 100, 558, 60);
        new QLineEdit(group.get());
        new QComboBox(group.get());
        group->show();
        QElapsedTimer timer;
        timer.start();
        group.reset();
        group = std::make_unique<QWidget>(&window);
        group->setGeometry(20, 100, 558, 92);
        auto* count = new QLineEdit(value, group.get());
        count->setGeometry(80, 4, 60, 22);
        (new QSpinBox(group.get()))->setGeometry(142, 4, 19, 24);
        auto* units = new QComboBox(group.get());
        units->addItems({"hundredths", "seconds", "minutes", "hours"});
        units->setGeometry(168, 4, 130, 26);
        (new QTimeEdit(group.get()))->setGeometry(80, 34, 100, 22);
        (new QTimeEdit(group.get()))->setGeometry(230, 34, 100, 22);
        const QStringList days{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
        for (int d = 0; d < 7; ++d)
        {
            auto* box = new QCheckBox(days[d], group.get());
            box->setChecked(true);
            box->setGeometry(24 + d * 62, 66, 60, 22);
        }
        (new QLabel(QStringLiteral("Every"), group.get()))->setGeometry(24, 6, 54, 18);
        (new QLabel(QStringLiteral("from"), group.get()))->setGeometry(24, 36, 54, 18);
        (new QLabel(QStringLiteral("to"), group.get()))->setGeometry(196, 36, 30, 18);
        group->show();
        window.render(&canvas);
        if (i > 0) // the first round loads fonts
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    std::printf("%.3f\n", times[times.size() / 2]);
    return 0;
}
