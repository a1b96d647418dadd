// The bare peer of the Prompt for User Input benchmark: a minimal Qt Widgets program, started
// before the measurement, that on "show WIDTH HEIGHT" (a line on its standard input) builds by
// hand a window of that size titled "Quavrel" with a title, a prompt, the benchmark's ten rows
// (a label and a text field, password field, check box, menu, slider, colour swatch, date or
// time editor each) and two buttons, maps it and activates it with the keyboard in its first
// field; on "close" it closes it again. It prints "ready" once its input is watched. Never
// linked into anything of ours.
#include <memory>

#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSocketNotifier>
#include <QTimeEdit>
#include <QWidget>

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
    QApplication app(argc, argv);
    // It lives on between its windows.
    app.setQuitOnLastWindowClosed(false);
    std::unique_ptr<QWidget> window;
    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated,
                     [&]
                     {
                         char buffer[256];
                         const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
                         if (count <= 0)
                         {
                             input.setEnabled(false);
                             app.quit();
                             return;
                         }
                         pending.append(buffer, count);
                         for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n'))
                         {
                             const QList<QByteArray> words = pending.left(end).split(' ');
                             pending.remove(0, end + 1);
                             if (words.value(0) == "show" && words.size() == 3)
                             {
                                 window = BuildWindow(words[1].toInt(), words[2].toInt());
                                 window->show();
                                 window->activateWindow();
                             }
                             else if (words.value(0) == "close")
                                 window.reset();
                         }
                     });
    if (::write(STDOUT_FILENO, "ready\n", 6) != 6)
        return 1;
    return app.exec();
}
