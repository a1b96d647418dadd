// The bare peer of the summary benchmark: a minimal Qt Widgets program that sets the HTML of a
// file into a QTextBrowser and draws it, ITERATIONS times, and prints the median milliseconds of
// one setting, layout and drawing. Started by the benchmark with the HTML our summaries gave;
// never linked into anything of ours.
//   BareSummaryBrowser FILE ITERATIONS
#include <algorithm>
#include <cstdio>
#include <vector>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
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
    const QString html = QString::fromUtf8(file.readAll());
    const int iterations = std::max(1, arguments[2].toInt());
    QTextBrowser browser;
    browser.resize(600, 800);
    QImage canvas(600, 800, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> times;
    for (int i = 0; i <= iterations; ++i)
    {
        QElapsedTimer timer;
        timer.start();
        browser.setHtml(html);
        browser.document()->setTextWidth(580);
        browser.document()->documentLayout()->documentSize();
        QPainter painter(&canvas);
        browser.document()->drawContents(&painter, QRectF(0, 0, 600, 800));
        painter.end();
        if (i > 0) // the first setting loads fonts and image readers
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    std::printf("%.3f\n", times[times.size() / 2]);
    return 0;
}
