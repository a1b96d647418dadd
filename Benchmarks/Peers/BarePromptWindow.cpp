// The bare peer of the Prompt for User Input benchmark: a minimal Qt Widgets program, started
// before the measurement, that on "show WIDTH HEIGHT" (a line on its standard input) builds by
// hand a window of that size titled "Quavrel" with a title, a prompt, the benchmark's ten rows
// (a label and a text field, password field, check box, menu, slider, colour swatch, date or
// time editor each) and two buttons, maps it and activates it with the keyboard in its first
// field; on "close" it closes it again. It prints "ready" once its input is watched. Never
// linked into anything of ours.
#include <memory>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimeEdit>
#include <QWidget>

#include "BarePipePeer.h"

namespace
{
std::unique_ptr<QWidget> BuildWindow(int width, int height)
{
    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(QStringLiteral("Quavrel"));
    window->resize(width, height);
    auto* title = new QLabel(QStringLiteral("<b>Your details</b>"), window.get());
    title->setGeometry(84, 20, 316, 20);
    auto* prompt = new QLabel(QStringLiteral("Please enter the details for these variables."), window.get());
    prompt->setWordWrap(true);
    prompt->setGeometry(84, 48, 316, 17);
    const char* names[] = {"Full Name", "Password", "Subscribe", "Size", "Volume",
                           "Colour",    "Birthday", "Alarm",     "City", "Notes"};
    QWidget* first = nullptr;
    for (int row = 0; row < 10; ++row)
    {
        const int y = 75 + 32 * row;
        auto* label = new QLabel(QStringLiteral("%1:").arg(QString::fromUtf8(names[row])), window.get());
        label->setGeometry(20, y, 164, 22);
        QWidget* control = nullptr;
        switch (row)
        {
        case 1:
        {
            auto* field = new QLineEdit(QStringLiteral("secret"), window.get());
            field->setEchoMode(QLineEdit::Password);
            control = field;
            break;
        }
        case 2:
        {
            auto* box = new QCheckBox(QStringLiteral("Subscribe"), window.get());
            box->setChecked(true);
            control = box;
            break;
        }
        case 3:
        {
            auto* menu = new QComboBox(window.get());
            menu->addItems({QStringLiteral("Small"), QStringLiteral("Medium"), QStringLiteral("Large")});
            control = menu;
            break;
        }
        case 4:
        {
            auto* slider = new QSlider(Qt::Horizontal, window.get());
            slider->setRange(0, 10);
            slider->setValue(7);
            slider->setTickPosition(QSlider::TicksBelow);
            control = slider;
            break;
        }
        case 5:
        {
            auto* swatch = new QPushButton(window.get());
            swatch->setStyleSheet(QStringLiteral("background: #ff0000"));
            control = swatch;
            break;
        }
        case 6:
            control = new QDateEdit(QDate(1990, 1, 1), window.get());
            break;
        case 7:
            control = new QTimeEdit(QTime(7, 30), window.get());
            break;
        default:
            control = new QLineEdit(row == 0   ? QStringLiteral("Ada")
                                    : row == 8 ? QStringLiteral("London")
                                               : QString(),
                                    window.get());
            break;
        }
        control->setGeometry(190, y, row == 5 ? 52 : 210, 22);
        if (!first)
            first = control;
    }
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), window.get());
    auto* ok = new QPushButton(QStringLiteral("OK"), window.get());
    ok->setGeometry(width - 104, height - 42, 90, 28);
    cancel->setGeometry(width - 200, height - 42, 90, 28);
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
