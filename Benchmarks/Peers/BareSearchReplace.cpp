// The bare peer of the Search and Replace pane benchmark: a minimal Qt Widgets program with a
// line edit and a label below it; on textChanged the file's text has every match of the edit's
// text (a pattern) replaced through QRegularExpression and the label shows the start of the
// result. ITERATIONS times a key goes to the edit ("t", then Backspace, in turn) and the label
// is painted; it prints the median milliseconds of one round. Never linked into anything of ours.
//   BareSearchReplace FILE ITERATIONS
#include <algorithm>
#include <cstdio>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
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
    const QString document = QString::fromUtf8(file.readAll());
    const int iterations = std::max(1, arguments[2].toInt());
    QWidget pane;
    pane.resize(600, 203);
    auto* search = new QLineEdit(QStringLiteral("ca"), &pane);
    search->setGeometry(180, 67, 400, 22);
    auto* result = new QLabel(&pane);
    result->setGeometry(20, 166, 560, 22);
    QObject::connect(search, &QLineEdit::textChanged, result, [&](const QString& pattern) {
        QString replaced = document;
        replaced.replace(QRegularExpression(pattern), QStringLiteral("dog"));
        result->setText(replaced.left(200));
    });
    pane.show();
    search->setFocus();
    QImage canvas(560, 22, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> times;
    bool typeT = true;
    for (int i = 0; i <= iterations; ++i)
    {
        QElapsedTimer timer;
        timer.start();
        const int key = typeT ? Qt::Key_T : Qt::Key_Backspace;
        const QString text = typeT ? QStringLiteral("t") : QString();
        typeT = !typeT;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(search, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(search, &release);
        result->render(&canvas);
        if (i > 0) // the first round loads fonts
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    std::printf("%.3f\n", times[times.size() / 2]);
    return 0;
}
