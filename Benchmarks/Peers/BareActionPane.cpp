// The bare peer of the action pane benchmark: a minimal Qt Widgets program that, ITERATIONS
// times, builds the controls of the Set Action Delay pane in code (three combo boxes, a line
// edit holding the file's text and a read-only text box below), shows them at the pane's size
// and draws them; it prints the median milliseconds of one round. Never linked into anything of
// ours.
//   BareActionPane FILE ITERATIONS
#include <algorithm>
#include <cstdio>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QTextEdit>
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
    const QStringList kinds{"Between Actions", "Copy/Paste", "Drag", "Large Text Display", "Simulate Command Keystroke",
                            "Simulate Dead Key", "Simulate Modifiers", "Simulate Normal Keystroke"};
    QImage canvas(600, 300, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> times;
    for (int i = 0; i <= iterations; ++i)
    {
        QElapsedTimer timer;
        timer.start();
        QWidget pane;
        pane.resize(600, 97);
        auto* reset = new QComboBox(&pane);
        reset->addItems({"Set", "Reset"});
        reset->setGeometry(15, 35, 60, 17);
        auto* kind = new QComboBox(&pane);
        kind->addItems(kinds);
        kind->setGeometry(80, 35, 180, 17);
        auto* field = new QLineEdit(value, &pane);
        field->setGeometry(265, 31, 120, 22);
        auto* permanence = new QComboBox(&pane);
        permanence->addItems({"for this macro", "permanently"});
        permanence->setGeometry(390, 35, 160, 17);
        auto* result = new QTextEdit(&pane);
        result->setReadOnly(true);
        result->setGeometry(20, 60, 560, 22);
        pane.show();
        pane.render(&canvas);
        if (i > 0) // the first round loads fonts
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    std::printf("%.3f\n", times[times.size() / 2]);
    return 0;
}
