// The bare peer of the action rows benchmark: a minimal Qt Widgets program that, ITERATIONS
// times, builds a QScrollArea of one row widget per line of a file (the action titles the
// editor showed), each an icon label, a title label and a tool button, and draws it at the
// list's size; it prints the median milliseconds of one round. With EXISTING, each round first
// shows that many rows untimed and times adding the file's rows to them. Never linked into
// anything of ours.
//   BareActionRows FILE ITERATIONS [EXISTING]
#include <algorithm>
#include <cstdio>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QToolButton>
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
    const int existing = arguments.size() > 3 && !arguments[3].startsWith(u'-') ? arguments[3].toInt() : 0;
    QPixmap icon(16, 16);
    icon.fill(Qt::darkGray);
    QImage canvas(600, 800, QImage::Format_ARGB32_Premultiplied);
    const auto addRow = [&](QVBoxLayout* rows, const QString& title) {
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        auto* image = new QLabel;
        image->setPixmap(icon);
        line->addWidget(image);
        line->addWidget(new QLabel(title), 1);
        line->addWidget(new QToolButton);
        rows->addWidget(row);
    };
    std::vector<double> times;
    for (int i = 0; i <= iterations; ++i)
    {
        QElapsedTimer timer;
        timer.start();
        QScrollArea area;
        area.resize(600, 800);
        auto* content = new QWidget;
        auto* rows = new QVBoxLayout(content);
        if (existing > 0)
        {
            for (int n = 0; n < existing; ++n)
                addRow(rows, QStringLiteral("Step %1").arg(n + 1));
            area.setWidget(content);
            area.render(&canvas);
            timer.restart();
        }
        for (const QString& title : titles)
            addRow(rows, title);
        if (existing == 0)
            area.setWidget(content);
        area.render(&canvas);
        if (i > 0) // the first round loads fonts
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    std::printf("%.3f\n", times[times.size() / 2]);
    return 0;
}
