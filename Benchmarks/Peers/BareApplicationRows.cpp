// The bare peer of the group application-list benchmark: a window holding a QVBoxLayout to
// which each round adds N rows of a QComboBox (an application's icon and name) and two
// QPushButtons, built from nothing, laid out and painted, on the offscreen platform with
// default settings. It prints one line per round: the seconds that took. Never linked into
// anything of ours.
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 200;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 20;
    QWidget window;
    window.resize(480, 760);
    auto* outer = new QVBoxLayout(&window);
    window.show();
    QApplication::processEvents();
    const QIcon icon = window.style()->standardIcon(QStyle::SP_DesktopIcon);
    for (int round = 0; round < rounds; ++round)
    {
        QElapsedTimer timer;
        timer.start();
        auto* list = new QWidget;
        auto* column = new QVBoxLayout(list);
        for (int i = 0; i < rows; ++i)
        {
            auto* row = new QWidget;
            auto* line = new QHBoxLayout(row);
            auto* popup = new QComboBox;
            popup->addItem(icon, QStringLiteral("Application %1").arg(i));
            line->addWidget(popup, 1);
            line->addWidget(new QPushButton(QStringLiteral("−")));
            line->addWidget(new QPushButton(QStringLiteral("+")));
            column->addWidget(row);
        }
        outer->addWidget(list);
        outer->activate();
        window.repaint();
        std::printf("%.9f\n", double(timer.nsecsElapsed()) / 1e9);
        delete list;
        QApplication::processEvents();
    }
    std::fflush(stdout);
    return 0;
}
