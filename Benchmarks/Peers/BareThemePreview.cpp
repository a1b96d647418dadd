// The bare peer of the theme editor benchmark: a minimal Qt Widgets program that, ITERATIONS
// times, makes a new window painting one labelled rounded rectangle per line of a file (the
// twelve names the preview showed) and draws it, and prints the median milliseconds of one
// round. Never linked into anything of ours.
//   BareThemePreview FILE ITERATIONS
#include <algorithm>
#include <cstdio>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QWidget>

namespace
{
class Preview : public QWidget
{
public:
    explicit Preview(QStringList names) : mNames(std::move(names)) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), QColor(150, 150, 150));
        for (int i = 0; i < int(mNames.size()); ++i)
        {
            const QRectF box(20, 20 + i * 22, 200, 20);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(20, 20, 20, 224));
            painter.drawRoundedRect(box, 4, 4);
            painter.setPen(Qt::white);
            painter.drawText(box.adjusted(6, 0, -6, 0), Qt::AlignLeft | Qt::AlignVCenter, mNames[i]);
        }
    }

private:
    QStringList mNames;
};
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 3)
        return 2;
    QFile file(arguments[1]);
    if (!file.open(QIODevice::ReadOnly))
        return 3;
    const QStringList names = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    const int iterations = std::max(1, arguments[2].toInt());
    QImage canvas(280, 330, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> times;
    for (int i = 0; i <= iterations; ++i)
    {
        QElapsedTimer timer;
        timer.start();
        Preview window(names);
        window.resize(280, 330);
        window.show();
        window.render(&canvas);
        if (i > 0) // the first round loads fonts
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    std::printf("%.3f\n", times[times.size() / 2]);
    return 0;
}
