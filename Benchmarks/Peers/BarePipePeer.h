// What the bare peers of the benchmarks share: commands as lines on standard input, "ready" once
// the input is watched, the end when it ends. For the engine-window benchmarks, a minimal Qt
// Widgets main that on "show ARGUMENTS" has its own window made and shown, activates it, and on
// "close" closes it again. Header only, so that each peer stays a
// program of its own linked with Qt alone.
#pragma once

#include <functional>
#include <memory>

#include <unistd.h>

#include <QApplication>
#include <QByteArray>
#include <QList>
#include <QSize>
#include <QSocketNotifier>
#include <QWidget>

namespace BarePipePeer
{

// "WIDTH HEIGHT", or an empty size.
inline QSize ParseSize(const QByteArray& arguments)
{
    const QList<QByteArray> words = arguments.split(' ');
    if (words.size() != 2)
        return {};
    return QSize(words[0].toInt(), words[1].toInt());
}

// Hands each line of standard input (without its end) to `onLine` as it comes, prints "ready"
// and runs `app` until its input ends; 1 when "ready" cannot be written.
inline int ServeLines(QApplication& app, const std::function<void(const QByteArray&)>& onLine)
{
    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated,
                     [&]
                     {
                         char buffer[4096];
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
                             const QByteArray line = pending.left(end);
                             pending.remove(0, end + 1);
                             onLine(line);
                         }
                     });
    if (::write(STDOUT_FILENO, "ready\n", 6) != 6)
        return 1;
    return app.exec();
}

// `show` makes and shows the window from the words after "show " (null to ignore the line).
inline int Run(int argc, char** argv, const std::function<std::unique_ptr<QWidget>(const QByteArray&)>& show)
{
    QApplication app(argc, argv);
    // It lives on between its windows.
    app.setQuitOnLastWindowClosed(false);
    std::unique_ptr<QWidget> window;
    return ServeLines(app,
                      [&](const QByteArray& line)
                      {
                          if (line.startsWith("show "))
                          {
                              window = show(line.mid(5));
                              if (window)
                                  window->activateWindow();
                          }
                          else if (line == "close")
                              window.reset();
                      });
}

} // namespace BarePipePeer
