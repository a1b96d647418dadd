// The bare peer of the action pane benchmark: a minimal Qt Widgets program that, ITERATIONS
// times, builds the controls of the Set Action Delay pane in code (three combo boxes, a line
// edit holding the file's text and a read-only text box below), shows them at the pane's size
// and draws them; it prints the median milliseconds of one round. With "image" it builds the Set
// Clipboard to Image pane instead: the clipboard and the source combo boxes, two labels, a picture
// decoded from PNG in a label, and the hidden controls of the other sources (a line edit, a
// button, a second combo box, an icon label, and the screen area's combo box, name and index
// fields with a spin box, four labelled spin boxes and a Get button). Never linked into anything of ours.
//   BareActionPane FILE ITERATIONS [image]
#include <algorithm>
#include <cstdio>
#include <vector>

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 3)
        return 2;
    QFile file(arguments[1]);
    if (!file.open(QIODevice::ReadOnly))
        return 3;
    const QString value = QString::fromUtf8(file.readAll());
    const int iterations = std::max(1, arguments[2].toInt());
    const QStringList kinds{"Between Actions", "Copy/Paste", "Drag", "Large Text Display", "Simulate Command Keystroke",
                            "Simulate Dead Key", "Simulate Modifiers", "Simulate Normal Keystroke"};
    QImage canvas(600, 300, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> times;
    const bool image = arguments.contains(QStringLiteral("image"));
    QByteArray png;
    {
        QImage picture(48, 48, QImage::Format_ARGB32);
        picture.fill(QColor(40, 120, 220));
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
    }
    for (int i = 0; image && i <= iterations; ++i)
    {
        QElapsedTimer timer;
        timer.start();
        QWidget pane;
        pane.resize(600, 201);
        (new QLabel(QStringLiteral("Set"), &pane))->setGeometry(17, 34, 25, 17);
        auto* target = new QComboBox(&pane);
        target->addItems({"System Clipboard", "Trigger Clipboard"});
        target->setGeometry(45, 35, 150, 17);
        (new QLabel(QStringLiteral("to the image of:"), &pane))->setGeometry(200, 34, 120, 17);
        auto* source = new QComboBox(&pane);
        source->addItems({"Pasted Image", "Icon", "System Clipboard", "Trigger Clipboard", "Named Clipboard",
                          "Image File", "Area of Screen"});
        source->setGeometry(20, 60, 180, 26);
        auto* well = new QLabel(&pane);
        well->setPixmap(QPixmap::fromImage(QImage::fromData(png, "PNG")));
        well->setGeometry(20, 91, 100, 100);
        auto* path = new QLineEdit(&pane);
        path->setGeometry(210, 62, 276, 22);
        path->hide();
        auto* choose = new QPushButton(QStringLiteral("Choose…"), &pane);
        choose->setGeometry(492, 60, 84, 26);
        choose->hide();
        auto* named = new QComboBox(&pane);
        named->setGeometry(210, 60, 220, 26);
        named->hide();
        auto* icon = new QLabel(&pane);
        icon->setGeometry(20, 91, 64, 64);
        icon->hide();
        auto* area = new QWidget(&pane);
        area->setGeometry(20, 86, 560, 60);
        (new QComboBox(area))->addItems({"All Screens", "Main Screen", "Front Window"});
        new QLineEdit(area);
        new QLineEdit(area);
        new QSpinBox(area);
        for (const char* part : {"Left", "Top", "Width", "Height"})
        {
            new QLabel(QString::fromLatin1(part), area);
            new QLineEdit(area);
            new QSpinBox(area);
        }
        new QPushButton(QStringLiteral("Get"), area);
        area->hide();
        pane.show();
        pane.render(&canvas);
        if (i > 0)
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    for (int i = 0; !image && i <= iterations; ++i)
    {
        QElapsedTimer timer;
        timer.start();
        QWidget pane;
        pane.resize(600, 97);
        auto* reset = new QComboBox(&pane);
        reset->addItems({"Set", "Reset"});
        reset->setGeometry(15, 35, 60, 17);
        auto* kind = new QComboBox(&pane);
        kind->addItems(kinds);
        kind->setGeometry(80, 35, 180, 17);
        auto* field = new QLineEdit(value, &pane);
        field->setGeometry(265, 31, 120, 22);
        auto* permanence = new QComboBox(&pane);
        permanence->addItems({"for this macro", "permanently"});
        permanence->setGeometry(390, 35, 160, 17);
        auto* result = new QTextEdit(&pane);
        result->setReadOnly(true);
        result->setGeometry(20, 60, 560, 22);
        pane.show();
        pane.render(&canvas);
        if (i > 0) // the first round loads fonts
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    std::printf("%.3f\n", times[times.size() / 2]);
    return 0;
}
