// The bare peer of the clipboard switcher's opening benchmark: a minimal Qt Widgets program,
// started before the measurement, that on "show WIDTH HEIGHT" (a line on its standard input) maps
// a window of that size titled "Clipboard History Switcher" holding a QListView of the same 999
// summaries (Peers/ClipboardSwitcherSummaries.h), each with the generic file icon, and activates
// it; on "close" it closes it. It prints "ready" once its input is watched. Never linked into
// anything of ours.
#include <memory>

#include <QApplication>
#include <QListView>
#include <QStandardItemModel>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>

#include "BarePipePeer.h"
#include "ClipboardSwitcherSummaries.h"

int main(int argc, char** argv)
{
    return BarePipePeer::Run(argc, argv,
                             [](const QByteArray& arguments) -> std::unique_ptr<QWidget>
                             {
                                 const QSize size = BarePipePeer::ParseSize(arguments);
                                 if (size.isEmpty())
                                     return nullptr;
                                 auto window = std::make_unique<QWidget>();
                                 window->setWindowTitle(QStringLiteral("Clipboard History Switcher"));
                                 window->resize(size);
                                 auto* model = new QStandardItemModel(window.get());
                                 const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
                                 for (int i = 0; i < 999; ++i)
                                     model->appendRow(new QStandardItem(icon, ClipboardSwitcherSummary(i)));
                                 auto* list = new QListView(window.get());
                                 list->setModel(model);
                                 auto* layout = new QVBoxLayout(window.get());
                                 layout->addWidget(list);
                                 window->show();
                                 window->activateWindow();
                                 return window;
                             });
}
