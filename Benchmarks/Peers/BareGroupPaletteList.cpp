// The bare peer of the group palette benchmark: a minimal Qt Widgets program, started before the
// measurement, that on "show WIDTH HEIGHT" makes a frameless Qt::Tool QListView of the same 1,000 titles with
// 16-point icons (a new model and view each time, as a group palette is made anew each time its
// group activates), titled "Palette Group", of that size, and maps it without taking the keyboard; on "close"
// it closes the list. It prints "ready" once its input is watched. Never linked into anything of
// ours.
#include <memory>

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QListView>
#include <QPixmap>
#include <QStandardItemModel>

#include "BarePipePeer.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    QImage picture(16, 16, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(40, 110, 220));
    const QIcon icon(QPixmap::fromImage(picture));
    std::unique_ptr<QStandardItemModel> model;
    std::unique_ptr<QListView> list;
    return BarePipePeer::ServeLines(app,
                                    [&](const QByteArray& line)
                                    {
                                        if (line.startsWith("show "))
                                        {
                                            model = std::make_unique<QStandardItemModel>();
                                            for (int i = 0; i < 1000; ++i)
                                                model->appendRow(new QStandardItem(icon, QStringLiteral("Macro number %1").arg(i, 4, 10, QLatin1Char('0'))));
                                            list = std::make_unique<QListView>();
                                            list->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint |
                                                                 Qt::WindowStaysOnTopHint |
                                                                 Qt::WindowDoesNotAcceptFocus);
                                            list->setAttribute(Qt::WA_ShowWithoutActivating);
                                            list->setWindowTitle(QStringLiteral("Palette Group"));
                                            list->setModel(model.get());
                                            list->resize(BarePipePeer::ParseSize(line.mid(5)));
                                            list->show();
                                        }
                                        else if (line == "close")
                                        {
                                            list.reset();
                                            model.reset();
                                        }
                                    });
}
