// The bare peer of the file panel benchmark: a minimal Qt Widgets program, started before the
// measurement, that on "show FOLDER" (a line on its standard input) opens Qt's own file dialog
// titled "Pick the inputs" for several files in that folder and activates it, and on "close"
// closes it again. It prints "ready" once its input is watched. Never linked into anything of
// ours.
#include <memory>

#include <unistd.h>

#include <QApplication>
#include <QFileDialog>
#include <QSocketNotifier>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    std::unique_ptr<QFileDialog> panel;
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
                             if (line.startsWith("show "))
                             {
                                 panel = std::make_unique<QFileDialog>();
                                 panel->setOption(QFileDialog::DontUseNativeDialog, true);
                                 panel->setFileMode(QFileDialog::ExistingFiles);
                                 panel->setWindowTitle(QStringLiteral("Pick the inputs"));
                                 panel->setDirectory(QString::fromLocal8Bit(line.mid(5)));
                                 panel->open();
                                 panel->activateWindow();
                             }
                             else if (line == "close")
                                 panel.reset();
                         }
                     });
    if (::write(STDOUT_FILENO, "ready\n", 6) != 6)
        return 1;
    return app.exec();
}
