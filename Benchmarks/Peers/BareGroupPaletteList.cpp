// The bare peer of the group palette benchmark: a minimal Qt Widgets program, started before the
// measurement, that on "show WIDTH HEIGHT" makes a frameless Qt::Tool QListView of the same 1,000 titles with
// 16-point icons (a new model and view each time, as a group palette is made anew each time its
// group activates), titled "Palette Group", of that size, and maps it without taking the keyboard; on "close"
// it closes the list. "show WIDTH HEIGHT X Y" also places it there. On "refill SET" the shown list
// gets a new model of 1,000 titles and icons, as a program refills a list it shows: set 0 is
// numbers 0000 to 0999, set 1 has 0000 renamed 9999 (last), so the first row reads differently.
// It prints "ready" once its input is watched. Never linked into anything of ours.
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
    const auto filled = [&](int set)
    {
        auto made = std::make_unique<QStandardItemModel>();
        for (int i = set; i < 1000; ++i)
            made->appendRow(new QStandardItem(icon, QStringLiteral("Macro number %1").arg(i, 4, 10, QLatin1Char('0'))));
        if (set == 1)
            made->appendRow(new QStandardItem(icon, QStringLiteral("Macro number 9999")));
        return made;
    };
    return BarePipePeer::ServeLines(app,
                                    [&](const QByteArray& line)
                                    {
                                        if (line.startsWith("show "))
                                        {
                                            model = filled(0);
                                            list = std::make_unique<QListView>();
                                            list->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint |
                                                                 Qt::WindowStaysOnTopHint |
                                                                 Qt::WindowDoesNotAcceptFocus);
                                            list->setAttribute(Qt::WA_ShowWithoutActivating);
                                            list->setWindowTitle(QStringLiteral("Palette Group"));
                                            list->setModel(model.get());
                                            const QList<QByteArray> words = line.mid(5).split(' ');
                                            list->resize(BarePipePeer::ParseSize(words.mid(0, 2).join(' ')));
                                            if (words.size() == 4)
                                                list->move(words[2].toInt(), words[3].toInt());
                                            list->show();
                                        }
                                        else if (line.startsWith("refill ") && list)
                                        {
                                            auto next = filled(line.mid(7).toInt() == 1 ? 1 : 0);
                                            list->setModel(next.get());
                                            model = std::move(next);
                                        }
                                        else if (line == "close")
                                        {
                                            list.reset();
                                            model.reset();
                                        }
                                    });
}
