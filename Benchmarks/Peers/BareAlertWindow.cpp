// The bare peer of the alert benchmark: a minimal Qt Widgets program, started before the
// measurement, that on "show WIDTH HEIGHT" (a line on its standard input) maps a window of that
// size titled "Quavrel" with two buttons and activates it, and on "close" closes it again. It
// prints "ready" once its input is watched. Never linked into anything of ours.
#include <memory>

#include <QPushButton>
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
                                 const int width = size.width();
                                 const int height = size.height();
                                 auto window = std::make_unique<QWidget>();
                                 window->setWindowTitle(QStringLiteral("Quavrel"));
                                 window->resize(width, height);
                                 auto* stop = new QPushButton(QStringLiteral("Stop"), window.get());
                                 auto* go = new QPushButton(QStringLiteral("Continue"), window.get());
                                 go->setGeometry(width - 104, height - 42, 90, 28);
                                 stop->setGeometry(width - 200, height - 42, 90, 28);
                                 go->setDefault(true);
                                 window->show();
                                 return window;
                             });
}
