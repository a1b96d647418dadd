// The bare peer of the pick-by-name window benchmark: a minimal Qt Widgets program, started
// before the measurement, that on "show WIDTH HEIGHT" maps a frameless window of that size
// titled "Trigger Macro By Name" with a QLineEdit over a QListView of the same entries and
// activates it, and on "close" closes it again. It prints "ready" once its input is watched.
// Never linked into anything of ours.
#include <memory>

#include <QLineEdit>
#include <QListView>
#include <QStringListModel>
#include <QWidget>

#include "BarePipePeer.h"
#include "PickByNameWindowEntries.h"

int main(int argc, char** argv)
{
    QStringListModel model(PickByNameWindowEntries::Names());
    return BarePipePeer::Run(argc, argv,
                             [&model](const QByteArray& arguments) -> std::unique_ptr<QWidget>
                             {
                                 const QSize size = BarePipePeer::ParseSize(arguments);
                                 if (size.isEmpty())
                                     return nullptr;
                                 auto window = std::make_unique<QWidget>(
                                     nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
                                 window->setWindowTitle(QStringLiteral("Trigger Macro By Name"));
                                 window->resize(size);
                                 auto* field = new QLineEdit(window.get());
                                 field->setGeometry(14, 12, size.width() - 28, 30);
                                 auto* list = new QListView(window.get());
                                 list->setModel(&model);
                                 list->setGeometry(1, 53, 400, std::max(0, size.height() - 61));
                                 window->show();
                                 field->setFocus();
                                 return window;
                             });
}
