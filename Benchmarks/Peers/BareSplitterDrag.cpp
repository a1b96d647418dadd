// The bare peer of the split-view drag benchmark: a minimal Qt Widgets program with two list
// views and a text browser showing the same page in a QSplitter, 1,100 by 570 like the Macros
// window's columns. It drags the second handle back and forth by 3 pixels a step, each step
// laid out and drawn at once, ITERATIONS times, and prints the median milliseconds of one step.
// Never linked into anything of ours.
//   BareSplitterDrag HTML-FILE ITERATIONS
#include <algorithm>
#include <cstdio>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QMouseEvent>
#include <QSplitter>
#include <QStringListModel>
#include <QTextBrowser>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 3)
        return 2;
    QFile file(arguments[1]);
    if (!file.open(QIODevice::ReadOnly))
        return 3;
    const int iterations = std::max(1, arguments[2].toInt());
    QSplitter splitter;
    QStringListModel groups, macros;
    auto* groupList = new QListView;
    groupList->setModel(&groups);
    auto* macroList = new QListView;
    macroList->setModel(&macros);
    auto* detail = new QTextBrowser;
    detail->setHtml(QString::fromUtf8(file.readAll()));
    splitter.addWidget(groupList);
    splitter.addWidget(macroList);
    splitter.addWidget(detail);
    splitter.setHandleWidth(1);
    splitter.resize(1100, 570);
    splitter.setSizes({220, 340, 538});
    splitter.show();
    QCoreApplication::processEvents();

    QSplitterHandle* handle = splitter.handle(2);
    // The handle follows the drag: the mouse is placed in the splitter's coordinates.
    const QPointF start(handle->x(), 200);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(0, 200), splitter.mapToGlobal(start), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &press);
    std::vector<double> times;
    int offset = 0, direction = 3;
    for (int i = 0; i <= iterations; ++i)
    {
        offset += direction;
        if (offset > 150 || offset < -150)
            direction = -direction;
        const QPointF global = splitter.mapToGlobal(QPointF(start.x() + offset, start.y()));
        QElapsedTimer timer;
        timer.start();
        QMouseEvent move(QEvent::MouseMove, handle->mapFromGlobal(global), global, Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(handle, &move);
        splitter.repaint();
        if (i > 0) // the first step lays out and draws everything for the first time
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    // A drag that moved nothing measured nothing.
    if (splitter.sizes().at(1) == 340)
        return 4;
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    std::printf("%.3f\n", times[times.size() / 2]);
    return 0;
}
