// The bare peer of opening the editor's main menu: a plain Qt Widgets program that builds a menu
// bar from the same menu file with QJsonDocument (every item a QAction, enabled, no validation)
// and pops the first menu up `count` times, each until it shows, printing the mean milliseconds.
// Links nothing of ours.
#include <cstdio>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace
{
void Fill(QMenu* menu, const QJsonArray& items)
{
    for (const QJsonValue& value : items)
    {
        const QJsonObject item = value.toObject();
        if (item.value(QStringLiteral("separator")).toBool())
            menu->addSeparator();
        else if (item.value(QStringLiteral("submenu")).isObject())
            Fill(menu->addMenu(item.value(QStringLiteral("title")).toString()),
                 item.value(QStringLiteral("submenu")).toObject().value(QStringLiteral("items")).toArray());
        else
            menu->addAction(item.value(QStringLiteral("title")).toString());
    }
}
} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc < 3)
        return 2;
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const int count = std::atoi(argv[2]);
    QMainWindow window;
    for (const QJsonValue& value : QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("menus")).toArray())
        Fill(window.menuBar()->addMenu(value.toObject().value(QStringLiteral("title")).toString()),
             value.toObject().value(QStringLiteral("items")).toArray());
    window.resize(600, 400);
    window.show();
    QMenu* menu = window.menuBar()->actions().front()->menu();
    double total = 0;
    for (int i = 0; i < count; ++i)
    {
        QElapsedTimer timer;
        timer.start();
        menu->popup(QPoint(100, 100));
        while (!menu->isVisible())
            QCoreApplication::processEvents();
        total += double(timer.nsecsElapsed()) / 1e6;
        menu->hide();
        QCoreApplication::processEvents();
    }
    std::printf("%f\n", total / count);
    return 0;
}
