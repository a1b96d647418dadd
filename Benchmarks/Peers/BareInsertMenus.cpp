// The bare peer of the Insert Token menu: a plain Qt Widgets program that reads the menu's titles
// from a file (one per line, "depth<TAB>title", a submenu's items one deeper), fills a QMenu with
// them as plain QActions and pops it up until it shows, `count` times; then filters the 500
// variable titles by QString::contains for one typed character, rebuilding that submenu's items.
// Prints the mean milliseconds of the opening and of the filtering. Links nothing of ours.
#include <cstdio>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QStringList>

namespace
{
struct Line
{
    int depth;
    QString title;
};

void Fill(QMenu* menu, const std::vector<Line>& lines, size_t& index, int depth)
{
    while (index < lines.size() && lines[index].depth == depth)
    {
        const Line& line = lines[index++];
        if (index < lines.size() && lines[index].depth > depth)
            Fill(menu->addMenu(line.title), lines, index, depth + 1);
        else
            menu->addAction(line.title);
    }
}
} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc < 4)
        return 2;
    QFile file(QString::fromLocal8Bit(argv[1]));
    QFile variablesFile(QString::fromLocal8Bit(argv[2]));
    const int count = std::atoi(argv[3]);
    if (!file.open(QIODevice::ReadOnly) || !variablesFile.open(QIODevice::ReadOnly) || count <= 0)
        return 2;
    std::vector<Line> lines;
    for (const QString& row : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts))
        lines.push_back({row.section(u'\t', 0, 0).toInt(), row.section(u'\t', 1)});
    const QStringList variables = QString::fromUtf8(variablesFile.readAll()).split(u'\n', Qt::SkipEmptyParts);

    double openTotal = 0;
    for (int i = 0; i < count; ++i)
    {
        QMenu menu;
        QElapsedTimer timer;
        timer.start();
        size_t index = 0;
        Fill(&menu, lines, index, 0);
        menu.popup(QPoint(100, 100));
        while (!menu.isVisible())
            QCoreApplication::processEvents();
        openTotal += double(timer.nsecsElapsed()) / 1e6;
        menu.hide();
        QCoreApplication::processEvents();
    }
    double filterTotal = 0;
    for (int i = 0; i < count; ++i)
    {
        QMenu menu;
        for (const QString& name : variables)
            menu.addAction(name);
        menu.popup(QPoint(100, 100));
        while (!menu.isVisible())
            QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        const QString search = QStringLiteral("1");
        menu.clear();
        QList<QAction*> kept;
        for (const QString& name : variables)
            if (name.contains(search, Qt::CaseInsensitive))
                kept << new QAction(name, &menu);
        menu.addActions(kept);
        QCoreApplication::processEvents();
        filterTotal += double(timer.nsecsElapsed()) / 1e6;
        menu.hide();
        QCoreApplication::processEvents();
    }
    std::printf("%f %f\n", openTotal / count, filterTotal / count);
    return 0;
}
