// The bare peer of the application switcher benchmark: a minimal Qt Widgets program, started
// before the measurement, that on "show WIDTH HEIGHT" (a line on its standard input) maps a
// frameless window of that size titled "Quavrel Application Switcher" holding a QListView of the
// same fifty names with the generic application icon, and activates it; on "close" it closes it.
// It prints "ready" once its input is watched. Never linked into anything of ours.
#include <memory>

#include <QApplication>
#include <QListView>
#include <QStandardItemModel>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>

#include "BarePipePeer.h"

int main(int argc, char** argv)
{
    return BarePipePeer::Run(argc, argv,
                             [](const QByteArray& arguments) -> std::unique_ptr<QWidget>
                             {
                                 const QSize size = BarePipePeer::ParseSize(arguments);
                                 if (size.isEmpty())
                                     return nullptr;
                                 auto window = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
                                 window->setWindowTitle(QStringLiteral("Quavrel Application Switcher"));
                                 window->resize(size);
                                 auto* model = new QStandardItemModel(window.get());
                                 const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_DesktopIcon);
                                 for (int i = 1; i <= 50; ++i)
                                     model->appendRow(new QStandardItem(icon, QStringLiteral("App%1").arg(i)));
                                 auto* list = new QListView(window.get());
                                 list->setViewMode(QListView::IconMode);
                                 list->setIconSize(QSize(64, 64));
                                 list->setModel(model);
                                 auto* layout = new QVBoxLayout(window.get());
                                 layout->addWidget(list);
                                 window->show();
                                 window->activateWindow();
                                 return window;
                             });
}
