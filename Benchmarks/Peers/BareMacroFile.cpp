// The bare peers of the editor's benchmark, with default settings and nothing of ours linked:
//
//   BareMacroFile --tree FILE         a plain Qt Widgets program that reads a macro file with
//                                     libplist and shows its macros' names, by group, in a
//                                     QTreeView
//   BareMacroFile --write FILE OUT    parses FILE with libplist, then writes it to OUT with
//                                     libplist's binary writer; prints the write's milliseconds
//   BareMacroFile --splitter FILE     reads FILE with libplist and shows a window of three
//                                     QListViews in a QSplitter (the group names, every macro's
//                                     name, the first group's macros); each line on its standard
//                                     input opens one more such window over the same names
//   BareMacroFile --list FILE         reads FILE with libplist and shows every macro's name in a
//                                     QListView; prints the monotonic clock's microseconds once
//                                     the list's first paint is done
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <unistd.h>

#include <plist/plist.h>

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QListView>
#include <QSocketNotifier>
#include <QSplitter>
#include <QStringListModel>
#include <QStandardItemModel>
#include <QTreeView>

namespace
{
QString StringOf(plist_t node)
{
    if (!node || plist_get_node_type(node) != PLIST_STRING)
        return {};
    char* value = nullptr;
    plist_get_string_val(node, &value);
    QString text = QString::fromUtf8(value);
    std::free(value);
    return text;
}

plist_t Parse(const char* path)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray bytes = file.readAll();
    plist_t root = nullptr;
    plist_from_memory(bytes.constData(), uint32_t(bytes.size()), &root);
    return root;
}

int Write(const char* path, const char* out)
{
    plist_t root = Parse(path);
    if (!root)
        return 1;
    timespec start, end;
    clock_gettime(CLOCK_MONOTONIC, &start);
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &bytes, &length);
    FILE* file = std::fopen(out, "wb");
    const bool written = file && std::fwrite(bytes, 1, length, file) == length && std::fflush(file) == 0 &&
                         ::fsync(fileno(file)) == 0;
    if (file)
        std::fclose(file);
    clock_gettime(CLOCK_MONOTONIC, &end);
    plist_to_bin_free(bytes);
    plist_free(root);
    if (!written)
        return 1;
    std::printf("%f\n", double(end.tv_sec - start.tv_sec) * 1e3 + double(end.tv_nsec - start.tv_nsec) / 1e6);
    return 0;
}

int Tree(int argc, char** argv)
{
    QApplication app(argc, argv);
    plist_t root = Parse(argv[2]);
    if (!root)
        return 1;
    QStandardItemModel model;
    model.setHorizontalHeaderLabels({QStringLiteral("Macros")});
    plist_t groups = plist_dict_get_item(root, "MacroGroups");
    const uint32_t groupCount = groups ? plist_array_get_size(groups) : 0;
    for (uint32_t g = 0; g < groupCount; ++g)
    {
        plist_t group = plist_array_get_item(groups, g);
        auto* groupItem = new QStandardItem(StringOf(plist_dict_get_item(group, "Name")));
        plist_t macros = plist_dict_get_item(group, "Macros");
        const uint32_t macroCount = macros ? plist_array_get_size(macros) : 0;
        for (uint32_t m = 0; m < macroCount; ++m)
            groupItem->appendRow(new QStandardItem(StringOf(plist_dict_get_item(plist_array_get_item(macros, m), "Name"))));
        model.appendRow(groupItem);
    }
    plist_free(root);
    QTreeView view;
    view.setWindowTitle(QStringLiteral("Bare Macro Tree"));
    view.setModel(&model);
    view.expandAll();
    view.resize(720, 480);
    view.show();
    return app.exec();
}
// Prints when the watched viewport's first paint has ended (the print is queued behind it).
class FirstPaintPrinter : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !mDone)
        {
            mDone = true;
            QMetaObject::invokeMethod(
                this,
                [] {
                    timespec now;
                    clock_gettime(CLOCK_MONOTONIC, &now);
                    std::printf("%lld\n", (long long)now.tv_sec * 1000000 + now.tv_nsec / 1000);
                    std::fflush(stdout);
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool mDone = false;
};

int List(int argc, char** argv)
{
    QApplication app(argc, argv);
    plist_t root = Parse(argv[2]);
    if (!root)
        return 1;
    QStringList names;
    plist_t groups = plist_dict_get_item(root, "MacroGroups");
    const uint32_t groupCount = groups ? plist_array_get_size(groups) : 0;
    for (uint32_t g = 0; g < groupCount; ++g)
    {
        plist_t macros = plist_dict_get_item(plist_array_get_item(groups, g), "Macros");
        const uint32_t macroCount = macros ? plist_array_get_size(macros) : 0;
        for (uint32_t m = 0; m < macroCount; ++m)
            names << StringOf(plist_dict_get_item(plist_array_get_item(macros, m), "Name"));
    }
    plist_free(root);
    QStringListModel model(names);
    QListView view;
    view.setWindowTitle(QStringLiteral("Bare Macro List"));
    view.setModel(&model);
    FirstPaintPrinter printer;
    view.viewport()->installEventFilter(&printer);
    view.resize(720, 480);
    view.show();
    return app.exec();
}

int Splitter(int argc, char** argv)
{
    QApplication app(argc, argv);
    plist_t root = Parse(argv[2]);
    if (!root)
        return 1;
    QStringList groupNames;
    QStringList macroNames;
    QStringList firstGroup;
    plist_t groups = plist_dict_get_item(root, "MacroGroups");
    const uint32_t groupCount = groups ? plist_array_get_size(groups) : 0;
    for (uint32_t g = 0; g < groupCount; ++g)
    {
        plist_t group = plist_array_get_item(groups, g);
        groupNames << StringOf(plist_dict_get_item(group, "Name"));
        plist_t macros = plist_dict_get_item(group, "Macros");
        const uint32_t macroCount = macros ? plist_array_get_size(macros) : 0;
        for (uint32_t m = 0; m < macroCount; ++m)
        {
            const QString name = StringOf(plist_dict_get_item(plist_array_get_item(macros, m), "Name"));
            macroNames << name;
            if (g == 0)
                firstGroup << name;
        }
    }
    plist_free(root);
    QStringListModel groupModel(groupNames);
    QStringListModel macroModel(macroNames);
    QStringListModel firstModel(firstGroup);
    const auto open = [&] {
        auto* splitter = new QSplitter;
        splitter->setAttribute(Qt::WA_DeleteOnClose);
        splitter->setWindowTitle(QStringLiteral("Bare Macro Splitter"));
        for (QStringListModel* model : {&groupModel, &macroModel, &firstModel})
        {
            auto* view = new QListView(splitter);
            view->setModel(model);
        }
        splitter->resize(1100, 640);
        splitter->show();
    };
    open();
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char bytes[64];
        const ssize_t count = ::read(0, bytes, sizeof bytes);
        if (count <= 0)
        {
            input.setEnabled(false);
            return;
        }
        for (ssize_t i = 0; i < count; ++i)
            if (bytes[i] == '\n')
                open();
    });
    return app.exec();
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--write") == 0)
        return Write(argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "--tree") == 0)
        return Tree(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--list") == 0)
        return List(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--splitter") == 0)
        return Splitter(argc, argv);
    return 2;
}
