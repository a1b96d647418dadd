// The bare peer of the Macros window's search benchmark: a QListView over a QSortFilterProxyModel
// of the same macros (one line each, dumped by the benchmark: the name, a tab, the match
// strings), on the offscreen platform with default settings. The list shows the names and the
// filter reads the match strings, as the window's list does. For each typed text (one a line) it
// sets the case-insensitive fixed-string filter and repaints the list, timing that alone, and
// prints one line per text: the seconds it took. Never linked into anything of ours.
//   BareMacroSearchList MATCH-STRINGS TYPED
#include <cstdio>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>

namespace
{
QStringList Lines(const char* path)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}
} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc < 3)
        return 2;
    const QStringList macros = Lines(argv[1]);
    const QStringList typed = Lines(argv[2]);
    QStandardItemModel model;
    for (const QString& line : macros)
    {
        const qsizetype tab = line.indexOf(u'\t');
        auto* item = new QStandardItem(line.left(tab));
        item->setData(line.mid(tab + 1), Qt::UserRole);
        model.appendRow(item);
    }
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    proxy.setFilterRole(Qt::UserRole);
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    QListView view;
    view.setModel(&proxy);
    view.resize(300, 548);
    view.show();
    QApplication::processEvents();
    for (const QString& text : typed)
    {
        QElapsedTimer timer;
        timer.start();
        proxy.setFilterFixedString(text);
        view.repaint();
        std::printf("%.9f\n", double(timer.nsecsElapsed()) / 1e9);
    }
    return 0;
}
