// The bare peer of the status menu benchmark: a minimal Qt Widgets program with one
// QSystemTrayIcon whose context QMenu is emptied and refilled with COUNT titles (its one
// argument, "Macro 0000" and up) each time it is about to show. It prints "ready" once its
// icon is shown and its input is watched, and ends when its input ends. Never linked into
// anything of ours.
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>

#include "BarePipePeer.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 1000;
    QPixmap picture(16, 16);
    picture.fill(Qt::black);
    QMenu menu;
    QObject::connect(&menu, &QMenu::aboutToShow, [&] {
        menu.clear();
        for (int n = 0; n < count; ++n)
            menu.addAction(QStringLiteral("Macro %1").arg(n, 4, 10, QLatin1Char('0')));
    });
    QSystemTrayIcon icon{QIcon(picture)};
    icon.setContextMenu(&menu);
    icon.show();
    return BarePipePeer::ServeLines(app, [](const QByteArray&) {});
}
