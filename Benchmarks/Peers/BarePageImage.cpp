// The bare peer of the Copy as Image benchmark: a minimal Qt program that loads the HTML of a file
// into a QTextDocument laid out at WIDTH, then ITERATIONS times draws the whole document into a
// new image of its size, and prints the median milliseconds of one drawing and then those of its
// first drawing (which lays the document out). Started by the benchmark with the page the Macros
// window showed; never linked into anything of ours.
//   BarePageImage FILE WIDTH ITERATIONS
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextDocument>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 4)
        return 2;
    QFile file(arguments[1]);
    if (!file.open(QIODevice::ReadOnly))
        return 3;
    const double width = std::max(1, arguments[2].toInt());
    const int iterations = std::max(1, arguments[3].toInt());
    QTextDocument document;
    document.setHtml(QString::fromUtf8(file.readAll()));
    document.setTextWidth(width);
    std::vector<double> times;
    double first = 0;
    for (int i = 0; i <= iterations; ++i)
    {
        QElapsedTimer timer;
        timer.start();
        const double height = std::max(1.0, document.size().height());
        QImage image(QSize(int(width), int(std::ceil(height))), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        document.drawContents(&painter, QRectF(0, 0, width, height));
        painter.end();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (i > 0) // the first drawing loads fonts and lays the document out
            times.push_back(ms);
        else
            first = ms;
    }
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    std::printf("%.3f %.3f\n", times[times.size() / 2], first);
    return 0;
}
