// The bare peer of the found-image overlay benchmark: a Qt Widgets program of its own, with Qt's
// defaults. On each "run" line on its standard input it maps one transparent, frameless,
// click-through tool window over each screen (the frames "x,y,width,height" it is given, as the
// monitors the benchmark made), each painting the boxes of the 100 matches that fall on it with
// QPainter, and answers with the milliseconds from the command until every window has painted
// once; then it closes them.
#include <cstdio>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QSocketNotifier>
#include <QWidget>

#include <unistd.h>

namespace
{
class BoxesWindow final : public QWidget
{
public:
    BoxesWindow(const QRect& screen, const std::vector<QRect>& boxes)
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus),
          mBoxes(boxes)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setGeometry(screen);
    }
    bool painted = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        for (const QRect& box : mBoxes)
            if (box.intersects(geometry()))
                painter.fillRect(box.translated(-geometry().topLeft()), QColor(0, 255, 0, 128));
        painted = true;
    }

private:
    std::vector<QRect> mBoxes;
};
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::vector<QRect> screens;
    for (int i = 1; i < argc; ++i)
    {
        const QStringList parts = QString::fromLocal8Bit(argv[i]).split(u',');
        if (parts.size() == 4)
            screens.emplace_back(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt());
    }
    std::vector<QRect> boxes;
    QRect all;
    for (const QRect& screen : screens)
        all |= screen;
    for (int i = 0; i < 100; ++i)
        boxes.emplace_back(all.x() + (i * 97) % (all.width() - 40), all.y() + (i * 53) % (all.height() - 30), 40, 30);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char line[64] = {};
        const ssize_t got = read(STDIN_FILENO, line, sizeof line - 1);
        if (got <= 0)
        {
            app.quit();
            return;
        }
        QElapsedTimer timer;
        timer.start();
        std::vector<BoxesWindow*> windows;
        for (const QRect& screen : screens)
        {
            windows.push_back(new BoxesWindow(screen, boxes));
            windows.back()->show();
        }
        const auto allPainted = [&] {
            for (const BoxesWindow* window : windows)
                if (!window->painted)
                    return false;
            return true;
        };
        while (!allPainted() && timer.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        std::printf("%.3f\n", double(timer.nsecsElapsed()) / 1e6);
        std::fflush(stdout);
        for (BoxesWindow* window : windows)
            delete window;
        QCoreApplication::processEvents();
    });
    std::printf("ready %d\n", int(screens.size()));
    std::fflush(stdout);
    return app.exec();
}
