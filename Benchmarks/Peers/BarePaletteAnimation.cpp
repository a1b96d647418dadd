// The bare peer of the palette animation benchmark: a frameless Qt::Tool window animated with
// QPropertyAnimation over its geometry, from the icon's rectangle to the list's, 0.22 s on the
// in-out curve, as many times as asked. For each run it prints "frames N" (the geometry's
// changes during the run) on its standard output, and before it "step MS" for each change: the
// time of the geometry change with the repaint and its flush to the server that follow it, taken
// as the palette's benchmark takes its own steps. Arguments: X Y FROM_W FROM_H TO_W TO_H RUNS.
// A program of its own, linked with Qt alone.
#include <chrono>
#include <ctime>
#include <cstdio>

#include <QApplication>
#include <QEasingCurve>
#include <QPropertyAnimation>
#include <QWidget>

namespace
{
double ThreadCpuMs()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Each change of the geometry timed with the repaint and flush Qt would run next: its wall time
// ("step") and the main thread's processor time in it ("cpu").
class TimedGeometryAnimation : public QPropertyAnimation
{
public:
    using QPropertyAnimation::QPropertyAnimation;

protected:
    void updateCurrentValue(const QVariant& value) override
    {
        const double cpu = ThreadCpuMs();
        const auto start = std::chrono::steady_clock::now();
        QPropertyAnimation::updateCurrentValue(value);
        QCoreApplication::sendPostedEvents();
        std::printf("step %.4f\n", std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        std::printf("cpu %.4f\n", ThreadCpuMs() - cpu);
    }
};
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 8)
        return 2;
    const int x = atoi(argv[1]), y = atoi(argv[2]);
    const QRect from(x, y, atoi(argv[3]), atoi(argv[4]));
    const QRect to(x, y, atoi(argv[5]), atoi(argv[6]));
    int runs = atoi(argv[7]);
    QWidget window(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window.setGeometry(from);
    window.show();
    TimedGeometryAnimation animation(&window, "geometry");
    animation.setDuration(220);
    animation.setEasingCurve(QEasingCurve::InOutQuad);
    int frames = 0;
    QObject::connect(&animation, &QVariantAnimation::valueChanged, [&] { ++frames; });
    const auto start = [&] {
        frames = 0;
        window.setGeometry(from);
        animation.setStartValue(from);
        animation.setEndValue(to);
        animation.start();
    };
    QObject::connect(&animation, &QAbstractAnimation::finished, [&] {
        std::printf("frames %d\n", frames);
        std::fflush(stdout);
        if (--runs <= 0)
            app.quit();
        else
            start();
    });
    start();
    return app.exec();
}
