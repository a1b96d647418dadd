// The bare peer of the Prompt for Snippet benchmark: a minimal Qt Widgets program, started
// before the measurement, that on "show WIDTH HEIGHT" (a line on its standard input) builds by
// hand a window of that size titled "Quavrel" with a title, the benchmark's snippet as twenty
// lines of a label and a text field each, and two buttons, maps it and activates it with the
// keyboard in its first field; on "close" it closes it again. It prints "ready" once its input
// is watched. Never linked into anything of ours.
#include <memory>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include "BarePipePeer.h"

namespace
{
std::unique_ptr<QWidget> BuildWindow(int width, int height)
{
    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(QStringLiteral("Quavrel"));
    window->resize(width, height);
    auto* title = new QLabel(QStringLiteral("Fill in the Snippet Fields"), window.get());
    title->setGeometry(84, 16, 396, 20);
    QWidget* first = nullptr;
    for (int row = 0; row < 20; ++row)
    {
        const int y = 48 + 25 * row;
        auto* label = new QLabel(QStringLiteral("Line %1 says").arg(row + 1), window.get());
        label->setGeometry(84, y - 3, label->sizeHint().width(), 17);
        auto* field = new QLineEdit(QStringLiteral("value %1").arg(row + 1), window.get());
        field->setGeometry(84 + label->sizeHint().width() + 8, y - 6, 188, 22);
        if (!first)
            first = field;
    }
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), window.get());
    auto* ok = new QPushButton(QStringLiteral("OK"), window.get());
    ok->setGeometry(width - 110, height - 33, 90, 28);
    cancel->setGeometry(width - 206, height - 33, 90, 28);
    ok->setDefault(true);
    first->setFocus();
    return window;
}
} // namespace

int main(int argc, char** argv)
{
    return BarePipePeer::Run(argc, argv,
                             [](const QByteArray& arguments) -> std::unique_ptr<QWidget>
                             {
                                 const QSize size = BarePipePeer::ParseSize(arguments);
                                 if (size.isEmpty())
                                     return nullptr;
                                 auto window = BuildWindow(size.width(), size.height());
                                 window->show();
                                 return window;
                             });
}
