// The bare peer of the application launcher benchmark: a minimal Qt Widgets program, started
// before the measurement, that on "show WIDTH HEIGHT" (a line on its standard input) maps a
// frameless window of that size titled "Quavrel Application Launcher" holding a QListView of the
// same 2,000 names (Peers/LauncherNames.h) with the icons of their desktop entries, read from the
// icon files the benchmark wrote (the folder named by its first argument), and activates it; on
// "close" it closes it. It prints "ready" once its input is watched. Never linked into anything
// of ours.
#include <memory>
#include <vector>

#include <QApplication>
#include <QListView>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <QWidget>

#include "BarePipePeer.h"
#include "LauncherNames.h"

int main(int argc, char** argv)
{
    const QString icons = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    return BarePipePeer::Run(argc, argv,
                             [icons](const QByteArray& arguments) -> std::unique_ptr<QWidget>
                             {
                                 const QSize size = BarePipePeer::ParseSize(arguments);
                                 if (size.isEmpty())
                                     return nullptr;
                                 auto window = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
                                 window->setWindowTitle(QStringLiteral("Quavrel Application Launcher"));
                                 window->resize(size);
                                 auto* model = new QStandardItemModel(window.get());
                                 static const QStringList names = LauncherBenchmarkNames(2000);
                                 // The 26 icons are loaded once and shared, as a program keeps them.
                                 static std::vector<QIcon> shared;
                                 if (shared.empty())
                                     for (int i = 0; i < 26; ++i)
                                         shared.push_back(QIcon(icons + QStringLiteral("/qvbench-launch-%1.png").arg(i)));
                                 for (int i = 0; i < names.size(); ++i)
                                     model->appendRow(new QStandardItem(shared[size_t(i % 26)], names[i]));
                                 auto* list = new QListView(window.get());
                                 list->setViewMode(QListView::IconMode);
                                 list->setFlow(QListView::LeftToRight);
                                 list->setWrapping(false);
                                 list->setIconSize(QSize(128, 128));
                                 list->setUniformItemSizes(true);
                                 list->setModel(model);
                                 auto* layout = new QVBoxLayout(window.get());
                                 layout->addWidget(list);
                                 window->show();
                                 window->activateWindow();
                                 return window;
                             });
}
