// The bare peer of the by-name window benchmarks: a minimal Qt Widgets program, started before
// the measurement, that on "show WIDTH HEIGHT" maps a frameless window of that size titled
// "Trigger Macro By Name" (or the title after --title) with a QLineEdit over a QListView of the
// same entries (or of the lines of the file after --entries) and activates it, and on "close"
// closes it again. It prints "ready" once its input is watched. Never linked into anything of
// ours.
#include <memory>

#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QStringListModel>
#include <QWidget>

#include "BarePipePeer.h"
#include "PickByNameWindowEntries.h"

int main(int argc, char** argv)
{
    QString title = QStringLiteral("Trigger Macro By Name");
    QStringList entries = PickByNameWindowEntries::Names();
    for (int i = 1; i + 1 < argc; i += 2)
    {
        if (qstrcmp(argv[i], "--title") == 0)
            title = QString::fromUtf8(argv[i + 1]);
        else if (QFile file(QString::fromLocal8Bit(argv[i + 1]));
                 qstrcmp(argv[i], "--entries") == 0 && file.open(QIODevice::ReadOnly))
            entries = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QStringListModel model(entries);
    return BarePipePeer::Run(argc, argv,
                             [&model, &title](const QByteArray& arguments) -> std::unique_ptr<QWidget>
                             {
                                 const QSize size = BarePipePeer::ParseSize(arguments);
                                 if (size.isEmpty())
                                     return nullptr;
                                 auto window = std::make_unique<QWidget>(
                                     nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
                                 window->setWindowTitle(title);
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
