// The bare peer of the palette matrix benchmark: a plain QListView over a QStandardItemModel, a
// process of its own with default settings. On every line read from its standard input it makes
// the model anew with the same 1,000 titles and 16-point icons, sets it on the view and lays the
// view out, and answers with the time that took in nanoseconds, so the benchmark can alternate
// it with its own rebuild and both meet the same load.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QListView>
#include <QPixmap>
#include <QStandardItemModel>

int main(int argc, char** argv)
{
    // Off screen, as the benchmark's own side draws.
    std::vector<char*> arguments(argv, argv + argc);
    char platform[] = "-platform", offscreen[] = "offscreen";
    arguments.insert(arguments.begin() + 1, {platform, offscreen});
    int count = int(arguments.size());
    QApplication app(count, arguments.data());
    QImage picture(16, 16, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(40, 110, 220));
    const QIcon icon(QPixmap::fromImage(picture));
    QListView view;
    view.resize(400, 600);
    view.setViewMode(QListView::ListMode);
    std::unique_ptr<QStandardItemModel> model;
    std::string line;
    while (std::getline(std::cin, line))
    {
        const auto start = std::chrono::steady_clock::now();
        auto next = std::make_unique<QStandardItemModel>();
        for (int i = 0; i < 1000; ++i)
            next->appendRow(new QStandardItem(icon, QStringLiteral("Macro number %1").arg(i)));
        view.setModel(next.get());
        view.doItemsLayout();
        model = std::move(next);
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
        std::printf("%lld\n", (long long)ns);
        std::fflush(stdout);
    }
    return 0;
}
