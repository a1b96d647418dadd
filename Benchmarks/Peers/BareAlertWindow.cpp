// The bare peer of the alert benchmark: a minimal Qt Widgets program, started before the
// measurement, that on "show WIDTH HEIGHT" (a line on its standard input) maps a window of that
// size titled "Quavrel" with two buttons and activates it, and on "close" closes it again. It
// prints "ready" once its input is watched. Never linked into anything of ours.
#include <memory>

#include <unistd.h>

#include <QApplication>
#include <QPushButton>
#include <QSocketNotifier>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // It lives on between its windows.
    app.setQuitOnLastWindowClosed(false);
    std::unique_ptr<QWidget> window;
    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated,
                     [&]
                     {
                         char buffer[256];
                         const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
                         if (count <= 0)
                         {
                             input.setEnabled(false);
                             app.quit();
                             return;
                         }
                         pending.append(buffer, count);
                         for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n'))
                         {
                             const QList<QByteArray> words = pending.left(end).split(' ');
                             pending.remove(0, end + 1);
                             if (words.value(0) == "show" && words.size() == 3)
                             {
                                 const int width = words[1].toInt();
                                 const int height = words[2].toInt();
                                 window = std::make_unique<QWidget>();
                                 window->setWindowTitle(QStringLiteral("Quavrel"));
                                 window->resize(width, height);
                                 auto* stop = new QPushButton(QStringLiteral("Stop"), window.get());
                                 auto* go = new QPushButton(QStringLiteral("Continue"), window.get());
                                 go->setGeometry(width - 104, height - 42, 90, 28);
                                 stop->setGeometry(width - 200, height - 42, 90, 28);
                                 go->setDefault(true);
                                 window->show();
                                 window->activateWindow();
                             }
                             else if (words.value(0) == "close")
                                 window.reset();
                         }
                     });
    if (::write(STDOUT_FILENO, "ready\n", 6) != 6)
        return 1;
    return app.exec();
}
