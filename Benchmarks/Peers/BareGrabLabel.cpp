// The bare peer of the hot-key field's key benchmark: a minimal Qt Widgets window with a QLabel.
// Told "grab" on standard input, it takes an active keyboard grab and says "ready" once the grab
// holds; the next key it is given sets the label, is said as "label <text>" on standard output,
// and lets the grab go, as the field lets go after one key. A program of its own, never linked
// into anything of Quavrel's.
#include <cstdio>

#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QSocketNotifier>
#include <QTimer>
#include <QWindow>

namespace
{
class GrabLabel final : public QLabel
{
protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const QString text = event->text().toUpper();
        if (text.isEmpty())
            return;
        setText(text);
        std::printf("label %s\n", text.toUtf8().constData());
        std::fflush(stdout);
        windowHandle()->setKeyboardGrabEnabled(false);
    }
};
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    GrabLabel label;
    label.setWindowTitle(QStringLiteral("Bare Grab Label"));
    label.resize(300, 26);
    label.show();
    // The grab needs the window viewable; it is asked again until the server grants it.
    QTimer retry;
    QObject::connect(&retry, &QTimer::timeout, [&] {
        if (!label.windowHandle() || !label.windowHandle()->setKeyboardGrabEnabled(true))
            return;
        retry.stop();
        std::printf("ready\n");
        std::fflush(stdout);
    });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[64];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0)
            QCoreApplication::quit();
        else
            retry.start(1);
    });
    std::printf("started\n");
    std::fflush(stdout);
    return app.exec();
}
