// The bare peer of the Write File pane benchmark: a minimal Qt Widgets program that, ITERATIONS
// times, builds the controls the pane shows for a typed text in code (the source combo box, the
// text box holding the file's text with its token button, the path field with its label and
// button, the format and encoding combo boxes with their labels), shows them at the pane's size
// and draws them; it prints the median milliseconds of one round. Never linked into anything of
// ours.
//   BareWriteFilePane FILE ITERATIONS
#include <algorithm>
#include <cstdio>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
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
    QStringList sources;
    for (const char* verb : {"Write", "Append"})
        for (const char* source : {"System Clipboard", "Trigger Clipboard", "Named Clipboard", "Variable", "Text", "Styled Text"})
            sources << QStringLiteral("%1 %2").arg(QLatin1String(verb), QLatin1String(source));
    const QStringList formats{"Plain Text", "RTF",     "RTFD", "Simple Text", "HTML", "Web Archive", "Word Document",
                              "Word XML",   "Office Open XML", "OpenDocument", "PNG", "TIFF", "JPEG", "BMP", "GIF"};
    QImage canvas(600, 300, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> times;
    for (int i = 0; i <= iterations; ++i)
    {
        QElapsedTimer timer;
        timer.start();
        QWidget pane;
        pane.resize(600, 201);
        auto* source = new QComboBox(&pane);
        source->addItems(sources);
        source->setCurrentIndex(4);
        source->setGeometry(15, 35, 170, 17);
        auto* text = new QPlainTextEdit(value, &pane);
        text->setGeometry(20, 63, 525, 60);
        auto* token = new QPushButton(QStringLiteral("▾"), &pane);
        token->setGeometry(550, 63, 27, 17);
        auto* to = new QLabel(QStringLiteral("to file"), &pane);
        to->setGeometry(17, 138, 60, 17);
        auto* path = new QLineEdit(QStringLiteral("~/Desktop/out.txt"), &pane);
        path->setGeometry(80, 135, 420, 22);
        auto* choose = new QPushButton(QStringLiteral("Choose…"), &pane);
        choose->setGeometry(505, 132, 80, 32);
        auto* formatLabel = new QLabel(QStringLiteral("Format"), &pane);
        formatLabel->setGeometry(17, 170, 60, 17);
        auto* format = new QComboBox(&pane);
        format->addItems(formats);
        format->setGeometry(80, 171, 120, 17);
        auto* encodingLabel = new QLabel(QStringLiteral("Encoding"), &pane);
        encodingLabel->setGeometry(210, 170, 65, 17);
        auto* encoding = new QComboBox(&pane);
        encoding->addItems({"Mac Roman", "Latin 1", "UTF-8", "UTF-16"});
        encoding->setCurrentIndex(2);
        encoding->setGeometry(280, 171, 100, 17);
        pane.show();
        pane.render(&canvas);
        if (i > 0) // the first round loads fonts
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    std::printf("%.3f\n", times[times.size() / 2]);
    return 0;
}
